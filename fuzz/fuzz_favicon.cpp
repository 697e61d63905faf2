// Web pages scanned for their icon links, and the bytes taken for an icon.
#include "FaviconLoader.h"
#include "FuzzInput.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    (void)FaviconLoader::isImage(bytes);
    if (const auto page = FaviconLoader::pageText(bytes))
        (void)FaviconLoader::iconLinks(*page, QUrl(QStringLiteral("https://example.com/a/b.html")));
    return 0;
}
