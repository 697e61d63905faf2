/*
 * Tests the XML scanner by pulling tokens until the document ends or is refused, folding them into
 * one line of text and comparing that with the expected line. The main table runs through events
 * once per row and chunk size, so its documents are cut at many different places. A refusal reads
 * as "!error" whatever came before it, so the tests fix that a document is refused, not where or
 * with what message. Separate tests cover calls after the end and tokens longer than a chunk.
 */
#include <QtTest>

#include "XmlScanner.h"

namespace {

// The events of a document in a compact form: "<name a=value>" for a start tag (with its "a"
// attribute when present), "</name>" for an end tag, the text between quotes (pieces joined), and
// "!error" when the scanner refuses the document. The local name follows the qualified name
// after a '|' when they differ.
QString events(const QByteArray &xml, qint64 chunkSize)
{
    // The buffer is filled before it is opened, since QBuffer does not take new data while open.
    // It is declared before the scanner, which reads from it, and so outlives it.
    QBuffer device;
    device.setData(xml);
    device.open(QIODevice::ReadOnly);
    XmlScanner scanner(&device, chunkSize);
    QStringList out;
    QByteArray text;
    // Kept apart from text so that a Text token with no bytes would still show up, as ''. The
    // empty CDATA row relies on this to prove that no such token comes.
    bool inText = false;
    // Puts out the gathered text as one item when a token other than text arrives. How many pieces
    // a text comes in may depend on the chunk size or on comments inside it; joining them makes
    // the result independent of that.
    auto flush = [&] {
        if (inText)
            out << "'" + QString::fromUtf8(text) + "'";
        text.clear();
        inText = false;
    };
    // Without a prefix both names are equal and the name appears once; x:r becomes "x:r|r".
    auto nameOf = [&] {
        QString name = QString::fromUtf8(scanner.name());
        if (scanner.localName() != scanner.name())
            name += "|" + QString::fromUtf8(scanner.localName());
        return name;
    };
    // The limit turns a scanner that never reaches an end into a failed comparison with "!endless"
    // instead of a test that hangs.
    for (int guard = 0; guard < 100000; ++guard) {
        switch (scanner.next()) {
        case XmlScanner::Token::StartElement: {
            flush();
            QString tag = "<" + nameOf();
            // An absent attribute adds nothing, while an empty value would still show as " a=".
            if (const auto a = scanner.attribute("a"))
                tag += " a=" + QString::fromUtf8(*a);
            out << tag + ">";
            break;
        }
        case XmlScanner::Token::EndElement:
            flush();
            out << "</" + nameOf() + ">";
            break;
        case XmlScanner::Token::Text:
            text += scanner.text();
            inText = true;
            break;
        case XmlScanner::Token::EndDocument:
            flush();
            return out.join(' ');
        case XmlScanner::Token::Error:
            // Calls qVerify directly because the QVERIFY macro may return without a value, which a
            // function returning QString cannot do. A missing error message is recorded as a
            // failure and the function goes on.
            QTest::qVerify(!QByteArrayView(scanner.errorString()).isEmpty(), "errorString", "", __FILE__, __LINE__);
            return "!error";
        }
    }
    return "!endless";
}

} // namespace

// scans_data supplies the documents for scans; the other two tests build their own. Nothing is
// kept between tests.
class TestXmlScanner : public QObject
{
    Q_OBJECT
private slots:
    void scans_data();
    void scans();
    void staysAtItsEnd();
    void readsLongTokensAcrossChunks();
};

