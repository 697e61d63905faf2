// The XML scanner behind the XLSX reader, fed in small chunks so tokens cross chunk ends.
#include "FuzzInput.h"
#include "XmlScanner.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    XmlScanner scanner(&device, 7);
    for (;;) {
        const XmlScanner::Token token = scanner.next();
        if (token == XmlScanner::Token::EndDocument || token == XmlScanner::Token::Error)
            break;
        if (token == XmlScanner::Token::StartElement) {
            (void)scanner.localName();
            (void)scanner.attribute("r");
            (void)scanner.attribute("t");
        }
    }
    return 0;
}
