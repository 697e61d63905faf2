#include <QtTest>

#include "DomainName.h"

#include <QThread>

using std::optional;

namespace {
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
    void fullDomain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("url") << "  HTTPS://www.Example.COM/path?q=1 " << "example.com";
        QTest::newRow("no extension") << "example" << none;
        QTest::newRow("trailing dot") << "example." << none;
        QTest::newRow("subdomain on two-level") << "shop.example.co.uk" << "example.co.uk";
        QTest::newRow("bare two-level") << "co.uk" << "co.uk";
        QTest::newRow("double dot") << "example..com" << "example.com";
        QTest::newRow("www twice") << "www.www.example.com" << "example.com";
        QTest::newRow("port") << "example.com:8080" << none;
        QTest::newRow("leading hyphen") << "-example.com" << none;
        QTest::newRow("punycode label") << "xn--bcher-kva.example" << "xn--bcher-kva.example";
        QTest::newRow("punycode extension") << "example.xn--p1ai" << "example.xn--p1ai";
        QTest::newRow("non-ASCII label") << QString::fromUtf8("bücher.example") << none;
        QTest::newRow("digit in extension") << "example.c0m" << none;
        QTest::newRow("space in label") << "my shop.example" << none;
        QTest::newRow("http then https") << "http://https://example.com" << none;
        QTest::newRow("http prefix") << "http://example.org" << "example.org";
        QTest::newRow("leading slash") << "/example.com" << none;
        QTest::newRow("line breaks trimmed") << "\r\n\texample.com\n" << "example.com";
        QTest::newRow("ASCII spaces trimmed, scheme and www dropped")
                << "\t\v\f https://www.Example.IO//x " << "example.io";
        QTest::newRow("deep subdomain") << "a.b.example.co.uk" << "example.co.uk";
        QTest::newRow("gov.uk is not two-level") << "example.gov.uk" << "gov.uk";
        QTest::newRow("empty") << "" << none;
        QTest::newRow("underscore extension") << "example.c_m" << none;
        QTest::newRow("accented extension") << QString::fromUtf8("example.cafe\u0301") << none;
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
        QTest::newRow("phrase") << "Acme Corp!" << "acmecorp";
        QTest::newRow("url") << "https://www.example.net/about" << "example";
        QTest::newRow("splits as domain") << "my.great.idea" << "great";
        QTest::newRow("hyphens at ends") << "--a--" << "a";
        QTest::newRow("punctuation only") << "!!!" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("70 letters") << QString(70, u'a') << QString(63, u'a');
        QTest::newRow("hyphen counts before trim") << (u'-' + QString(70, u'a')) << QString(62, u'a');
        QTest::newRow("combining accent dropped whole") << QString::fromUtf8("cafe\u0301") << "caf";
        QTest::newRow("precomposed dropped") << QString::fromUtf8("café") << "caf";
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

    void isValidLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a") << "a" << true;
        QTest::newRow("AB") << "AB" << true;
        QTest::newRow("a-b") << "a-b" << true;
        QTest::newRow("a--b") << "a--b" << true;
        QTest::newRow("xn--abc") << "xn--abc" << true;
        QTest::newRow("63 letters") << QString(63, u'x') << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("-ab") << "-ab" << false;
        QTest::newRow("ab-") << "ab-" << false;
        QTest::newRow("a_b") << "a_b" << false;
        QTest::newRow("a.b") << "a.b" << false;
        QTest::newRow("64 letters") << QString(64, u'x') << false;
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
        QTest::newRow("dot") << "." << none << none;
        QTest::newRow("empty") << "" << none << none;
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
            QVERIFY(parts);
            QCOMPARE(parts->label, label);
            QCOMPARE(parts->extension, extension);
        }
    }

    void parseExtensionList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("mixed separators") << " .COM, net;;org\nio  io " << QStringList{"com", "net", "org", "io"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("separators only") << ", ;" << QStringList{};
        QTest::newRow("two-level") << "co.uk" << QStringList{"co.uk"};
        QTest::newRow("CR LF does not separate") << "com\r\nnet" << QStringList{"com\r\nnet"};
        QTest::newRow("tab does not separate") << "com\tnet" << QStringList{"com\tnet"};
        QTest::newRow("tab trimmed at ends") << "\tcom\t,net" << QStringList{"com", "net"};
        QTest::newRow("no-break space trimmed") << QString::fromUtf8("\u00a0io\u00a0") << QStringList{"io"};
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
        QTest::newRow("one word") << "hello" << none;
        QTest::newRow("accent") << QString::fromUtf8("café bar") << none;
        QTest::newRow("too long") << (QString(40, u'a') + u' ' + QString(40, u'b')) << none;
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
        QCOMPARE(s.size(), 17);
        for (const char *suffix : {"co.uk", "org.uk", "me.uk", "ltd.uk", "plc.uk", "com.au", "net.au",
                                   "org.au", "co.nz", "com.br", "com.mx", "co.jp", "co.za", "com.sg",
                                   "com.tr", "co.in", "com.cn"})
            QVERIFY2(s.contains(suffix), suffix);
        QVERIFY(!s.contains("gov.uk"));
    }

    void charactersAreGraphemes()
    {
        QCOMPARE(DomainName::characters(QString::fromUtf8("e\u0301x\r\ny")).size(), 4);
        QCOMPARE(DomainName::characters(QString()).size(), 0);
    }

    // The functions are called from background tasks and the main thread at once.
    void safeFromSeveralThreads()
    {
        QList<QThread *> threads;
        QAtomicInt failures = 0;
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([&failures] {
                for (int i = 0; i < 200; ++i) {
                    if (DomainName::fullDomain(QStringLiteral("shop.example.co.uk")) != QStringLiteral("example.co.uk"))
                        failures.ref();
                }
            }));
        }
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        QCOMPARE(failures.loadRelaxed(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDomainName)
#include "tst_domainname.moc"