// Each row is a document as raw bytes and the line events must give for it. Refused documents
// often stand beside a similar one that is accepted, which marks the exact border of a rule.
void TestXmlScanner::scans_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("expected");

    // Structure
    QTest::newRow("elements and text") << QByteArray("<r><c>x</c><d/></r>") << "<r> <c> 'x' </c> <d> </d> </r>";
    // Byte-order mark, declaration and the line break after it produce no tokens.
    QTest::newRow("declaration and byte-order mark")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<r/>")
            << "<r> </r>";
    QTest::newRow("declaration in single quotes, lower-case encoding")
            << QByteArray("<?xml version='1.0' encoding='utf-8'?><r/>") << "<r> </r>";
    QTest::newRow("declaration without version") << QByteArray("<?xml encoding=\"UTF-8\"?><r/>") << "!error";
    // One space before the declaration is enough to refuse it; only a byte-order mark may come
    // first.
    QTest::newRow("declaration not at the start") << QByteArray(" <?xml version=\"1.0\"?><r/>") << "!error";
    QTest::newRow("second declaration") << QByteArray("<?xml version=\"1.0\"?><r><?xml version=\"1.0\"?></r>")
                                        << "!error";
    QTest::newRow("prefixed names read by local name")
            << QByteArray("<x:r xmlns:x=\"urn:x\"><x:c a=\"1\">t</x:c></x:r>")
            << "<x:r|r> <x:c|c a=1> 't' </x:c|c> </x:r|r>";
    QTest::newRow("non-ASCII names") << QByteArray("<r><\xC3\xA9l\xC3\xA9ment/></r>")
                                     << "<r> <\u00e9l\u00e9ment> </\u00e9l\u00e9ment> </r>";
    // White space may stand around the equals sign and before the closing bracket, but not between
    // '<' and the name, as the row "space after <" shows.
    QTest::newRow("white space in tags") << QByteArray("<r  a = 'v' ><c\n/></r >") << "<r a=v> <c> </c> </r>";
    // Inside the root, white space is text even when it is all there is. Around the root, in the
    // row after this, it is skipped.
    QTest::newRow("white space inside elements is kept")
            << QByteArray("<r><t xml:space=\"preserve\">  a  </t><t> </t>\n</r>") << "<r> <t> '  a  ' </t> <t> ' ' </t> '\n' </r>";
    QTest::newRow("white space around the root") << QByteArray("\n <r/> \n") << "<r> </r>";

    // Well-formedness
    QTest::newRow("empty") << QByteArray() << "!error";
    // The end of the input before any root element is an error, not an empty document.
    QTest::newRow("only white space") << QByteArray("  \n") << "!error";
    QTest::newRow("unclosed element") << QByteArray("<r><c>") << "!error";
    QTest::newRow("mismatched end tag") << QByteArray("<r><c></r></c>") << "!error";
    QTest::newRow("end tag without start") << QByteArray("</r>") << "!error";
    QTest::newRow("cut off in a tag") << QByteArray("<r><c a=\"1") << "!error";
    QTest::newRow("cut off in a name") << QByteArray("<r></r") << "!error";
    QTest::newRow("two roots") << QByteArray("<r/><s/>") << "!error";
    QTest::newRow("text before the root") << QByteArray("x<r/>") << "!error";
    QTest::newRow("text after the root") << QByteArray("<r/>x") << "!error";
    // The reference is valid in itself; it is refused for its place, like plain text after the
    // root.
    QTest::newRow("reference outside the root") << QByteArray("<r/>&amp;") << "!error";
    QTest::newRow("space after <") << QByteArray("< r/>") << "!error";
    QTest::newRow("name starting with a digit") << QByteArray("<1r/>") << "!error";
    QTest::newRow("'<' in text") << QByteArray("<r>a < b</r>") << "!error";
    QTest::newRow("']]>' in text") << QByteArray("<r>a ]]> b</r>") << "!error";
    // Only the unbroken sequence "]]>" is forbidden. Here a space parts the two brackets from what
    // follows, and the last '>' has a single bracket before it, so the scanner must not simply
    // count brackets.
    QTest::newRow("']' and '>' in text") << QByteArray("<r>]] ] > ]></r>") << "<r> ']] ] > ]>' </r>";
    QTest::newRow("unknown markup") << QByteArray("<r><!ELEMENT r ANY></r>") << "!error";

    // Attributes
    QTest::newRow("double quotes") << QByteArray("<r a=\"it's\"/>") << "<r a=it's> </r>";
    QTest::newRow("single quotes") << QByteArray("<r a='say \"hi\"'/>") << "<r a=say \"hi\"> </r>";
    QTest::newRow("references in a value") << QByteArray("<r a=\"&lt;&#65;&#x42;&amp;\"/>") << "<r a=<AB&> </r>";
    // Tab, LF, CR LF and a lone CR each read as one space, CR LF counting once. The line feed
    // written as &#10; stays a line feed, because references are resolved after white space has
    // been replaced.
    QTest::newRow("white space in a value reads as spaces")
            << QByteArray("<r a=\"1\t2\n3\r\n4\r5&#10;6\"/>") << "<r a=1 2 3 4 5\n6> </r>";
    // Attributes are matched by their whole qualified name: neither a prefix before "a" nor a
    // longer name may answer a request for it.
    QTest::newRow("other attribute names are not matched") << QByteArray("<r x:a=\"1\" ab=\"2\"/>") << "<r> </r>";
    QTest::newRow("value without quotes") << QByteArray("<r a=1/>") << "!error";
    QTest::newRow("mixed quotes") << QByteArray("<r a=\"1'/>") << "!error";
    QTest::newRow("no white space between attributes") << QByteArray("<r a=\"1\"b=\"2\"/>") << "!error";
    QTest::newRow("attribute given twice") << QByteArray("<r a=\"1\" a=\"2\"/>") << "!error";
    QTest::newRow("attribute without value") << QByteArray("<r a/>") << "!error";
    QTest::newRow("'<' in a value") << QByteArray("<r a=\"<\"/>") << "!error";
    QTest::newRow("undeclared entity in a value") << QByteArray("<r a=\"&nbsp;\"/>") << "!error";
    QTest::newRow("bare '&' in a value") << QByteArray("<r a=\"a & b\"/>") << "!error";

    // References
    QTest::newRow("predefined entities") << QByteArray("<r>&lt;&gt;&amp;&quot;&apos;</r>") << "<r> '<>&\"'' </r>";
    // 233 and xE9 are the same character in decimal and hex, and leading zeros do not count:
    // &#0065; is 65, the letter A.
    QTest::newRow("character references") << QByteArray("<r>caf&#233;&#xE9;&#x1F600;&#0065;</r>")
                                          << "<r> 'caf\u00e9\u00e9\U0001F600A' </r>";
    // Line ends are unified in the raw input only. A carriage return written as a reference is
    // meant as such and stays, even with a line feed after it.
    QTest::newRow("carriage return by reference is kept") << QByteArray("<r>a&#13;&#xA;b</r>") << "<r> 'a\r\nb' </r>";
    QTest::newRow("undeclared entity") << QByteArray("<r>&nbsp;</r>") << "!error";
    QTest::newRow("reference without ';'") << QByteArray("<r>&amp </r>") << "!error";
    QTest::newRow("bare '&'") << QByteArray("<r>a & b</r>") << "!error";
    QTest::newRow("empty character reference") << QByteArray("<r>&#;</r>") << "!error";
    QTest::newRow("hex digits in a decimal reference") << QByteArray("<r>&#1F;</r>") << "!error";
    QTest::newRow("upper-case X") << QByteArray("<r>&#X41;</r>") << "!error";
    QTest::newRow("reference to NUL") << QByteArray("<r>&#0;</r>") << "!error";
    QTest::newRow("reference to a control character") << QByteArray("<r>&#x1;</r>") << "!error";
    QTest::newRow("reference to a surrogate") << QByteArray("<r>&#xD800;</r>") << "!error";
    QTest::newRow("reference to U+FFFE") << QByteArray("<r>&#xFFFE;</r>") << "!error";
    QTest::newRow("reference past U+10FFFF") << QByteArray("<r>&#x110000;</r>") << "!error";
    // Twenty digits exceed a 64-bit integer, so the value must be refused while it is being read;
    // one that wrapped around could end up as a valid character.
    QTest::newRow("reference far past U+10FFFF") << QByteArray("<r>&#99999999999999999999;</r>") << "!error";

    // Document types are refused, declared entities never expanded
    QTest::newRow("harmless document type") << QByteArray("<!DOCTYPE r><r/>") << "!error";
    // The document type alone is enough for the refusal, as the row before shows, so the entity's
    // declaration and use never come into play.
    QTest::newRow("internal entity") << QByteArray("<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>") << "!error";
    QTest::newRow("external entity")
            << QByteArray("<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>") << "!error";
    QTest::newRow("document type inside the root") << QByteArray("<r><!DOCTYPE r></r>") << "!error";

    // Comments, processing instructions, CDATA
    QTest::newRow("comments everywhere")
            << QByteArray("<!-- a --><r>x<!-- <c> & -->y<!----></r><!-- b -->") << "<r> 'xy' </r>";
    QTest::newRow("'--' in a comment") << QByteArray("<r><!-- a -- b --></r>") << "!error";
    // "--->" holds a "--" that is not directly followed by '>', which breaks the same rule as the
    // row before.
    QTest::newRow("comment ending in '-'") << QByteArray("<r><!-- a ---></r>") << "!error";
    QTest::newRow("unclosed comment") << QByteArray("<r><!-- a </r>") << "!error";
    // Instructions give no token, so the text on both sides joins to 'xy', and markup inside them
    // is not read as such.
    QTest::newRow("processing instructions")
            << QByteArray("<?pi a?><r>x<?pi <c> & ?>y<?pi?></r><?pi b?>") << "<r> 'xy' </r>";
    // The target name xml is reserved in any mix of upper and lower case.
    QTest::newRow("processing instruction named xml") << QByteArray("<r><?XML a?></r>") << "!error";
    QTest::newRow("processing instruction without target") << QByteArray("<r><? a?></r>") << "!error";
    QTest::newRow("unclosed processing instruction") << QByteArray("<r><?pi a</r>") << "!error";
    // Of the three closing brackets the first is content and only the last two, with the '>', end
    // the section. The "]]" and "]>" before them are content as well.
    QTest::newRow("CDATA is text") << QByteArray("<r>a<![CDATA[<c> & ]] ]> ]]]>b</r>") << "<r> 'a<c> & ]] ]> ]b' </r>";
    QTest::newRow("empty CDATA") << QByteArray("<r><![CDATA[]]></r>") << "<r> </r>";
    QTest::newRow("CDATA outside the root") << QByteArray("<![CDATA[x]]><r/>") << "!error";
    QTest::newRow("unclosed CDATA") << QByteArray("<r><![CDATA[x</r>") << "!error";

    // Line ends
    QTest::newRow("CR LF and lone CR read as LF") << QByteArray("<r>a\r\nb\rc\n\rd\r\r\ne</r>") << "<r> 'a\nb\nc\n\nd\n\ne' </r>";
    // The CR is the section's last character and the LF comes after its end, so they are two line
    // ends, not one CR LF: the result has two line feeds before c. A CR remembered for pairing
    // must be forgotten at markup, as the next row shows for a tag.
    QTest::newRow("line ends in CDATA") << QByteArray("<r><![CDATA[a\r\nb\r]]>\nc</r>") << "<r> 'a\nb\n\nc' </r>";
    QTest::newRow("CR before markup") << QByteArray("<r>a\r<c/>\nb</r>") << "<r> 'a\n' <c> </c> '\nb' </r>";

    // Encoding
    QTest::newRow("UTF-8 text") << QByteArray("<r>\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80</r>") << "<r> '\u65e5\u672c \U0001F600' </r>";
    // The bytes themselves are plain ASCII; it is the declared encoding that is refused.
    QTest::newRow("declared UTF-16") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>") << "!error";
    QTest::newRow("declared Latin-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>") << "!error";
    // The length is given because the document holds NUL bytes, at which a QByteArray built from a
    // literal alone would end.
    QTest::newRow("UTF-16 byte-order mark") << QByteArray("\xFF\xFE<\0r\0/\0>\0", 10) << "!error";
    QTest::newRow("Latin-1 byte") << QByteArray("<r>caf\xE9</r>") << "!error";
    // C0 BC would decode to '<' (0x3C) spread over two bytes, which UTF-8 forbids.
    QTest::newRow("overlong sequence") << QByteArray("<r>\xC0\xBC</r>") << "!error";
    // These three bytes would decode to U+D800, a surrogate, and the four in the next row to
    // U+110000.
    QTest::newRow("encoded surrogate") << QByteArray("<r>\xED\xA0\x80</r>") << "!error";
    QTest::newRow("past U+10FFFF") << QByteArray("<r>\xF4\x90\x80\x80</r>") << "!error";
    QTest::newRow("stray continuation byte") << QByteArray("<r>\x80</r>") << "!error";
    // The last character still lacks a byte when the input ends. In the next row it is the '<'
    // that comes where that byte should be.
    QTest::newRow("sequence cut off at the end") << QByteArray("<r/>\xE6\x97") << "!error";
    QTest::newRow("sequence cut off by markup") << QByteArray("<r>\xE6\x97</r>") << "!error";
    QTest::newRow("U+FFFF") << QByteArray("<r>\xEF\xBF\xBF</r>") << "!error";
    // Without the length the literal would end after "<r>a" and the row would be refused for its
    // unclosed element, not for the NUL.
    QTest::newRow("NUL") << QByteArray("<r>a\0b</r>", 10) << "!error";
    QTest::newRow("control character") << QByteArray("<r>a\x01</r>") << "!error";
    QTest::newRow("control character in a comment") << QByteArray("<r><!-- \x1F --></r>") << "!error";
    QTest::newRow("tab, LF and DEL are allowed") << QByteArray("<r>\t\n\x7F</r>") << "<r> '\t\n\x7F' </r>";
}

