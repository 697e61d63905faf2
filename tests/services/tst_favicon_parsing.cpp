/*
 * Checks the loader's static parsing functions with tables of literal input, with no server, clock
 * or cache folder. Each _data function fills the rows for the test of the same name, which runs
 * once per row and fetches its columns by name. The tables follow the stages of reading a site:
 * bytes become page text, link tags and their attributes become ranked addresses, and downloaded
 * bytes are recognised as an image or refused.
 */
#include "FaviconLoader.h"

#include <QTest>

// The pure parts of the site-icon loader: reading icon links from a page, reading one
// attribute, decoding the page, recognising image bytes.
class TestFaviconParsing : public QObject
{
    Q_OBJECT

private slots:
    void iconLinks_data();
    void iconLinks();
    void attribute_data();
    void attribute();
    void isImage_data();
    void isImage();
    void pageText_data();
    void pageText();
};

namespace {
// The base against which relative links are resolved.
const QUrl home(QStringLiteral("https://example.com/"));

// Compares addresses as plain strings, so the rows stay readable and a mismatch is printed as
// text.
QStringList texts(const QList<QUrl> &urls)
{
    QStringList out;
    for (const QUrl &url : urls)
        out.append(url.toString());
    return out;
}
} // namespace

void TestFaviconParsing::iconLinks_data()
{
    // Column names and types must match the QFETCH lines in the test; a mismatch shows up only
    // when the test runs.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("touch icon first, svg last")
        << R"(<link rel="icon" href="/favicon.svg"><link rel="apple-touch-icon" href="/apple.png">)"
        << QStringList{"https://example.com/apple.png", "https://example.com/favicon.svg"};
    // The SVG stands third in the page but comes out last, while the other three keep their order:
    // b, a, d, c.
    QTest::newRow("ordinary icons keep page order")
        << R"(<link rel="icon" href="/b.png"><link rel="shortcut icon" href="/a.ico"><link rel="icon" href="/c.svg"><link rel="icon" href="/d.png">)"
        << QStringList{"https://example.com/b.png", "https://example.com/a.ico", "https://example.com/d.png",
                       "https://example.com/c.svg"};
    QTest::newRow("touch icon with more words in its name")
        << R"(<link rel="icon" href="/i.png"><link rel="apple-touch-icon-precomposed" href="/t.png">)"
        << QStringList{"https://example.com/t.png", "https://example.com/i.png"};
    QTest::newRow("capitals, two words, single quotes, bare values")
        << R"(<LINK REL="Shortcut Icon" HREF='/one.ico'><link rel=icon href=/two.png>)"
        << QStringList{"https://example.com/one.ico", "https://example.com/two.png"};
    // The rel value is matched by its words, so containing "icon" as part of "mask-icon" is not
    // enough.
    QTest::newRow("mask-icon and stylesheet skipped")
        << R"(<link rel="mask-icon" href="/mask.svg"><link rel="stylesheet" href="/s.css"><link rel="icon" href="/ok.png">)"
        << QStringList{"https://example.com/ok.png"};
    QTest::newRow("data hrefs skipped in any case")
        << R"(<link rel="icon" href="data:image/png;base64,AAAA"><link rel="icon" href="DATA:image/png,x"><link rel="icon" href="/ok.png">)"
        << QStringList{"https://example.com/ok.png"};
    // Three separate failures in one page: no rel, no href, and an href that is present but empty.
    QTest::newRow("no rel or no href")
        << R"(<link href="/a.png"><link rel="icon"><link rel="icon" href="">)" << QStringList{};
    // The plain http address is kept at this stage. It is candidateURLs() that leaves out links
    // that are not https.
    QTest::newRow("scheme-relative and absolute forms")
        << R"(<link rel="icon" href="//cdn.example.net/i.png"><link rel="icon" href="http://example.com/plain.png"><link rel="icon" href="sub/rel.png">)"
        << QStringList{"https://cdn.example.net/i.png", "http://example.com/plain.png", "https://example.com/sub/rel.png"};
    QTest::newRow("values trimmed of spaces and tabs")
        << "<link rel=\" icon\t\" href=\"\t/t.png \">" << QStringList{"https://example.com/t.png"};
    QTest::newRow("tag spread over lines")
        << "<link\n  rel=\"icon\"\n  href=\"/multi.png\"\n>" << QStringList{"https://example.com/multi.png"};
    // The tag name has to end after "link", or any longer name starting with it would match.
    QTest::newRow("linkage is not a link tag")
        << R"(<linkage rel="icon" href="/no.png">)" << QStringList{};
}

void TestFaviconParsing::iconLinks()
{
    QFETCH(QString, page);
    QFETCH(QStringList, expected);
    QCOMPARE(texts(FaviconLoader::iconLinks(page, home)), expected);
}

