// Domain names and extension lists as the user types or imports them.
#include "DomainName.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    if (const auto domain = DomainName::fullDomain(text))
        (void)DomainName::split(*domain);
    (void)DomainName::label(text);
    (void)DomainName::isValidLabel(text);
    (void)DomainName::parseExtensionList(text);
    (void)DomainName::slug(text);
    (void)DomainName::characters(text);
    return 0;
}