// Chunk size 1 puts a boundary between any two bytes, so it splits CR LF, "]]>", references and
// multi-byte characters alike; the sizes up to 8 move the boundaries about, and 64 KiB holds each
// document of the table in one piece.
void TestXmlScanner::scans()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, expected);
    // Every chunk size must give the same events: tokens cut by a chunk's end are completed.
    for (const qint64 chunk : {1, 2, 3, 5, 8, 64 * 1024}) {
        const QString actual = events(xml, chunk);
        QVERIFY2(actual == expected, qPrintable(QStringLiteral("chunk %1: %2").arg(chunk).arg(actual)));
    }
}

// Both ways to finish must be lasting: "<r/>" ends in EndDocument, the unclosed "<r>" in Error,
// and two further calls to next must repeat that token.
void TestXmlScanner::staysAtItsEnd()
{
    for (const QByteArray &xml : {QByteArray("<r/>"), QByteArray("<r>")}) {
        QBuffer device;
        device.setData(xml);
        device.open(QIODevice::ReadOnly);
        XmlScanner scanner(&device);
        XmlScanner::Token last;
        // The assignment inside the condition leaves the final token in last for the comparisons
        // below.
        while ((last = scanner.next()) != XmlScanner::Token::EndDocument && last != XmlScanner::Token::Error) { }
        QCOMPARE(scanner.next(), last);
        QCOMPARE(scanner.next(), last);
    }
}

void TestXmlScanner::readsLongTokensAcrossChunks()
{
    // A tag far longer than a chunk, and long texts, comments and CDATA sections.
    const QByteArray value(100000, 'v');
    // The attribute value of 100000 bytes and these texts exceed even the larger chunk size of
    // 65536 used below, so one token has to be carried over chunk boundaries in both runs.
    const QByteArray text(300000, 't');
    const QByteArray xml = "<r><c a=\"" + value + "\" b='x'>" + text + "<!--" + text + "--><![CDATA[" + text
            + "]]></c></r>";
    // The text appears twice, not three times: once as plain text and once from the CDATA section.
    // The comment between them leaves no trace and does not split the joined text.
    const QString expected = "<r> <c a=" + QString::fromLatin1(value) + "> '" + QString::fromLatin1(text + text)
            + "' </c> </r>";
    QCOMPARE(events(xml, 4096), expected);
    QCOMPARE(events(xml, 64 * 1024), expected);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestXmlScanner)
#include "tst_xmlscanner.moc"
