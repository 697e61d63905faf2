/*
 * Pins down the icon keys and the way from a key to a tinted picture. A key has an enum value, a
 * raw text and an image name starting with hi-; the provider renders that name at a size in one
 * colour, and Kit packs the name and the tint into the image address that QML loads. Symbols go
 * the same way under the prefix sym-, without an enum value here. The checks over whole sets of
 * images also count the drawn pixels, since an empty picture would pass a check of colours alone.
 */
#include <QtTest>

#include "EventKind.h"
#include "HIcon.h"
#include "IconImageProvider.h"
#include "Kit.h"

#include <QQmlEngine>

namespace {

// The desktop symbols the interface names, drawn by the kit.
QStringList symbols()
{
    // Each name gets the prefix sym- in the image test below, so a name added here without a
    // picture makes that test fail.
    return {"magnifyingglass", "xmark.circle.fill", "checkmark", "plus", "chevron.down", "ellipsis", "line.3.horizontal.decrease", "line.3.horizontal.decrease.circle.fill", "safari", "menubar.rectangle", "doc.on.doc", "checkmark.circle", "checkmark.circle.fill", "checkmark.seal", "bolt", "bell.badge", "xmark", "tray", "trash", "timer", "square.and.arrow.up", "square.and.arrow.down", "power", "paperplane", "lock", "lightbulb", "hourglass", "clock", "calendar", "binoculars", "circle.lefthalf.filled", "arrow.down.circle", "arrow.down.app", "arrow.clockwise", "eye.slash"};
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void rawValuesInDeclarationOrder()
    {
        // Compared position by position, so this list has to change together with the enum. A new
        // key also moves the count of 47 below and the first number that iconKey() rejects at the
        // end of the class.
        const QStringList expected{
            "idea",     "watch",     "portfolio", "settings",   "available", "registered", "unavailable", "error",
            "warning",  "copy",      "globe",     "star",       "tag",       "add",        "bell",        "calendar",
            "clock",    "ssl",       "dns",       "nameserver", "mail",      "spf",        "dkim",        "dmarc",
            "redirect", "refresh",   "delete",    "import",     "export",    "capture",    "money",       "registrar",
            "activity", "health",    "tick",      "sort",       "filter",    "hourglass",  "target",      "note",
            "timer",    "command",   "radar",     "cancel",     "close",     "info",       "arrowUpRight"};
        QCOMPARE(HIcons::all().size(), 47);
        QStringList raw;
        for (HIcon icon : HIcons::all())
            raw.append(HIcons::rawValue(icon));
        QCOMPARE(raw, expected);
        QCOMPARE(HIcons::rawValue(HIcon::arrowUpRight), QStringLiteral("arrowUpRight"));
        QCOMPARE(HIcons::imageName(HIcon::arrowUpRight), QStringLiteral("hi-arrowUpRight"));
        QCOMPARE(HIcons::imageName(HIcon::idea), QStringLiteral("hi-idea"));
    }

    void roundTripOfEveryKey()
    {
        for (HIcon icon : HIcons::all())
            QCOMPARE(HIcons::fromRawValue(HIcons::rawValue(icon)), std::optional<HIcon>(icon));
    }

    void rawValueLookupIsExact_data()
    {
        // The lookup neither folds case nor trims, and it takes the bare key, not the image name
        // with its prefix.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("dmarc") << "dmarc" << true;
        QTest::newRow("DMARC") << "DMARC" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("trailing space") << "idea " << false;
        QTest::newRow("arrowupright") << "arrowupright" << false;
        QTest::newRow("image name") << "hi-idea" << false;
    }

    void rawValueLookupIsExact()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QCOMPARE(HIcons::fromRawValue(text).has_value(), found);
    }

