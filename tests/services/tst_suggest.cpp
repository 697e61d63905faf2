/*
 * Checks the list of alternative domain names offered for a phrase, down to its exact order. Each
 * row of suggestions_data() gives a phrase, its label, an extension and the names to leave out;
 * suggestions() turns those names into a set, calls DomainLookupService and compares the whole
 * list. The expected order is the hyphenated phrase, ten affixed forms under the asked extension,
 * then the bare label under seven fixed extensions. A separate test covers a label so long that
 * most affixes no longer fit.
 */
#include <QtTest>

#include "DomainLookupService.h"

class TestSuggest : public QObject
{
    Q_OBJECT
private slots:
    void suggestions_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("exclude");
        QTest::addColumn<QStringList>("expected");

        // Of the 18 candidates (1 hyphenated, 10 affixed, 7 with fixed extensions) the excluded
        // .co, .io and .app forms drop out and 15 remain. Nothing takes their place.
        QTest::newRow("two words, just-checked domains left out")
            << "bright ideas" << "brightideas" << "com"
            << QStringList{"brightideas.com", "brightideas.co", "brightideas.io", "brightideas.app"}
            << QStringList{"bright-ideas.com", "getbrightideas.com", "trybrightideas.com", "usebrightideas.com",
                           "brightideashq.com", "brightideasapp.com", "gobrightideas.com", "brightideaslabs.com",
                           "thebrightideas.com", "brightideasly.com", "joinbrightideas.com", "brightideas.xyz",
                           "brightideas.so", "brightideas.studio", "brightideas.tech"};
        // acme.io is expected although io is the asked extension: the bare label goes only when
        // the exclude set names it. That gives 10 + 7 = 17 names.
        QTest::newRow("one word: no hyphenated form, nothing left out")
            << "acme" << "acme" << "io" << QStringList{}
            << QStringList{"getacme.io", "tryacme.io", "useacme.io", "acmehq.io", "acmeapp.io", "goacme.io",
                           "acmelabs.io", "theacme.io", "acmely.io", "joinacme.io", "acme.xyz", "acme.so",
                           "acme.co", "acme.io", "acme.app", "acme.studio", "acme.tech"};
        // The hyphenated phrase equals the "get" variant: kept once, in its first place.
        QTest::newRow("repeats are kept once")
            << "geta b" << "a-b" << "com" << QStringList{"a-b.co"}
            << QStringList{"geta-b.com", "trya-b.com", "usea-b.com", "a-bhq.com", "a-bapp.com", "goa-b.com",
                           "a-blabs.com", "thea-b.com", "a-bly.com", "joina-b.com", "a-b.xyz", "a-b.so",
                           "a-b.io", "a-b.app", "a-b.studio", "a-b.tech"};
        // Joined to the A-label the words would spell another name: they join the name itself.
        QTest::newRow("name in another script")
            << QString::fromUtf8("bücher") << "xn--bcher-kva" << "de" << QStringList{"xn--bcher-kva.de"}
            << QStringList{"xn--getbcher-95a.de", "xn--trybcher-95a.de", "xn--usebcher-95a.de", "xn--bcherhq-n2a.de",
                           "xn--bcherapp-65a.de", "xn--gobcher-p2a.de", "xn--bcherlabs-q9a.de", "xn--thebcher-95a.de",
                           "xn--bcherly-n2a.de", "xn--joinbcher-u9a.de", "xn--bcher-kva.xyz", "xn--bcher-kva.so",
                           "xn--bcher-kva.co", "xn--bcher-kva.io", "xn--bcher-kva.app", "xn--bcher-kva.studio",
                           "xn--bcher-kva.tech"};
        // Three words give one hyphenated form with both gaps filled, so the total reaches 1 + 10
        // + 7 = 18, the largest size suggestions() accepts.
        QTest::newRow("everything at most 18")
            << "big red dog" << "bigreddog" << "dev" << QStringList{}
            << QStringList{"big-red-dog.dev", "getbigreddog.dev", "trybigreddog.dev", "usebigreddog.dev",
                           "bigreddoghq.dev", "bigreddogapp.dev", "gobigreddog.dev", "bigreddoglabs.dev",
                           "thebigreddog.dev", "bigreddogly.dev", "joinbigreddog.dev", "bigreddog.xyz",
                           "bigreddog.so", "bigreddog.co", "bigreddog.io", "bigreddog.app", "bigreddog.studio",
                           "bigreddog.tech"};
    }

    void suggestions()
    {
        QFETCH(QString, phrase);
        QFETCH(QString, label);
        QFETCH(QString, extension);
        QFETCH(QStringList, exclude);
        QFETCH(QStringList, expected);
        const QStringList got = DomainLookupService::suggestions(phrase, label, extension,
                                                                 QSet<QString>(exclude.begin(), exclude.end()));
        QCOMPARE(got, expected);
        QVERIFY(got.size() <= 18);
    }

    void longLabelsKeepOnlyVariantsThatFit()
    {
        // 61 characters leave room for two more, since a DNS label holds at most 63. The phrase is
        // a single word, so no hyphenated form comes first.
        const QString label(61, 'a');
        const QStringList got = DomainLookupService::suggestions(label, label, "com", {});
        // hq, go and ly give 63 characters; get, try, use, the and app 64; join and labs 65.
        QCOMPARE(got.mid(0, 3), QStringList({label + "hq.com", "go" + label + ".com", label + "ly.com"}));
        // Three affixed forms fit, and the seven extension forms leave the label at 61 characters,
        // so 10 names remain and index 3 is the first extension form.
        QCOMPARE(got.size(), 3 + 7);
        QCOMPARE(got.at(3), label + ".xyz");
    }
};

QTEST_GUILESS_MAIN(TestSuggest)
#include "tst_suggest.moc"
