// The RDAP bootstrap file, as downloaded or read back from the cache.
#include "FuzzInput.h"
#include "RDAPBootstrap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)RDAPBootstrap::decode(fuzzBytes(data, size));
    return 0;
}
