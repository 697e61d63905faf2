// DNS-over-HTTPS JSON replies.
#include "DNSClient.h"
#include "FuzzInput.h"

// Parses the raw bytes as a reply, then extracts its TXT values, discarding both.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const DNSAnswer answer = DNSClient::parseResponse(fuzzBytes(data, size));
    (void)answer.values(DNSRecordType::txt);
    return 0;
}
