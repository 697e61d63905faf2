/*
 * Runs the DomainName functions against Qt Test tables: a slot ending in _data fills the rows, and
 * the slot without that ending fetches one row, calls the function and compares. A global table of
 * locales multiplies all of this, with init() setting the locale before each row. Functions that
 * may yield no value are compared as plain strings through orNone(), so a row can state a refusal
 * as well as a name. The later slots need no rows: they check the round trip between stored and
 * shown names, the suffix set, character counting and concurrent calls.
 */
#include <QtTest>

#include "DomainName.h"

#include <QThread>

using std::optional;

namespace {
// Stands for an empty optional in a string column. It has to differ from "", because label()
// reports unusable text as an empty string, while fullDomain() and slug() give no value.
const QString none = QStringLiteral("<none>");
QString orNone(const optional<QString> &value)
{
    return value.value_or(none);
}
} // namespace

class TestDomainName : public QObject
{
    Q_OBJECT
private slots:
    // Lowercasing and mapping must not follow the user's locale: every table runs under a
    // Turkish one (dotted and dotless i) as well.
    void initTestCase_data()
    {
        // Rows added here are global data: Qt Test runs each test slot, with all the slot's own
        // rows, once for "C" and once for "tr_TR". A new locale row therefore adds one more run of
        // the whole class.
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << QStringLiteral("C");
        QTest::newRow("tr_TR") << QStringLiteral("tr_TR");
    }
    // Qt Test calls this before each row of each slot, so the locale is in place before the
    // function under test runs.
    void init()
    {
        QFETCH_GLOBAL(QString, locale);
        QLocale::setDefault(QLocale(locale));
    }

