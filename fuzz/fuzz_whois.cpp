// WHOIS replies: the reply text, read for the asked domain.
#include "FuzzInput.h"
#include "WhoisClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const DomainLookup lookup = WhoisClient::parse(fuzzText(data, size), QStringLiteral("example.com"));
    (void)lookup.toJson();
    return 0;
}
