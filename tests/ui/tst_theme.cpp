/*
 * Checks the colours, text sizes and appearance switching of the shared theme, along with the hex
 * conversion, badge tones and project colours that it exposes. Table-driven tests get their rows
 * from a slot with the same name plus _data, which Qt Test runs first. Tests that switch the
 * appearance do so on the one object behind Theme::instance(), so they hold a ThemeScope that puts
 * it back. Several conversions are checked twice: directly on the C++ type, then through Theme,
 * where a missing result arrives as a null variant instead of an empty optional.
 */
#include <QtTest>

#include "BadgeTone.h"
#include "ColorTokens.h"
#include "ProjectColor.h"
#include "Theme.h"

namespace {

// QColor keeps 16-bit channels, so a float comes back within 1/65535 of what was set.
bool near(float actual, double expected)
{
    // The tolerance is several times the 16-bit storage error of about 0.000015, yet far below one
    // 8-bit step of about 0.0039, so a colour that was rounded to 8 bits on the way can still be
    // told apart.
    return qAbs(double(actual) - expected) < 1e-4;
}

QString rgbHex(const QColor &color)
{
    // name() gives lower case with a leading number sign, such as #5b5bd6, and the tables hold
    // 5B5BD6. HexRgb leaves the alpha out, so opacity needs its own check.
    return color.name(QColor::HexRgb).mid(1).toUpper();
}

// Restores the shared theme after each test so test order does not matter.
struct ThemeScope
{
    // Resetting on entry as well gives the test a known start. The destructor also runs when a
    // failed QCOMPARE returns early from the test.
    ThemeScope() { reset(); }
    ~ThemeScope() { reset(); }
    // Both values must go back, because isDark() depends on the setting and on the desktop state
    // together. "system" with a light desktop leaves the theme light.
    static void reset()
    {
        Theme::instance()->setAppearance(QStringLiteral("system"));
        Theme::instance()->setSystemDark(false);
    }
};

} // namespace