    void fullDomain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Spaces, scheme, www, path and query all go, and the rest is lowercased.
        QTest::newRow("url") << "  HTTPS://www.Example.COM/path?q=1 " << "example.com";
        // A name needs something on both sides of a dot. Neither "example" nor "example." is
        // completed with a default extension.
        QTest::newRow("no extension") << "example" << none;
        QTest::newRow("trailing dot") << "example." << none;
        // co.uk is one of twoLevelSuffixes(), so three pieces are kept instead of two and only
        // "shop" is dropped.
        QTest::newRow("subdomain on two-level") << "shop.example.co.uk" << "example.co.uk";
        // Nothing stands before the two-level suffix here, so the ordinary rule applies: label
        // "co", extension "uk". The row "co.uk alone" in split_data() shows the same parts.
        QTest::newRow("bare two-level") << "co.uk" << "co.uk";
        // The empty piece between the dots is skipped and does not make the name invalid.
        QTest::newRow("double dot") << "example..com" << "example.com";
        // Keeping only the last two pieces is enough for this result, even if a single www is
        // removed first.
        QTest::newRow("www twice") << "www.www.example.com" << "example.com";
        // A port is not cut off the way a path is, so the name is refused.
        QTest::newRow("port") << "example.com:8080" << none;
        QTest::newRow("leading hyphen") << "-example.com" << none;
        QTest::newRow("punycode label") << "xn--bcher-kva.example" << "xn--bcher-kva.example";
        // The digit in xn--p1ai is accepted while the one in c0m below is refused: the check on
        // extensions has to let A-labels through.
        QTest::newRow("punycode extension") << "example.xn--p1ai" << "example.xn--p1ai";
        QTest::newRow("non-ASCII label") << QString::fromUtf8("bücher.example") << "xn--bcher-kva.example";
        QTest::newRow("digit in extension") << "example.c0m" << none;
        QTest::newRow("space in label") << "my shop.example" << none;
        // A second scheme is not peeled off after the first; it makes the text unusable.
        QTest::newRow("http then https") << "http://https://example.com" << none;
        QTest::newRow("http prefix") << "http://example.org" << "example.org";
        // The text is cut at its first slash, which leaves nothing in front of it.
        QTest::newRow("leading slash") << "/example.com" << none;
        QTest::newRow("line breaks trimmed") << "\r\n\texample.com\n" << "example.com";
        // Trimming has to come before the search for the scheme and www, since both are recognised
        // at the start of the text. The double slash after the name is cut like any path.
        QTest::newRow("ASCII spaces trimmed, scheme and www dropped")
                << "\t\v\f https://www.Example.IO//x " << "example.io";
        QTest::newRow("deep subdomain") << "a.b.example.co.uk" << "example.co.uk";
        // gov.uk is absent from the suffix set, so the last two pieces win and "example" is
        // dropped as a subdomain. Adding the suffix would change this row, the gov.uk row of
        // split_data() and twoLevelSuffixes() together.
        QTest::newRow("gov.uk is not two-level") << "example.gov.uk" << "gov.uk";
        QTest::newRow("empty") << "" << none;
        QTest::newRow("underscore extension") << "example.c_m" << none;
        // The e and its combining accent are composed before encoding, so the extension gets the
        // same A-label as one typed with a single é.
        QTest::newRow("accented extension") << QString::fromUtf8("example.cafe\u0301") << "example.xn--caf-dma";
    }
    void fullDomain()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(orNone(DomainName::fullDomain(text)), expected);
    }

    void label_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Without a dot the text is taken as words: it is lowercased, and the space and the
        // exclamation mark are dropped without a hyphen in their place. slug() is the function
        // that joins words with hyphens.
        QTest::newRow("phrase") << "Acme Corp!" << "acmecorp";
        QTest::newRow("url") << "https://www.example.net/about" << "example";
        // Text that splits as a domain gives the piece before its extension. The pieces are "my",
        // "great" and "idea", so the result is "great" and not "mygreatidea".
        QTest::newRow("splits as domain") << "my.great.idea" << "great";
        QTest::newRow("hyphens at ends") << "--a--" << "a";
        // label() answers with an empty string when nothing usable remains, so callers must test
        // for empty and not for a missing value.
        QTest::newRow("punctuation only") << "!!!" << "";
        QTest::newRow("empty") << "" << "";
        // 63 characters is the DNS limit for one label; longer ASCII text is cut to it, not
        // refused.
        QTest::newRow("70 letters") << QString(70, u'a') << QString(63, u'a');
        // The cut comes before the hyphens are trimmed. Of the 71 characters the first 63 are
        // kept, a hyphen and 62 letters, and trimming leaves 62. In the other order the result
        // would have 63.
        QTest::newRow("hyphen counts before trim") << (u'-' + QString(70, u'a')) << QString(62, u'a');
        // The accent must be mapped, not dropped like punctuation, which would give "cafe". This
        // row and the next expect one result for both ways of typing é.
        QTest::newRow("combining accent kept as an A-label") << QString::fromUtf8("cafe\u0301") << "xn--caf-dma";
        QTest::newRow("precomposed kept as an A-label") << QString::fromUtf8("café") << "xn--caf-dma";
        QTest::newRow("CR LF dropped") << "ab\r\ncd" << "abcd";
        QTest::newRow("underscore") << "my_idea" << "myidea";
        QTest::newRow("url on a two-level extension") << "  Www.Shop-Now.co.uk/path" << "shop-now";
    }
    void label()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DomainName::label(text), expected);
    }

    // Names in other scripts: mapped by UTS 46 to the A-label that is looked up and stored.
    void fullDomainInOtherScripts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("umlaut") << QString::fromUtf8("bücher.de") << "xn--bcher-kva.de";
        QTest::newRow("upper case") << QString::fromUtf8("BÜCHER.DE") << "xn--bcher-kva.de";
        QTest::newRow("decomposed umlaut") << QString::fromUtf8("bu\u0308cher.de") << "xn--bcher-kva.de";
        // The ü in the query must not reach the result: the path is cut off before the name is put
        // together.
        QTest::newRow("address") << QString::fromUtf8(" https://www.Bücher.de/katalog?x=ü ") << "xn--bcher-kva.de";
        QTest::newRow("subdomain dropped") << QString::fromUtf8("shop.bücher.de") << "xn--bcher-kva.de";
        QTest::newRow("two-level extension") << QString::fromUtf8("bücher.co.uk") << "xn--bcher-kva.co.uk";
        // ß is kept as a letter of its own and not turned into ss, so this name and strasse.de
        // stay two different domains.
        QTest::newRow("sharp s stays a letter") << QString::fromUtf8("straße.de") << "xn--strae-oqa.de";
        // The small final sigma keeps its own form. In the next row each capital sigma becomes the
        // ordinary small one, at the end of the word too, so the two spellings lead to different
        // A-labels.
        QTest::newRow("final sigma kept") << QString::fromUtf8("οδυσσευς.gr") << "xn--pxac2aodamd.gr";
        QTest::newRow("capital sigma lowercased") << QString::fromUtf8("ΟΔΥΣΣΕΥΣ.gr") << "xn--pxac2arabkd.gr";
        // UTS 46 maps this full stop and the fullwidth one below to an ordinary dot, so the split
        // into label and extension has to count them as separators.
        QTest::newRow("ideographic full stop") << QString::fromUtf8("bücher\u3002de") << "xn--bcher-kva.de";
        QTest::newRow("fullwidth full stop") << QString::fromUtf8("bücher\uFF0Ede") << "xn--bcher-kva.de";
        // Fullwidth letters map to plain ASCII, so no xn-- form arises.
        QTest::newRow("fullwidth letters") << QString::fromUtf8("ｅｘａｍｐｌｅ.com") << "example.com";
        QTest::newRow("Japanese") << QString::fromUtf8("日本語.jp") << "xn--wgv71a119e.jp";
        QTest::newRow("capital I beside a Turkish letter") << QString::fromUtf8("IŞIK.com") << "xn--iik-sza.com";
        // İ maps to an i followed by a combining dot. The dot survives, so the result is an
        // A-label and not plain istanbul.com.
        QTest::newRow("capital dotted I") << QString::fromUtf8("İstanbul.com") << "xn--istanbul-o0e.com";
        QTest::newRow("Cyrillic extension") << QString::fromUtf8("домен.рф") << "xn--d1acufc.xn--p1ai";
        QTest::newRow("double dot") << QString::fromUtf8("bücher..de") << "xn--bcher-kva.de";
        // The limit applies to the encoded label, not the typed one: 4 for "xn--", 55 letters and
        // 4 for "-8yf" make exactly 63, although only 56 characters were typed. One more letter
        // gives 64 in the next row, and the name is refused.
        QTest::newRow("63 octets") << (QString(55, u'a') + QString::fromUtf8("ü.de"))
                                   << (QStringLiteral("xn--") + QString(55, u'a') + QStringLiteral("-8yf.de"));
        QTest::newRow("64 octets") << (QString(56, u'a') + QString::fromUtf8("ü.de")) << none;
        QTest::newRow("long label") << (QString(64, QChar(0xFC)) + QStringLiteral(".de")) << none;
        QTest::newRow("emoji") << QString::fromUtf8("😀.com") << none;
        // fullDomain() refuses a name with a character it cannot map, whereas label() drops the
        // same emoji and returns "ab".
        QTest::newRow("emoji inside") << QString::fromUtf8("a😀b.com") << none;
        QTest::newRow("symbol") << QString::fromUtf8("♥.com") << none;
        // The zero width joiner is invisible on screen. Between Latin letters it is refused and
        // not silently removed, which would have given ab.de.
        QTest::newRow("joiner") << QString::fromUtf8("a\u200Db.de") << none;
        QTest::newRow("leading hyphen") << QString::fromUtf8("-bücher.de") << none;
        QTest::newRow("underscore") << QString::fromUtf8("bü_cher.de") << none;
        QTest::newRow("space") << QString::fromUtf8("my bücher.de") << none;
        QTest::newRow("port") << QString::fromUtf8("bücher.de:8080") << none;
        QTest::newRow("no extension") << QString::fromUtf8("bücher") << none;
        QTest::newRow("non-ASCII extension not mapping") << QString::fromUtf8("bücher.d😀") << none;
    }
    void fullDomainInOtherScripts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(orNone(DomainName::fullDomain(text)), expected);
    }

    void labelInOtherScripts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("word") << QString::fromUtf8("bücher") << "xn--bcher-kva";
        // The space and the punctuation are dropped before encoding, so the words are encoded
        // together as "bücherladen".
        QTest::newRow("phrase") << QString::fromUtf8("Bücher Laden!") << "xn--bcherladen-9db";
        QTest::newRow("domain") << QString::fromUtf8("https://bücher.de/x") << "xn--bcher-kva";
        QTest::newRow("ideographic full stop") << QString::fromUtf8("bücher\u3002de") << "xn--bcher-kva";
        // Hyphens are trimmed from the typed text, before mapping. Encoded along with the word,
        // they would give another A-label.
        QTest::newRow("hyphens at ends") << QString::fromUtf8("-bücher-") << "xn--bcher-kva";
        QTest::newRow("fullwidth letters") << QString::fromUtf8("ｓｈｏｐ") << "shop";
        QTest::newRow("Cyrillic") << QString::fromUtf8("Домен") << "xn--d1acufc";
        QTest::newRow("emoji dropped like punctuation") << QString::fromUtf8("a😀b") << "ab";
        QTest::newRow("emoji only") << QString::fromUtf8("😀") << "";
        // The text has 57 characters, below the limit, but its A-label would have 64. An A-label
        // cannot be shortened without changing what it decodes to, so the result is empty, unlike
        // the 70 plain letters in label_data(), which are cut.
        QTest::newRow("too long once mapped") << (QString(56, u'a') + QString::fromUtf8("ü")) << "";
    }
    void labelInOtherScripts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DomainName::label(text), expected);
    }

    void displayText_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ASCII") << "example.com" << "example.com";
        QTest::newRow("umlaut") << "xn--bcher-kva.de" << QString::fromUtf8("bücher.de");
        QTest::newRow("bare label") << "xn--bcher-kva" << QString::fromUtf8("bücher");
        QTest::newRow("sharp s") << "xn--zca.de" << QString::fromUtf8("ß.de");
        QTest::newRow("extension") << "xn--bcher-kva.xn--p1ai" << QString::fromUtf8("bücher.рф");
        QTest::newRow("Cyrillic word") << "xn--d1acufc.com" << QString::fromUtf8("домен.com");
        QTest::newRow("Japanese") << "xn--wgv71a119e.jp" << QString::fromUtf8("日本語.jp");
        // Mixed scripts are not refused as such: Latin beside Han or Hangul is shown. The rows
        // further down with Cyrillic among Latin letters, or Han with Cyrillic, keep the stored
        // form.
        QTest::newRow("Latin with Han") << "xn--abc-v08fl0d.com" << QString::fromUtf8("abc日本.com");
        QTest::newRow("Latin with Hangul") << "xn--abc-lt8lk11n.com" << QString::fromUtf8("한국abc.com");
        QTest::newRow("Greek word") << "xn--hxakic4aa.gr" << QString::fromUtf8("ελλάδα.gr");
        QTest::newRow("two-level extension") << "xn--bcher-kva.co.uk" << QString::fromUtf8("bücher.co.uk");
        QTest::newRow("Cyrillic a among Latin") << "xn--pple-43d.com" << "xn--pple-43d.com";
        QTest::newRow("Han with Cyrillic") << "xn--d1acufc6011mo4b.com" << "xn--d1acufc6011mo4b.com";
        // A single script is not enough to be shown. All letters of this label resemble Latin
        // ones, so under .com it stays encoded, while "домен" under the same extension is shown.
        QTest::newRow("all-Cyrillic look-alike") << "xn--80ak6aa92e.com" << "xn--80ak6aa92e.com";
        QTest::newRow("all-Greek look-alike") << "xn--vxaj.com" << "xn--vxaj.com";
        // The same label is shown here because the extension is itself Cyrillic, so the decision
        // needs the extension as well as the label.
        QTest::newRow("look-alike under a Cyrillic extension") << "xn--80ak6aa92e.xn--p1ai"
                                                               << QString::fromUtf8("аррӏе.рф");
        // One doubtful label keeps the whole domain in its stored form: the first label, which
        // could be shown alone, stays encoded too.
        QTest::newRow("look-alike in one of two labels") << "xn--bcher-kva.xn--80ak6aa92e.com"
                                                         << "xn--bcher-kva.xn--80ak6aa92e.com";
        QTest::newRow("emoji") << "xn--ls8h.com" << "xn--ls8h.com";
        // Input that cannot be decoded comes back unchanged, so the caller has text to show in any
        // case.
        QTest::newRow("not punycode") << "xn--abc.com" << "xn--abc.com";
        QTest::newRow("empty A-label") << "xn--.com" << "xn--.com";
        // The label decodes to "-bücher", which fullDomain() would refuse, so it is not shown in
        // that form.
        QTest::newRow("leading hyphen") << "xn---bcher-4ya.de" << "xn---bcher-4ya.de";
        // The decoded text would be plain "example", which maps to example.com and not back to
        // this name.
        QTest::newRow("decodes to ASCII") << "xn--example-.com" << "xn--example-.com";
        QTest::newRow("empty") << "" << "";
    }
    void displayText()
    {
        QFETCH(QString, domain);
        QFETCH(QString, expected);
        QCOMPARE(DomainName::displayText(domain), expected);
    }

    // What is shown is what the name is: every domain shown in its own script maps back to
    // the stored one.
    void displayTextRoundTrip()
    {
        // The ß and the final sigma are in the list because a mapping that folded them to ss or an
        // ordinary sigma would lead to another domain on the way back.
        for (const char *domain : {"xn--bcher-kva.de", "xn--zca.de", "xn--d1acufc.xn--p1ai", "xn--wgv71a119e.jp",
                                   "xn--pxac2aodamd.gr", "xn--abc-v08fl0d.com"}) {
            const QString shown = DomainName::displayText(QString::fromLatin1(domain));
            // Guards the comparison that follows. If displayText() returned its input unchanged,
            // fullDomain() could map it to itself and the round trip would pass without showing
            // anything.
            QVERIFY2(shown != QLatin1String(domain), domain);
            QCOMPARE(orNone(DomainName::fullDomain(shown)), QString::fromLatin1(domain));
        }
    }

    void isValidLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a") << "a" << true;
        // Upper case passes, so a true result does not mean the label is already in its stored
        // lowercase form.
        QTest::newRow("AB") << "AB" << true;
        QTest::newRow("a-b") << "a-b" << true;
        QTest::newRow("a--b") << "a--b" << true;
        // Only the characters, the hyphens at the ends and the length matter here. This label is
        // valid although displayText() cannot decode it.
        QTest::newRow("xn--abc") << "xn--abc" << true;
        QTest::newRow("63 letters") << QString(63, u'x') << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("-ab") << "-ab" << false;
        QTest::newRow("ab-") << "ab-" << false;
        QTest::newRow("a_b") << "a_b" << false;
        QTest::newRow("a.b") << "a.b" << false;
        QTest::newRow("64 letters") << QString(64, u'x') << false;
        // The check covers ASCII labels only; a name in another script has to be mapped to its
        // A-label before it is asked about.
        QTest::newRow("accent") << QString::fromUtf8("caf\u00e9") << false;
        QTest::newRow("space") << "a b" << false;
    }
    void isValidLabel()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(DomainName::isValidLabel(text), valid);
    }

    void split_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("extension");
        // The marker in the label column means that split() yields no value at all; the extension
        // column is then not looked at.
        QTest::newRow("dot") << "." << none << none;
        QTest::newRow("empty") << "" << none << none;
        // Empty pieces at the ends are skipped as in the middle, which leaves "example" and "com".
        QTest::newRow("dots at ends") << ".example.com." << "example" << "com";
        QTest::newRow("gov.uk") << "example.gov.uk" << "gov" << "uk";
        QTest::newRow("co.uk alone") << "co.uk" << "co" << "uk";
        QTest::newRow("subdomain") << "shop.example.com" << "example" << "com";
        QTest::newRow("deep two-level") << "a.b.example.co.uk" << "example" << "co.uk";
        QTest::newRow("uppercase") << "Example.COM" << "example" << "com";
        QTest::newRow("spaces trimmed") << " example.com " << "example" << "com";
        QTest::newRow("one piece") << "example" << none << none;
        QTest::newRow("all suffixes") << "x.com.cn" << "x" << "com.cn";
    }
    void split()
    {
        QFETCH(QString, domain);
        QFETCH(QString, label);
        QFETCH(QString, extension);
        const auto parts = DomainName::split(domain);
        if (label == none) {
            QVERIFY(!parts);
        } else {
            // QVERIFY returns from the slot when it fails, so the lines below never dereference an
            // empty optional.
            QVERIFY(parts);
            QCOMPARE(parts->label, label);
            QCOMPARE(parts->extension, extension);
        }
    }

    void parseExtensionList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Comma, semicolon, space and line feed all separate. The pieces lose their leading dot
        // and are lowercased, empty ones vanish, and the second "io" is dropped, leaving the order
        // of first appearance.
        QTest::newRow("mixed separators") << " .COM, net;;org\nio  io " << QStringList{"com", "net", "org", "io"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("separators only") << ", ;" << QStringList{};
        QTest::newRow("two-level") << "co.uk" << QStringList{"co.uk"};
        // A lone line feed separates, but the CR LF pair does not. This agrees with characters(),
        // which counts the pair as one character.
        QTest::newRow("CR LF does not separate") << "com\r\nnet" << QStringList{"com\r\nnet"};
        QTest::newRow("tab does not separate") << "com\tnet" << QStringList{"com\tnet"};
        // A tab is no separator, yet it is trimmed from the ends of a piece once the commas have
        // divided the text.
        QTest::newRow("tab trimmed at ends") << "\tcom\t,net" << QStringList{"com", "net"};
        QTest::newRow("no-break space trimmed") << QString::fromUtf8("\u00a0io\u00a0") << QStringList{"io"};
        // The piece "..." is empty once its dots are removed, and is dropped like the empty pieces
        // between separators.
        QTest::newRow("dots only dropped") << "..., dev" << QStringList{"dev"};
        QTest::newRow("repeat after case fold") << "IO io Io" << QStringList{"io"};
        QTest::newRow("default") << "com, co, ai, io, dev, app, net, org"
                                 << QStringList{"com", "co", "ai", "io", "dev", "app", "net", "org"};
    }
    void parseExtensionList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(DomainName::parseExtensionList(text), expected);
    }

    void slug_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three words") << "My Great Idea" << "my-great-idea";
        QTest::newRow("digits") << "web3 app!" << "web3-app";
        // slug() is for phrases: a single word gives no value, since there is nothing to join.
        QTest::newRow("one word") << "hello" << none;
        // The accented word is neither mapped to an A-label, as label() would do, nor stripped of
        // its accent; the whole phrase gives no value.
        QTest::newRow("accent") << QString::fromUtf8("café bar") << none;
        // Joined with a hyphen the words would take 81 characters, more than the 63 a label may
        // have. The slug is refused here, not cut as label() cuts.
        QTest::newRow("too long") << (QString(40, u'a') + u' ' + QString(40, u'b')) << none;
        // A run of other characters becomes one hyphen, so the two hyphens before "band" shrink to
        // one.
        QTest::newRow("punctuation between") << "rock&roll--band" << "rock-roll-band";
        QTest::newRow("empty") << "" << none;
    }
    void slug()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(orNone(DomainName::slug(text)), expected);
    }

    void twoLevelSuffixes()
    {
        const QSet<QString> &s = DomainName::twoLevelSuffixes();
        // The size and the 17 different suffixes found below fix the set exactly, so an added
        // suffix fails here and a removed one fails too.
        QCOMPARE(s.size(), 17);
        for (const char *suffix : {"co.uk", "org.uk", "me.uk", "ltd.uk", "plc.uk", "com.au", "net.au",
                                   "org.au", "co.nz", "com.br", "com.mx", "co.jp", "co.za", "com.sg",
                                   "com.tr", "co.in", "com.cn"})
            QVERIFY2(s.contains(suffix), suffix);
        QVERIFY(!s.contains("gov.uk"));
    }

    void charactersAreGraphemes()
    {
        // The four are e with its combining accent, x, the CR LF pair and y, although the string
        // holds six UTF-16 units.
        QCOMPARE(DomainName::characters(QString::fromUtf8("e\u0301x\r\ny")).size(), 4);
        QCOMPARE(DomainName::characters(QString()).size(), 0);
    }

    // The functions are called from background tasks and the main thread at once.
    void safeFromSeveralThreads()
    {
        QList<QThread *> threads;
        // The threads share this counter, hence the atomic. They capture it by reference, so it
        // has to outlive them, which the wait() calls below ensure.
        QAtomicInt failures = 0;
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([&failures] {
                for (int i = 0; i < 200; ++i) {
                    // Mismatches are counted instead of being checked with QCOMPARE, which on
                    // failure would only return from the lambda in its worker thread.
                    if (DomainName::fullDomain(QStringLiteral("shop.example.co.uk")) != QStringLiteral("example.co.uk"))
                        failures.ref();
                }
            }));
        }
        // Starting the threads in a loop of their own, after all are created, lets their 200 calls
        // each overlap as far as possible.
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            // A QThread must not be destroyed while it is running, so each one is waited for
            // before it is deleted.
            t->wait();
            delete t;
        }
        QCOMPARE(failures.loadRelaxed(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDomainName)
#include "tst_domainname.moc"
