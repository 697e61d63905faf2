/*
 * Checks the kit's helpers for text and small looks: currency amounts, domain names split into
 * label and extension, leading letters, status badges, pill buttons and the editing of tag lists.
 * Most tests are tables whose rows feed one static function and compare its result. Those for rich
 * text, opacity and the default locale go through a Kit object, created with a QQmlEngine of their
 * own. The tests share no fields; the one that changes the application's default locale puts it
 * back.
 */
#include <QtTest>

#include "DomainLookup.h"
#include "Kit.h"
#include "KitText.h"
#include "PillButtonLook.h"
#include "TagEditing.h"

#include <QQmlEngine>

class TestKitText : public QObject
{
    Q_OBJECT

private slots:
    void formatCurrency_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // The German format puts a non-breaking space between amount and sign, and an ordinary
        // space would not compare equal.
        const QString nbsp(QChar(0x00A0));
        QTest::newRow("en_US") << "en_US" << 1234.5 << "$1,234.50";
        QTest::newRow("de_DE") << "de_DE" << 1234.5 << QStringLiteral("1.234,50") + nbsp + QStringLiteral("€");
        QTest::newRow("en_GB") << "en_GB" << 12.0 << QStringLiteral("£12.00");
        // Yen have no decimals, so 1234.5 becomes 1,235: the half is rounded up, not to the even
        // 1,234. The expected sign is the full-width one.
        QTest::newRow("ja_JP rounds to whole yen") << "ja_JP" << 1234.5 << QStringLiteral("￥1,235");
        // The C locale names no currency. The fallback writes "US$" and, as that locale does not
        // group digits, no thousands separator.
        QTest::newRow("no currency: US dollars") << "C" << 1234.5 << QStringLiteral("US$") + nbsp + QStringLiteral("1234.50");
        QTest::newRow("en_US zero") << "en_US" << 0.0 << "$0.00";
    }

    void formatCurrency()
    {
        QFETCH(QString, locale);
        QFETCH(double, amount);
        QFETCH(QString, text);
        // The separators some locales use are narrow or non-breaking spaces; compare them as such.
        QCOMPARE(KitText::formatCurrency(amount, QLocale(locale)), text);
    }

    void formatCurrencyFollowsTheDefaultLocale()
    {
        // A default-constructed QLocale holds the default of this moment, so it must be made
        // before setDefault() for the restore to work.
        const QLocale saved;
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QQmlEngine engine;
        const QString text = Kit::create(&engine, &engine)->formatCurrency(1234.5);
        // Restored before the check, because a failing QVERIFY2 returns at once and would leave
        // the German locale to the tests that follow.
        QLocale::setDefault(saved);
        QVERIFY2(text.startsWith(QStringLiteral("1.234,50")) && text.endsWith(QStringLiteral("€")), qPrintable(text));
    }

    void domainParts_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "acme.com" << "acme" << ".com";
        // The extension is not simply what follows the last dot: "co.uk" counts as a whole, so the
        // label is "example" and not "co".
        QTest::newRow("two-level extension") << "example.co.uk" << "example" << ".co.uk";
        QTest::newRow("lower-cased") << "Example.COM" << "example" << ".com";
        QTest::newRow("single word") << "acme" << "acme" << "";
        // Without an extension the text is passed through as typed; lower-casing applies only when
        // there is a domain to split.
        QTest::newRow("single word keeps its case") << "Acme" << "Acme" << "";
        // Labels in front of the registrable name are dropped, so "a.b." appears in neither part.
        QTest::newRow("subdomain") << "a.b.example.com" << "example" << ".com";
        QTest::newRow("empty") << "" << "" << "";
        // Encoded names are shown in their own script, in the label and, as in the next row, in
        // the extension too.
        QTest::newRow("other script") << "xn--bcher-kva.co.uk" << QString::fromUtf8("bücher") << ".co.uk";
        QTest::newRow("other-script extension") << "xn--d1acufc.xn--p1ai" << QString::fromUtf8("домен")
                                                << QString::fromUtf8(".рф");
        QTest::newRow("look-alike stays ASCII") << "xn--pple-43d.com" << "xn--pple-43d" << ".com";
    }

    void domainParts()
    {
        QFETCH(QString, domain);
        QFETCH(QString, label);
        QFETCH(QString, extension);
        const KitText::DomainParts parts = KitText::domainParts(domain);
        QCOMPARE(parts.label, label);
        QCOMPARE(parts.extension, extension);
    }

    void domainTextIsEscapedRichText()
    {
        QQmlEngine engine;
        Kit *kit = Kit::create(&engine, &engine);
        // The alpha values turn into CSS fractions of 255: 217 / 255 gives 0.851 and 128 / 255
        // gives 0.502, as in the strings below.
        const QColor primary(0, 0, 0, 217);
        const QColor secondary(0, 0, 0, 128);

        const QString quiet = kit->domainTextHtml(QStringLiteral("example.co.uk"), false, primary, secondary);
        QCOMPARE(quiet, QStringLiteral("<span style=\"color:rgba(0,0,0,0.851)\">example</span>"
                                       "<span style=\"color:rgba(0,0,0,0.502)\">.co.uk</span>"));
        // The strong form changes only the extension, which takes the primary colour and weight
        // 600; the label's span is the same in both.
        const QString strong = kit->domainTextHtml(QStringLiteral("example.co.uk"), true, primary, secondary);
        QCOMPARE(strong, QStringLiteral("<span style=\"color:rgba(0,0,0,0.851)\">example</span>"
                                        "<span style=\"color:rgba(0,0,0,0.851);font-weight:600\">.co.uk</span>"));

        // A name that looks like markup stays text.
        const QString markup = kit->domainTextHtml(QStringLiteral("<b>x</b>&amp;"), false, primary, secondary);
        QVERIFY(!markup.contains(QStringLiteral("<b>")));
        // The ampersand is escaped as well, so the typed "&amp;" becomes "&amp;amp;" and is
        // displayed as typed instead of as a lone "&".
        QVERIFY(markup.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;&amp;amp;")));
    }

    void leadingLetter_data()
    {
        // The result is the first character as a reader sees it, in upper case, which can take
        // several UTF-16 units.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("letter");
        QTest::newRow("ascii") << "acme" << "A";
        QTest::newRow("precomposed accent") << QStringLiteral("\u00e9clair") << QStringLiteral("\u00c9");
        // The letter and its combining accent are two code points; taking only the first would
        // give a bare "E".
        QTest::newRow("combining accent") << QStringLiteral("e\u0301clair") << QStringLiteral("E\u0301");
        QTest::newRow("emoji") << QStringLiteral("\U0001F680rocket") << QStringLiteral("\U0001F680");
        // A flag is a pair of regional indicators, four UTF-16 units in all. Cutting after the
        // first code point would leave half a flag.
        QTest::newRow("flag emoji is one character") << QStringLiteral("\U0001F1E9\U0001F1EAx")
                                                     << QStringLiteral("\U0001F1E9\U0001F1EA");
        QTest::newRow("digit") << "4ever" << "4";
        QTest::newRow("empty") << "" << "";
    }

    void leadingLetter()
    {
        QFETCH(QString, text);
        QFETCH(QString, letter);
        QCOMPARE(KitText::leadingLetter(text), letter);
    }

    void statusBadge_data()
    {
        QTest::addColumn<QString>("availability");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<bool>("loading");
        QTest::newRow("available") << "available" << "Available" << "green" << false;
        QTest::newRow("registered") << "registered" << "Taken" << "orange" << false;
        QTest::newRow("unavailable") << "unavailable" << "Unavailable" << "amber" << false;
        QTest::newRow("error") << "error" << "Unable to check" << "neutral" << false;
        QTest::newRow("checking") << "checking" << QStringLiteral("Checking\u2026") << "neutral" << true;
        // The lookup is case-sensitive: "Available" is not the known "available", so it gets the
        // same look as an error.
        QTest::newRow("unknown text") << "Available" << "Unable to check" << "neutral" << false;
    }

    void statusBadge()
    {
        QFETCH(QString, availability);
        QFETCH(QString, text);
        QFETCH(QString, tone);
        QFETCH(bool, loading);
        const KitText::StatusBadgeLook look = KitText::statusBadge(availability);
        QCOMPARE(look.text, text);
        QCOMPARE(look.tone, tone);
        QCOMPARE(look.loading, loading);
        // The overloads for text and for the enum must agree. Text that names no availability has
        // no enum value, so that row skips this check.
        if (const std::optional<Availability> value = availabilityFromText(availability))
            QCOMPARE(KitText::statusBadge(*value), look);
    }

    void pillButtonStates_data()
    {
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("lift");
        QTest::addColumn<qreal>("shadowRadius");
        QTest::addColumn<qreal>("shadowOffset");
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("enabled, at rest") << false << false << true << 1.0 << 0.0 << 6.0 << 4.0 << 1.0;
        QTest::newRow("enabled, hovered") << true << false << true << 1.0 << 1.0 << 10.0 << 6.0 << 1.0;
        // Pressing cancels the hover's lift and shrinks the button to 0.97, but the shadow keeps
        // its hovered size.
        QTest::newRow("enabled, hovered and pressed") << true << true << true << 0.97 << 0.0 << 10.0 << 6.0 << 1.0;
        QTest::newRow("enabled, pressed without hover") << false << true << true << 0.97 << 0.0 << 6.0 << 4.0 << 1.0;
        QTest::newRow("disabled, at rest") << false << false << false << 1.0 << 0.0 << 6.0 << 4.0 << 0.45;
        // A disabled button still takes the larger shadow on hover, but it is not lifted and stays
        // at opacity 0.45.
        QTest::newRow("disabled, hovered") << true << false << false << 1.0 << 0.0 << 10.0 << 6.0 << 0.45;
    }

    void pillButtonStates()
    {
        QFETCH(bool, hovering);
        QFETCH(bool, pressed);
        QFETCH(bool, enabled);
        QFETCH(qreal, scale);
        QFETCH(qreal, lift);
        QFETCH(qreal, shadowRadius);
        QFETCH(qreal, shadowOffset);
        QFETCH(qreal, opacity);
        const PillButtonLook look = PillButtonLook::of(hovering, pressed, enabled);
        // Comparisons of qreal allow a small relative difference, which is nothing around zero: an
        // expected lift of 0.0 matches only an exact zero.
        QCOMPARE(look.scale, scale);
        QCOMPARE(look.lift, lift);
        QCOMPARE(look.shadowRadius, shadowRadius);
        QCOMPARE(look.shadowOffset, shadowOffset);
        QCOMPARE(look.opacity, opacity);
    }

    void withOpacityMultiplies()
    {
        QQmlEngine engine;
        Kit *kit = Kit::create(&engine, &engine);
        const QColor half = kit->withOpacity(QColor(10, 20, 30, 128), 0.5);
        QCOMPARE(half.red(), 10);
        // The colour's own alpha is scaled, not replaced: 128 / 255 times 0.5 is about 0.251,
        // where replacing it would give 0.5. The tolerance takes up the rounding.
        QVERIFY(qAbs(half.alphaF() - 0.25f) < 0.01f);
    }

    void tagCommit_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QStringList>("result");

        // Traced: the outer spaces go, then the hash, then the case, so " #Brand " becomes
        // "brand".
        QTest::newRow("hash and spaces") << QStringList{} << " #Brand " << QStringList{"brand"};
        QTest::newRow("tabs") << QStringList{"a"} << "\tNew\t" << QStringList{"a", "new"};
        // Nothing is left once the hash is gone, and an empty tag is not added; the list comes
        // back unchanged.
        QTest::newRow("a lone hash") << QStringList{"a"} << "#" << QStringList{"a"};
        QTest::newRow("two hashes") << QStringList{"a"} << "##" << QStringList{"a"};
        QTest::newRow("only spaces") << QStringList{"a"} << "  " << QStringList{"a"};
        QTest::newRow("hashes at both ends") << QStringList{} << "##tag#" << QStringList{"tag"};
        QTest::newRow("already there") << QStringList{"brand"} << "Brand" << QStringList{"brand"};
        // The draft is lower-cased before it is looked up, but the stored tags are compared as
        // they stand, so "Brand" does not block "brand".
        QTest::newRow("another case is another tag") << QStringList{"Brand"} << "Brand" << QStringList{"Brand", "brand"};
        // Spaces are trimmed before the hashes and not again after them, so the inner space
        // becomes part of the tag.
        QTest::newRow("the space after a hash stays") << QStringList{} << "# word" << QStringList{" word"};
        QTest::newRow("a trailing hash goes") << QStringList{} << "c#" << QStringList{"c"};
    }

    void tagCommit()
    {
        QFETCH(QStringList, tags);
        QFETCH(QString, draft);
        QFETCH(QStringList, result);
        QCOMPARE(TagEditing::committed(tags, draft), result);
    }

    // Backwards delete: a, b → a → nothing → not handled; with a draft, never handled.
    void tagBackspace()
    {
        QStringList tags{"a", "b"};
        for (const QStringList &expected : {QStringList{"a"}, QStringList{}}) {
            // An empty optional means that the key was not handled, which differs from a handled
            // delete that leaves an empty list.
            const auto next = TagEditing::backspaced(tags, QString());
            QVERIFY(next);
            QCOMPARE(*next, expected);
            tags = *next;
        }
        QVERIFY(!TagEditing::backspaced(tags, QString()));
        QVERIFY(!TagEditing::backspaced({"a"}, QStringLiteral("x")));
    }

    void tagRemoveTakesEveryCopy()
    {
        // Matching is exact, so "A" survives. The parentheses around the expected list keep its
        // commas from splitting the macro's arguments.
        QCOMPARE(TagEditing::removed({"a", "b", "a", "A"}, "a"), (QStringList{"b", "A"}));
    }
};

QTEST_MAIN(TestKitText)
#include "tst_kittext.moc"