    void eventKindIcons_data()
    {
        // Kinds and icons are separate vocabularies: available, dropped and ideaAvailable share
        // one icon, so a kind cannot be read back from its icon.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("icon");
        QTest::newRow("available") << "available" << "available";
        QTest::newRow("approaching") << "approaching" << "hourglass";
        QTest::newRow("dropDay") << "dropDay" << "target";
        QTest::newRow("stageChange") << "stageChange" << "timer";
        QTest::newRow("dropped") << "dropped" << "available";
        QTest::newRow("dns") << "dns" << "dns";
        QTest::newRow("expiring") << "expiring" << "calendar";
        QTest::newRow("renewal") << "renewal" << "money";
        QTest::newRow("ssl") << "ssl" << "ssl";
        QTest::newRow("attention") << "attention" << "warning";
        QTest::newRow("ideaAvailable") << "ideaAvailable" << "available";
        QTest::newRow("info") << "info" << "activity";
    }

    void eventKindIcons()
    {
        QFETCH(QString, kind);
        QFETCH(QString, icon);
        const std::optional<EventKind> eventKind = eventKindFromText(kind);
        // QVERIFY leaves the function on failure, so the optional is not dereferenced while empty.
        QVERIFY(eventKind.has_value());
        // The leading :: is needed because the fetched string `icon` hides the function of that
        // name.
        QCOMPARE(HIcons::rawValue(::icon(*eventKind)), icon);
    }

