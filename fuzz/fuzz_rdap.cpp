// RDAP domain responses, and the date reader they share with WHOIS.
#include "FuzzInput.h"
#include "RDAPClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzzBytes(data, size);
    (void)RDAPClient::parseResponse(body, QStringLiteral("example.com"));
    if (size < 128)
        (void)RDAPClient::parseDate(fuzzText(data, size));
    return 0;
}
