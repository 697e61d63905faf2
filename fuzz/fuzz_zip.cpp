// ZIP archives: the directory, every entry read whole and streamed.
#include "FuzzInput.h"
#include "ZipReader.h"

// Opens the bytes as an archive under size limits, then reads each listed entry both ways and
// discards the output.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZipReader::Limits limits;
    limits.maxEntrySize = 4 * 1024 * 1024;
    limits.maxTotalSize = 16 * 1024 * 1024;
    const auto archive = ZipReader::open(fuzzBytes(data, size), limits);
    if (!archive)
        return 0;
    for (const QString &name : archive.value().names()) {
        (void)archive.value().read(name);
        if (auto stream = archive.value().stream(name)) {
            char buffer[4096];
            // The loop ends at the first read that returns zero or a negative count.
            while (stream.value()->read(buffer, sizeof buffer) > 0) {
            }
        }
    }
    return 0;
}