    void everyKeyAndSymbolHasAnImage()
    {
        for (HIcon icon : HIcons::all())
            QVERIFY2(IconImageProvider::hasImage(HIcons::imageName(icon)), qPrintable(HIcons::imageName(icon)));
        for (const QString &symbol : symbols()) {
            const QString name = QStringLiteral("sym-") + symbol;
            QVERIFY2(IconImageProvider::hasImage(name), qPrintable(name));
            // Each one draws something in the colour asked for.
            const QImage image = IconImageProvider::render(name, QSize(48, 48), QColor(0, 0, 255));
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() > 0) {
                        ++drawn;
                        // The tint is pure blue, so any red in a visible pixel would come from the
                        // picture's own colours.
                        QCOMPARE(pixel.red(), 0);
                    }
                }
            }
            // 48 of the 48 * 48 = 2304 pixels is about 2 percent, which rules out a picture that
            // is blank or nearly so.
            QVERIFY2(drawn > 48, qPrintable(name));
        }
        QVERIFY(IconImageProvider::hasImage(QStringLiteral("app-icon")));
    }

    void imagesAreTintedWithTheRequestedColour()
    {
        // Channels of 0 and 255 come through premultiplied alpha unchanged, so the comparisons
        // below can be exact even on half-transparent edge pixels.
        const QColor red(255, 0, 0);
        for (HIcon icon : HIcons::all()) {
            const QImage image = IconImageProvider::render(HIcons::imageName(icon), QSize(48, 48), red);
            QCOMPARE(image.size(), QSize(48, 48));
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() == 0)
                        continue;
                    ++drawn;
                    // Only the shape is kept; every drawn pixel is the tint.
                    QCOMPARE(pixel.red(), 255);
                    QCOMPARE(pixel.green(), 0);
                    QCOMPARE(pixel.blue(), 0);
                }
            }
            QVERIFY2(drawn > 48, qPrintable(HIcons::rawValue(icon)));
        }
    }

    void tintKeepsTheColourOpacity()
    {
        const QImage image = IconImageProvider::render(QStringLiteral("test-wide"), QSize(30, 30), QColor(0, 0, 255, 128));
        // Fitted into 30 by 30, the 3:1 picture covers rows 10 to 19, so the centre lies well
        // inside it and its alpha comes from the tint alone. One step either way allows for
        // rounding.
        const QColor centre = image.pixelColor(15, 15);
        QCOMPARE(centre.blue(), 255);
        QVERIFY(qAbs(centre.alpha() - 128) <= 1);
    }

    void wideImageIsFittedAndCentred()
    {
        // A 3:1 picture in a 14 square: 14 wide, about 4.7 high, centred.
        const QImage image = IconImageProvider::render(QStringLiteral("test-wide"), QSize(14, 14), QColor(Qt::black));
        QCOMPARE(image.size(), QSize(14, 14));
        // 14 / 3 is about 4.67, which leaves 4.67 above and below: the picture spans roughly 4.67
        // to 9.33. Row 7 is inside, rows 2 and 11 are outside, and columns 0 and 13 prove the full
        // width.
        QVERIFY(image.pixelColor(7, 7).alpha() > 250);
        QVERIFY(image.pixelColor(0, 7).alpha() > 250);
        QVERIFY(image.pixelColor(13, 7).alpha() > 250);
        QCOMPARE(image.pixelColor(7, 2).alpha(), 0);
        QCOMPARE(image.pixelColor(7, 11).alpha(), 0);
    }

    void missingImageIsAnEmptySquare_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "hi-nothing";
        // The path ends in the name of an image that exists, yet as a whole it names none.
        QTest::newRow("path") << "../icons/hi-idea";
        QTest::newRow("empty") << "";
    }

    void missingImageIsAnEmptySquare()
    {
        QFETCH(QString, name);
        IconImageProvider provider;
        QSize size;
        const QImage image = provider.requestImage(name + QStringLiteral("?tint=FFFF0000"), &size, QSize(14, 14));
        QCOMPARE(size, QSize(14, 14));
        QCOMPARE(image.size(), QSize(14, 14));
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 14; ++x)
                QCOMPARE(image.pixelColor(x, y).alpha(), 0);
        }
    }

    void providerReadsTheTintFromTheId()
    {
        IconImageProvider provider;
        QSize size;
        // The tint is written as alpha, red, green, blue in hexadecimal: opaque 0, 128, 0 becomes
        // FF 00 80 00.
        const QString id = IconImageProvider::idFor(QStringLiteral("test-wide"), QColor(0, 128, 0));
        QCOMPARE(id, QStringLiteral("test-wide?tint=FF008000"));
        const QImage image = provider.requestImage(id, &size, QSize(30, 30));
        QCOMPARE(image.pixelColor(15, 15), QColor(0, 128, 0));
        // No size asked: the images' own 24 square.
        QCOMPARE(provider.requestImage(QStringLiteral("hi-idea"), &size, QSize()).size(), QSize(24, 24));
    }

    void kitBuildsImageSources()
    {
        QQmlEngine engine;
        // A QQmlEngine is a QJSEngine too, so one object serves as both arguments. The image
        // provider must be registered with it once this returns.
        Kit *kit = Kit::create(&engine, &engine);
        QVERIFY(engine.imageProvider(QLatin1String(IconImageProvider::providerId)));
        QCOMPARE(kit->iconSource(QStringLiteral("dmarc"), QColor(255, 0, 0)),
                 QStringLiteral("image://kiticon/hi-dmarc?tint=FFFF0000"));
        // An unknown key gives an empty source, not the address of an empty picture.
        QCOMPARE(kit->iconSource(QStringLiteral("DMARC"), QColor(255, 0, 0)), QString());
        QCOMPARE(kit->symbolSource(QStringLiteral("checkmark"), QColor(0, 0, 0, 0)),
                 QStringLiteral("image://kiticon/sym-checkmark?tint=00000000"));
        // iconKey() takes text, an enum value or a number and answers with the raw text, or with
        // an empty string if there is no such key. With 47 keys counted from 0, 47 is the first
        // number outside.
        QCOMPARE(kit->iconKey(QStringLiteral("star")), QStringLiteral("star"));
        QCOMPARE(kit->iconKey(QStringLiteral("Star")), QString());
        QCOMPARE(kit->iconKey(QVariant::fromValue(HIcon::arrowUpRight)), QStringLiteral("arrowUpRight"));
        QCOMPARE(kit->iconKey(int(HIcon::dns)), QStringLiteral("dns"));
        QCOMPARE(kit->iconKey(47), QString());
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