// Qt Test runs the private slots as tests, except those ending in _data, so renaming a test means
// renaming its data slot too.
class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a Theme property and its colour in both appearances. There is one opacity
    // column, so a token is expected to have the same opacity in light and dark.
    void tokensResolvePerAppearance_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        QTest::addColumn<double>("opacity");

        // The token doubles as the row name, so a failure says which colour is wrong. Rows that
        // leave out the opacity expect a fully opaque colour.
        const auto row = [](const char *token, const char *light, const char *dark, double opacity = 1.0) {
            QTest::newRow(token) << QString::fromLatin1(token) << QString::fromLatin1(light) << QString::fromLatin1(dark)
                                 << opacity;
        };
        row("appAccent", "5B5BD6", "8B8CF8");
        row("appAccentText", "4A4CC4", "9D9EF9");
        row("ideasTint", "E39A2E", "F2B544");
        row("watchlistTint", "3AA592", "45B89F");
        row("portfolioTint", "4D8BE8", "5B9BF0");
        row("anywhereTint", "C2569B", "D86BB0");
        row("appGreen", "16A36F", "34B37E");
        row("appGreenText", "127A58", "45C08F");
        row("appOrange", "B4531F", "EA6E32");
        // Shares its light value with appOrange and differs from it in dark, so the two tokens
        // cannot be merged.
        row("appOrangeText", "B4531F", "F08A5A");
        row("appOrangeFixed", "EA6E32", "EA6E32");
        row("appAmberText", "9A6212", "F2B544");
        row("appAmberFixed", "D99222", "D99222");
        row("neutralText", "5D5D68", "A3A3AE");
        row("neutralInk", "14141E", "FFFFFF");
        row("hairline", "141432", "FFFFFF", 0.08);
        row("controlFill", "FFFFFF", "2A2A31", 0.7);
        row("fieldLabel", "141418", "FFFFFF", 0.45);
        row("panelSurface", "FFFFFF", "26262C");
        row("keyCapFill", "FFFFFF", "3A3A42");
        row("detailColumnBackground", "FFFFFF", "1C1C1F");
        row("floatingSurface", "FBFBFA", "1E1E22");
        row("faviconTile", "FFFFFF", "2C2C33");
        row("faviconTileDark", "26262C", "2C2C33");
        row("primaryButtonTop", "6C6CE0", "8B8CF8");
        row("primaryButtonBottom", "5B5BD6", "6F71E6");
        row("primaryButtonBorder", "4A4CC4", "5B5BD6");
    }

    // Reads the tokens by property name, the way QML bindings do, so a renamed or removed
    // Q_PROPERTY fails here even though the C++ still compiles.
    void tokensResolvePerAppearance()
    {
        QFETCH(QString, token);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        QFETCH(double, opacity);
        ThemeScope scope;
        Theme *theme = Theme::instance();

        theme->setAppearance(QStringLiteral("light"));
        const QColor lightColor = theme->property(token.toLatin1()).value<QColor>();
        // An unknown property name gives an invalid colour, which would otherwise print as 000000
        // and look like a wrong value. The message names the token instead.
        QVERIFY2(lightColor.isValid(), qPrintable(token));
        QCOMPARE(rgbHex(lightColor), light);
        // rgbHex() drops the alpha, so a hairline with the right white or ink but without its 0.08
        // opacity would pass the line above.
        QVERIFY(near(lightColor.alphaF(), opacity));

        theme->setAppearance(QStringLiteral("dark"));
        const QColor darkColor = theme->property(token.toLatin1()).value<QColor>();
        QCOMPARE(rgbHex(darkColor), dark);
        QVERIFY(near(darkColor.alphaF(), opacity));
    }

    // The text styles as QML reads them: every pixel size in the screens comes from one of these.
    void textStylePixelSizes_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("pixels");

        const auto row = [](const char *style, int pixels) { QTest::newRow(style) << QString::fromLatin1(style) << pixels; };
        row("fontHero", 28);
        row("fontFigure", 26);
        row("fontIntroTitle", 24);
        row("fontTitle1", 22);
        row("fontPageTitle", 20);
        row("fontTitle2", 18);
        row("fontTitle3", 15);
        row("fontBodyLarge", 14);
        row("fontBody", 13);
        row("fontHeadline", 13);
        row("fontCallout", 12);
        row("fontSubheadline", 11);
        row("fontCaption", 10);
    }
    // Reads the shared theme without changing it, so no ThemeScope is needed.
    void textStylePixelSizes()
    {
        QFETCH(QString, style);
        QFETCH(int, pixels);
        const QVariant value = Theme::instance()->property(style.toLatin1().constData());
        // A missing property would turn into 0 in toInt(). Checking validity first separates an
        // unknown style from a wrong size.
        QVERIFY2(value.isValid(), qPrintable(style));
        QCOMPARE(value.toInt(), pixels);
    }

    void goldIsTheSameInBothAppearances()
    {
        ThemeScope scope;
        Theme *theme = Theme::instance();
        theme->setAppearance(QStringLiteral("light"));
        const QColor light = theme->appGold();
        theme->setAppearance(QStringLiteral("dark"));
        QCOMPARE(theme->appGold(), light);
        // The gold is defined by fractions, not by 8-bit values: E9 is 233/255, or 0.9137, which
        // is too far from 0.914 to pass near().
        QVERIFY(near(light.redF(), 0.914));
        QVERIFY(near(light.greenF(), 0.635));
        QVERIFY(near(light.blueF(), 0.231));
        // Truncation shows here: 0.635 * 255 is 161.9 and gives A1, and 0.231 * 255 is 58.9 and
        // gives 3A. Rounding would give A2 and 3B.
        QCOMPARE(hexString(light).value(), QStringLiteral("E9A13A"));
    }

    void primaryButtonGradientRunsTopToBottom()
    {
        ThemeScope scope;
        Theme *theme = Theme::instance();
        theme->setAppearance(QStringLiteral("dark"));
        QCOMPARE(rgbHex(theme->primaryButtonTop()), QStringLiteral("8B8CF8"));
        QCOMPARE(rgbHex(theme->primaryButtonBottom()), QStringLiteral("6F71E6"));
        // The first entry of the list is the top of the button. The parentheses around the list
        // keep its comma from splitting the macro arguments.
        QCOMPARE(theme->primaryButtonGradient(), (QList<QColor>{theme->primaryButtonTop(), theme->primaryButtonBottom()}));
        theme->setAppearance(QStringLiteral("light"));
        // Asked for again after the switch, since the list follows the current appearance and the
        // one compared above held the dark colours.
        QCOMPARE(rgbHex(theme->primaryButtonGradient().first()), QStringLiteral("6C6CE0"));
        QCOMPARE(rgbHex(theme->primaryButtonGradient().last()), QStringLiteral("5B5BD6"));
    }

    // Just the exact texts "light" and "dark" pin the appearance. Other text follows the desktop,
    // and the match is case sensitive: "Dark" on a light desktop stays light.
    void appearanceDecidesDark_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light on a dark desktop") << "light" << true << false;
        QTest::newRow("dark on a light desktop") << "dark" << false << true;
        QTest::newRow("system follows light") << "system" << false << false;
        QTest::newRow("system follows dark") << "system" << true << true;
        QTest::newRow("empty follows the desktop") << "" << true << true;
        QTest::newRow("unknown text follows the desktop") << "Dark" << false << false;
        QTest::newRow("unknown text follows a dark desktop") << "midnight" << true << true;
    }

    // The rule is tested first as a static function without state, then through the shared object,
    // which has to combine its two stored values in the same way.
    void appearanceDecidesDark()
    {
        QFETCH(QString, appearance);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        QCOMPARE(Theme::effectiveDark(appearance, systemDark), dark);

        ThemeScope scope;
        Theme::instance()->setSystemDark(systemDark);
        Theme::instance()->setAppearance(appearance);
        QCOMPARE(Theme::instance()->isDark(), dark);
    }

    void switchingNotifiesOncePerChange()
    {
        ThemeScope scope;
        Theme *theme = Theme::instance();
        // The spies are created after the ThemeScope, so signals from its reset are not counted.
        // The counts below add up over the whole test.
        QSignalSpy dark(theme, &Theme::darkChanged);
        QSignalSpy appearance(theme, &Theme::appearanceChanged);

        theme->setAppearance(QStringLiteral("dark"));
        QCOMPARE(dark.count(), 1);
        QCOMPARE(appearance.count(), 1);
        // Setting the value it already has must not notify again.
        theme->setAppearance(QStringLiteral("dark"));
        QCOMPARE(appearance.count(), 1);
        // The desktop turning dark changes nothing while the setting pins an appearance.
        theme->setSystemDark(true);
        QCOMPARE(dark.count(), 1);
        // The desktop state set while "dark" was pinned has been remembered, so going back to
        // "system" stays dark. The setting changes but the result does not, and darkChanged stays
        // at 1.
        theme->setAppearance(QStringLiteral("system"));
        QCOMPARE(dark.count(), 1);
        QVERIFY(theme->isDark());
        // Now that the setting follows the desktop, the same call that had no effect on the count
        // above flips the result and notifies a second time.
        theme->setSystemDark(false);
        QCOMPARE(dark.count(), 2);
        QVERIFY(!theme->isDark());
    }

    void hexStringTruncatesFloatChannels_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("hex");
        QTest::newRow("accent from 8-bit channels") << QColor(91, 91, 214) << "5B5BD6";
        QTest::newRow("accent from float channels") << QColor::fromRgbF(91 / 255.0f, 91 / 255.0f, 214 / 255.0f) << "5B5BD6";
        // 0.5 * 255 is 127.5, and the fraction is cut off, leaving 127 or 7F.
        QTest::newRow("half is 7F, not 80") << QColor::fromRgbF(0.5f, 0.5f, 0.5f) << "7F7F7F";
        QTest::newRow("black") << QColor(Qt::black) << "000000";
        QTest::newRow("white") << QColor(Qt::white) << "FFFFFF";
        QTest::newRow("upper case") << QColor(0xab, 0xcd, 0xef) << "ABCDEF";
        QTest::newRow("opacity is ignored") << QColor(0x12, 0x34, 0x56, 0x10) << "123456";
        // A colour stored as hue, saturation and value has to be converted to RGB before its
        // channels are read. Hue 0 at full strength is pure red.
        QTest::newRow("from HSV") << QColor::fromHsv(0, 255, 255) << "FF0000";
    }

    void hexStringTruncatesFloatChannels()
    {
        QFETCH(QColor, color);
        QFETCH(QString, hex);
        // An empty result becomes the text "none", so the row fails with a readable comparison
        // instead of an exception from value().
        QCOMPARE(hexString(color).value_or(QStringLiteral("none")), hex);
    }

    // Truncating could lose a step if v / 255 * 255 came out slightly below v. Green runs down
    // while red and blue run up, so each channel meets all 256 values.
    void hexStringKeepsEveryEightBitValue()
    {
        for (int v = 0; v < 256; ++v) {
            const QString expected = QString::asprintf("%02X%02X%02X", v, 255 - v, v);
            QCOMPARE(hexString(QColor(v, 255 - v, v)).value(), expected);
        }
    }

    void hexStringGivesNothingOutsideSRGB()
    {
        QVERIFY(!hexString(QColor()).has_value());
        // With a channel outside 0 to 1, fromRgbF() keeps the value in an extended format instead
        // of clamping it. One such channel is enough to refuse the whole colour.
        QVERIFY(!hexString(QColor::fromRgbF(1.2f, 0.5f, 0.5f)).has_value());
        QVERIFY(!hexString(QColor::fromRgbF(-0.1f, 0.5f, 0.5f)).has_value());
        // QML sees a variant holding nullptr as null, whereas an empty QVariant would reach it as
        // undefined. The comparison tells the two apart.
        QCOMPARE(Theme::instance()->hexString(QColor()), QVariant::fromValue(nullptr));
        QCOMPARE(Theme::instance()->hexString(QColor(91, 91, 214)).toString(), QStringLiteral("5B5BD6"));
    }

    // The channels are picked to lose much of a step: 0.3137 * 255 is 79.99 and is cut to 79,
    // almost a full 1/255 lower. The small extra in the limits absorbs float error.
    void hexRoundTripStaysWithinOneStep()
    {
        const QColor picked = QColor::fromRgbF(0.3137f, 0.7001f, 0.9999f);
        const std::optional<ProjectColor> back = ProjectColor::fromHex(hexString(picked).value());
        QVERIFY(back.has_value());
        QVERIFY(qAbs(back->bottom.redF() - picked.redF()) <= 1.0f / 255 + 1e-6f);
        QVERIFY(qAbs(back->bottom.greenF() - picked.greenF()) <= 1.0f / 255 + 1e-6f);
        QVERIFY(qAbs(back->bottom.blueF() - picked.blueF()) <= 1.0f / 255 + 1e-6f);
    }

    // The base column serves both fill and stroke, which differ just in opacity. The kind travels
    // as an int and is cast back in badgeTones().
    void badgeTones_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("base");
        QTest::addColumn<double>("fill");
        QTest::addColumn<double>("stroke");
        using K = BadgeTone::Kind;
        QTest::newRow("green light") << int(K::Green) << false << "127A58" << "16A36F" << 0.10 << 0.25;
        QTest::newRow("green dark") << int(K::Green) << true << "45C08F" << "34B37E" << 0.10 << 0.25;
        // Orange and amber keep one base colour in both appearances, and just their text changes.
        // The other kinds change their base too.
        QTest::newRow("orange light") << int(K::Orange) << false << "B4531F" << "EA6E32" << 0.10 << 0.25;
        QTest::newRow("orange dark") << int(K::Orange) << true << "F08A5A" << "EA6E32" << 0.10 << 0.25;
        QTest::newRow("amber light") << int(K::Amber) << false << "9A6212" << "D99222" << 0.12 << 0.25;
        QTest::newRow("amber dark") << int(K::Amber) << true << "F2B544" << "D99222" << 0.12 << 0.25;
        QTest::newRow("accent light") << int(K::Accent) << false << "4A4CC4" << "5B5BD6" << 0.10 << 0.25;
        QTest::newRow("accent dark") << int(K::Accent) << true << "9D9EF9" << "8B8CF8" << 0.10 << 0.25;
        QTest::newRow("neutral light") << int(K::Neutral) << false << "5D5D68" << "14141E" << 0.05 << 0.10;
        QTest::newRow("neutral dark") << int(K::Neutral) << true << "A3A3AE" << "FFFFFF" << 0.05 << 0.10;
    }

    void badgeTones()
    {
        QFETCH(int, kind);
        QFETCH(bool, dark);
        QFETCH(QString, text);
        QFETCH(QString, base);
        QFETCH(double, fill);
        QFETCH(double, stroke);
        const BadgeTone tone = BadgeTone::of(BadgeTone::Kind(kind), dark);
        QCOMPARE(rgbHex(tone.text), text);
        QVERIFY(near(tone.text.alphaF(), 1.0));
        QCOMPARE(rgbHex(tone.fill), base);
        QVERIFY(near(tone.fill.alphaF(), fill));
        QCOMPARE(rgbHex(tone.stroke), base);
        QVERIFY(near(tone.stroke.alphaF(), stroke));

        // The same tone through the theme, by property and by name.
        ThemeScope scope;
        // BadgeTone::of() takes the appearance as an argument, but tones() uses the theme's own,
        // so the theme must be switched to match the row first.
        Theme::instance()->setAppearance(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QString name = BadgeTone::name(BadgeTone::Kind(kind));
        QCOMPARE(Theme::instance()->tones().value(name).value<BadgeTone>(), tone);
    }

    // Covers how forgiving the parser is: it reads a hexadecimal number, not a fixed six-digit
    // form. An empty bottom column marks text that must be refused.
    void projectColorFromHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bottom"); // empty: no gradient
        QTest::newRow("six digits") << "5B5BD6" << "5B5BD6";
        QTest::newRow("lower case") << "5b5bd6" << "5B5BD6";
        QTest::newRow("higher bits ignored") << "FF5B5BD6" << "5B5BD6";
        // Short text is not padded on the right or doubled: FF is the number 255, which lands in
        // the blue channel.
        QTest::newRow("short value") << "FF" << "0000FF";
        QTest::newRow("leading plus") << "+5B5BD6" << "5B5BD6";
        // A minus sign is accepted when the number is zero, while -5B below is refused.
        QTest::newRow("minus zero") << "-0" << "000000";
        QTest::newRow("leading zeros beyond eight digits") << "0005B5BD6" << "5B5BD6";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("number sign") << "#5B5BD6" << "";
        QTest::newRow("letter beyond F") << "5B5BDG" << "";
        // The value decides, not the length: this needs more than 32 bits, while the nine digits
        // with leading zeros above still fit.
        QTest::newRow("nine digits over 32 bits") << "1FF5B5BD6" << "";
        QTest::newRow("minus non-zero") << "-5B" << "";
        QTest::newRow("sign alone") << "+" << "";
        QTest::newRow("surrounding space") << " 5B5BD6" << "";
        QTest::newRow("hex prefix") << "0x5B5BD6" << "";
    }

    void projectColorFromHex()
    {
        QFETCH(QString, text);
        QFETCH(QString, bottom);
        const std::optional<ProjectColor> color = ProjectColor::fromHex(text);
        if (bottom.isEmpty()) {
            QVERIFY(!color.has_value());
            QVERIFY(Theme::instance()->projectColorFromHex(text).isNull());
            return;
        }
        QVERIFY(color.has_value());
        QCOMPARE(rgbHex(color->bottom), bottom);
        QCOMPARE(Theme::instance()->projectColorFromHex(text).value<ProjectColor>(), *color);
    }

    // Each top channel moves 40% of the way from the bottom colour to 1. For red, 91 + 164 * 0.4
    // is 156.6 of 255, about 0.614, which falls between two 8-bit steps, so the top must stay in
    // float precision.
    void customColourTopIsFortyPercentTowardWhite()
    {
        const ProjectColor color = ProjectColor::fromHex(u"5B5BD6").value();
        QVERIFY(near(color.top.redF(), 91 / 255.0 + (1 - 91 / 255.0) * 0.4));
        QVERIFY(near(color.top.greenF(), 91 / 255.0 + (1 - 91 / 255.0) * 0.4));
        QVERIFY(near(color.top.blueF(), 214 / 255.0 + (1 - 214 / 255.0) * 0.4));
        QCOMPARE(color.top.alphaF(), 1.0f);
        QCOMPARE(color.bottom.alphaF(), 1.0f);
    }

    void paletteIndexWraps_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<int>("entry");
        QTest::newRow("0") << qint64(0) << 0;
        QTest::newRow("11") << qint64(11) << 11;
        QTest::newRow("12") << qint64(12) << 0;
        QTest::newRow("13") << qint64(13) << 1;
        QTest::newRow("25") << qint64(25) << 1;
        QTest::newRow("-1") << qint64(-1) << 11;
        QTest::newRow("-12") << qint64(-12) << 0;
        // The C++ remainder keeps the sign, so -13 % 12 is -1. Adding 12 and taking the remainder
        // again gives 11.
        QTest::newRow("-13") << qint64(-13) << 11;
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << int(std::numeric_limits<qint64>::max() % 12);
        // The lowest value has no positive counterpart, so wrapping must not negate it. Its
        // remainder is -8, which becomes entry 4.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min()
                                       << int((std::numeric_limits<qint64>::min() % 12 + 12) % 12);
    }

    void paletteIndexWraps()
    {
        QFETCH(qint64, index);
        QFETCH(int, entry);
        QCOMPARE(ProjectColor::paletteIndex(index), entry);
        QCOMPARE(ProjectColor::of(ProjectColor::Source{index, std::nullopt}, false), ProjectColor::palette(false)[entry]);
    }

    void paletteValues()
    {
        const QList<ProjectColor> light = ProjectColor::palette(false);
        const QList<ProjectColor> dark = ProjectColor::palette(true);
        // Checked before the indexing below, because a failure here ends the test before entry 11
        // is read.
        QCOMPARE(light.size(), 12);
        QCOMPARE(rgbHex(light[0].top), QStringLiteral("A9ABFF"));
        QCOMPARE(rgbHex(light[0].bottom), QStringLiteral("6F71E6"));
        QCOMPARE(rgbHex(light[4].top), QStringLiteral("FFB3C1"));
        QCOMPARE(rgbHex(light[9].bottom), QStringLiteral("D45A9A"));
        QCOMPARE(rgbHex(light[11].top), QStringLiteral("4A4A58"));
        QCOMPARE(rgbHex(light[11].bottom), QStringLiteral("16161C"));
        QCOMPARE(rgbHex(dark[11].top), QStringLiteral("6A6A78"));
        QCOMPARE(rgbHex(dark[11].bottom), QStringLiteral("3A3A44"));
        // Entry 11 is the only one that changes with the appearance.
        for (int i = 0; i < 11; ++i)
            QCOMPARE(light[i], dark[i]);
        QVERIFY(light[11] != dark[11]);
    }

    void projectColorOf()
    {
        // Having no source at all gives the neutral pair, which is different from a source with an
        // index and no custom colour.
        const ProjectColor neutralLight = ProjectColor::of(std::nullopt, false);
        QCOMPARE(rgbHex(neutralLight.top), QStringLiteral("B9BCC9"));
        QCOMPARE(rgbHex(neutralLight.bottom), QStringLiteral("717586"));
        const ProjectColor neutralDark = ProjectColor::of(std::nullopt, true);
        QCOMPARE(rgbHex(neutralDark.top), QStringLiteral("8A8D9A"));
        QCOMPARE(rgbHex(neutralDark.bottom), QStringLiteral("5A5D6A"));

        // A custom colour that parses wins over the index, so entry 3 is not used here.
        const ProjectColor custom = ProjectColor::of(ProjectColor::Source{3, QStringLiteral("112233")}, false);
        QCOMPARE(rgbHex(custom.bottom), QStringLiteral("112233"));
        // A custom colour that does not parse falls back to the palette entry.
        QCOMPARE(ProjectColor::of(ProjectColor::Source{3, QStringLiteral("11223Z")}, false), ProjectColor::palette(false)[3]);
        QCOMPARE(ProjectColor::of(ProjectColor::Source{13, QString()}, false), ProjectColor::palette(false)[1]);
        QCOMPARE(ProjectColor::of(ProjectColor::Source{-1, std::nullopt}, true), ProjectColor::palette(true)[11]);
    }

    // These calls take the appearance as an argument, so the test leaves the shared theme's own
    // setting alone.
    void projectColorThroughTheTheme()
    {
        Theme *theme = Theme::instance();
        QCOMPARE(theme->projectColorFor(13, QVariant(), false), ProjectColor::palette(false)[1]);
        // QML can pass either undefined or null for a missing colour. Both must mean "no custom
        // colour" and lead to the palette, where 13 wraps to entry 1.
        QCOMPARE(theme->projectColorFor(13, QVariant::fromValue(nullptr), false), ProjectColor::palette(false)[1]);
        QCOMPARE(rgbHex(theme->projectColorFor(0, QStringLiteral("ABCDEF"), true).bottom), QStringLiteral("ABCDEF"));
        QCOMPARE(theme->projectColorOf(nullptr, true), ProjectColor::neutral(true));

        // A plain QObject with dynamic properties is enough, since the theme finds colorIndex and
        // colorHex by name and needs no particular class.
        QObject project;
        project.setProperty("colorIndex", -1);
        project.setProperty("colorHex", QStringLiteral("#123456"));
        // The number sign makes the custom colour unreadable, so the index decides, and -1 wraps
        // to entry 11. Without the sign, the same digits are used below.
        QCOMPARE(theme->projectColorOf(&project, false), ProjectColor::palette(false)[11]);
        project.setProperty("colorHex", QStringLiteral("123456"));
        QCOMPARE(rgbHex(theme->projectColorOf(&project, false).bottom), QStringLiteral("123456"));
    }
};

// Starts a QCoreApplication without a GUI, so the test runs without a display. QColor is a plain
// value type and works there.
QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