void TestFaviconParsing::attribute_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tag");
    // Tells a missing attribute from an empty one. The value column is compared only when this is
    // true.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");

    QTest::newRow("double quotes") << "rel" << R"(<link rel="icon">)" << true << "icon";
    QTest::newRow("single quotes") << "rel" << R"(<link rel='shortcut icon'>)" << true << "shortcut icon";
    QTest::newRow("bare value ends at space") << "href" << "<link href=/a.png rel=icon>" << true << "/a.png";
    QTest::newRow("bare value ends at >") << "rel" << "<link rel=icon>" << true << "icon";
    QTest::newRow("spaces around =") << "rel" << "<link rel \t= \"icon\">" << true << "icon";
    // The name is matched in any case, but the value comes back as written.
    QTest::newRow("name in capitals") << "rel" << R"(<LINK REL="ICON">)" << true << "ICON";
    // An empty value still counts as present, unlike the "absent" row, which gives no value at
    // all.
    QTest::newRow("empty quoted value") << "rel" << R"(<link rel="">)" << true << "";
    QTest::newRow("first match wins") << "rel" << R"(<link rel="a" rel="b">)" << true << "a";
    QTest::newRow("absent") << "href" << R"(<link rel="icon">)" << false << "";
    // "rel" also occurs inside "xrel", so a bare text search would wrongly find it.
    QTest::newRow("no word boundary inside a name") << "rel" << R"(<link xrel="icon">)" << false << "";
}

void TestFaviconParsing::attribute()
{
    QFETCH(QString, name);
    QFETCH(QString, tag);
    QFETCH(bool, present);
    QFETCH(QString, value);
    const std::optional<QString> found = FaviconLoader::attribute(name, tag);
    QCOMPARE(found.has_value(), present);
    if (present)
        QCOMPARE(*found, value);
}

void TestFaviconParsing::isImage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("image");

    // Lengthens the short signatures so that those rows test the signature and not the length.
    const QByteArray pad(16, 'x');
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n") + pad << true;
    // The signature is complete, yet 15 bytes are refused: too little data is no image whatever it
    // starts with.
    QTest::newRow("png of 15 bytes") << (QByteArray("\x89PNG\r\n\x1a\n") + pad).left(15) << false;
    QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0") + pad << true;
    QTest::newRow("gif") << QByteArray("GIF89a") + pad << true;
    // The explicit length is needed because the bytes contain zeros; without it the constructor
    // would stop at the first one and give an empty array.
    QTest::newRow("ico") << QByteArray("\x00\x00\x01\x00", 4) + pad << true;
    QTest::newRow("cursor is not ico") << QByteArray("\x00\x00\x02\x00", 4) + pad << false;
    // RIFF is a container shared by several formats, so the name at offset 8 decides: WEBP is
    // accepted and WAVE, in the next row, is not.
    QTest::newRow("webp") << QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16) + pad << true;
    QTest::newRow("riff wave") << QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16) + pad << false;
    // A RIFF file that is not WebP is not rejected outright; the search for an svg tag still runs
    // and finds one here.
    QTest::newRow("riff wave with svg text")
        << QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16) + "<svg xmlns='x'/>" << true;
    QTest::newRow("svg in capitals after white space") << QByteArray("   \n<SVG width='1'>") << true;
    QTest::newRow("svg after xml prolog") << QByteArray("<?xml version=\"1.0\"?>\n<svg/>") << true;
    // The tag starts at offset 512, just after the part that is searched.
    QTest::newRow("svg beyond 512 bytes") << QByteArray(512, ' ') + "<svg/>" << false;
    QTest::newRow("html page") << QByteArray("<!doctype html><html><body>nope</body></html>") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestFaviconParsing::isImage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, image);
    QCOMPARE(FaviconLoader::isImage(bytes), image);
}

void TestFaviconParsing::pageText_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("text");

    QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9") << QString::fromUtf8("caf\xC3\xA9");
    // A lone E9 byte is not valid UTF-8, so the text is read as Latin 1, where it is é.
    QTest::newRow("invalid utf-8 read as latin 1") << QByteArray("caf\xE9") << QString::fromLatin1("caf\xE9");
    // One byte short of the scan size, so the two-byte character added below straddles the edge:
    // C3 is the last byte inside and A9 falls outside. The cut leaves invalid UTF-8, and the whole
    // page is read as Latin 1, ending in the single character for C3.
    const QByteArray head(FaviconLoader::pageScanBytes - 1, 'a');
    QTest::newRow("character cut at the scan edge read as latin 1")
        << head + QByteArray("\xC3\xA9") << QString::fromLatin1(head + QByteArray("\xC3"));
    // The four bytes of "tail" lie past the scan size and must not appear in the result.
    QTest::newRow("only the first 256 KiB") << QByteArray(FaviconLoader::pageScanBytes, 'b') + "tail"
                                            << QString(FaviconLoader::pageScanBytes, QLatin1Char('b'));
}

void TestFaviconParsing::pageText()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, text);
    const std::optional<QString> decoded = FaviconLoader::pageText(page);
    // Every row expects some text, so an empty optional is a failure and must be caught before it
    // is dereferenced.
    QVERIFY(decoded);
    QCOMPARE(*decoded, text);
}

QTEST_GUILESS_MAIN(TestFaviconParsing)
#include "tst_favicon_parsing.moc"
