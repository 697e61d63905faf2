/*
 * Checks how the choice between light and dark is made from the desktop portal's color-scheme
 * setting and the application palette. Two tables cover the parsing of the portal's value and the
 * rule that combines it with the palette. The live tests create a SystemAppearance against a fake
 * portal on the session bus, or against none, and watch its signal. Bus replies arrive through the
 * event loop, so they wait for results instead of reading them at once. The palette is shared by
 * the whole application, so each live test sets it first and ends with a light one.
 */
#include <QtTest>

#include "PrivateSessionBus.h"
#include "SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QGuiApplication>

namespace {

// The part of the desktop portal's Settings interface the appearance reads.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Starts as 1, prefer dark, in the unsigned type the portal uses, so the first read has a
    // visible effect against a light palette.
    QVariant colorScheme = QVariant::fromValue(uint(1));
    int reads = 0;
    QString lastRead;

    // Stores the value before emitting, so that a Read() made in answer to the signal already gets
    // the new one.
    void change(const QVariant &value)
    {
        colorScheme = value;
        emit SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                            QDBusVariant(value));
    }

public slots:
    // Exported on the bus as a method under this exact name, so renaming it or changing its
    // parameters would break the call. The counter and the last key show how the appearance asked.
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        ++reads;
        lastRead = nameSpace + u'/' + key;
        // Read() answers with the setting's variant inside another variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }

signals:
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);
};

// Keeps the rest of the current palette and replaces only the window colour, on which the tests
// let the decision depend.
QPalette paletteWithWindow(const QColor &window)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, window);
    return palette;
}

} // namespace

class TestSystemAppearance : public QObject
{
    Q_OBJECT

private slots:
    void parseColorScheme_data()
    {
        QTest::addColumn<QVariant>("value");
        // The optional result is flattened to an int for the table; -1 works as "none" because the
        // schemes used here are 0, 1 and 2.
        QTest::addColumn<int>("scheme"); // -1: none
        using S = SystemAppearance::ColorScheme;
        QTest::newRow("no preference") << QVariant::fromValue(uint(0)) << int(S::NoPreference);
        QTest::newRow("prefer dark") << QVariant::fromValue(uint(1)) << int(S::PreferDark);
        QTest::newRow("prefer light") << QVariant::fromValue(uint(2)) << int(S::PreferLight);
        QTest::newRow("nested once") << QVariant::fromValue(QDBusVariant(uint(1))) << int(S::PreferDark);
        // Wrappers are taken off until the number is reached, since a reply from Read() carries
        // one more of them than the signal does.
        QTest::newRow("nested twice") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(uint(2)))))
                                      << int(S::PreferLight);
        QTest::newRow("signed number") << QVariant(1) << int(S::PreferDark);
        QTest::newRow("unknown number") << QVariant::fromValue(uint(7)) << -1;
        // Only numbers count: the text "1" is refused although it could be converted.
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << -1;
        QTest::newRow("nothing") << QVariant() << -1;
    }

    void parseColorScheme()
    {
        QFETCH(QVariant, value);
        QFETCH(int, scheme);
        const std::optional<SystemAppearance::ColorScheme> parsed = SystemAppearance::parseColorScheme(value);
        QCOMPARE(parsed ? int(*parsed) : -1, scheme);
    }

    void resolveDark_data()
    {
        QTest::addColumn<int>("scheme"); // -1: none
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        using S = SystemAppearance::ColorScheme;
        // A stated preference wins over the palette in either direction. Only without one, or
        // without a portal, does the window colour decide.
        QTest::newRow("portal dark beats a light palette") << int(S::PreferDark) << QColor(Qt::white) << true;
        QTest::newRow("portal light beats a dark palette") << int(S::PreferLight) << QColor(30, 30, 30) << false;
        QTest::newRow("no preference: dark palette") << int(S::NoPreference) << QColor(30, 30, 30) << true;
        QTest::newRow("no preference: light palette") << int(S::NoPreference) << QColor(236, 236, 236) << false;
        QTest::newRow("no portal: dark palette") << -1 << QColor(50, 50, 50) << true;
        QTest::newRow("no portal: light palette") << -1 << QColor(240, 240, 240) << false;
    }

    void resolveDark()
    {
        QFETCH(int, scheme);
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        // Turns -1 back into an empty optional and other numbers into the scheme itself, so 1
        // becomes PreferDark.
        const std::optional<SystemAppearance::ColorScheme> value =
            scheme < 0 ? std::nullopt : std::optional(SystemAppearance::ColorScheme(scheme));
        QCOMPARE(SystemAppearance::resolveDark(value, paletteWithWindow(window)), dark);
    }

    void followsThePortal()
    {
        // A connection of its own, under a separate name, makes the fake portal another peer on
        // the bus than the sessionBus() the appearance uses.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        if (!bus.isConnected())
            QSKIP("no session bus");
        const QString service = QStringLiteral("org.quillomere.test.Portal");
        FakePortal portal;
        // Name and object have to be on the bus before the appearance is created, because it reads
        // the setting when it starts.
        QVERIFY(bus.registerService(service));
        QVERIFY(bus.registerObject(QString::fromLatin1(SystemAppearance::portalPath), &portal,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));

        // The palette is light, so turning dark can only come from the portal.
        QGuiApplication::setPalette(paletteWithWindow(QColor(240, 240, 240)));
        SystemAppearance appearance(QDBusConnection::sessionBus(), service);
        QSignalSpy changed(&appearance, &SystemAppearance::darkChanged);
        // Waits for the reply while events are processed. That one change is signalled shows the
        // appearance started light, from the palette, and then switched.
        QTRY_VERIFY(appearance.isDark());
        QCOMPARE(appearance.portalScheme(), std::optional(SystemAppearance::ColorScheme::PreferDark));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(portal.reads, 1);
        QCOMPARE(portal.lastRead, QStringLiteral("org.freedesktop.appearance/color-scheme"));

        portal.change(QVariant::fromValue(uint(2)));
        QTRY_VERIFY(!appearance.isDark());
        QCOMPARE(changed.count(), 2);

        // Other settings do not disturb it.
        emit portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                                   QDBusVariant(uint(1)));
        emit portal.SettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"),
                                   QDBusVariant(uint(1)));
        // A retrying check would pass at once here, since the appearance is already light. The
        // fixed wait gives both signals time to arrive; each carries 1, which would turn it dark
        // if it were taken for the color scheme.
        QTest::qWait(100);
        QVERIFY(!appearance.isDark());

        // With no preference stated, the palette decides, and a palette change is followed.
        portal.change(QVariant::fromValue(uint(0)));
        // Waits on the scheme and not on isDark(), which is false both before and after this
        // change and would not show that the signal had arrived.
        QTRY_COMPARE(appearance.portalScheme(), std::optional(SystemAppearance::ColorScheme::NoPreference));
        QVERIFY(!appearance.isDark());
        QGuiApplication::setPalette(paletteWithWindow(QColor(30, 30, 34)));
        QTRY_VERIFY(appearance.isDark());

        bus.unregisterObject(QString::fromLatin1(SystemAppearance::portalPath));
        bus.unregisterService(service);
        QGuiApplication::setPalette(paletteWithWindow(QColor(240, 240, 240)));
    }

    void withoutAPortalThePaletteDecides()
    {
        QGuiApplication::setPalette(paletteWithWindow(QColor(25, 25, 25)));
        {
            // No one registers this name, so the request cannot bring a value and the dark palette
            // must stand, both at once and after the wait.
            SystemAppearance appearance(QDBusConnection::sessionBus(), QStringLiteral("org.quillomere.test.NoPortal"));
            QVERIFY(appearance.isDark());
            QTest::qWait(200);
            QVERIFY(appearance.isDark());
            QVERIFY(!appearance.portalScheme().has_value());
            // Created after the wait, so it counts only what the palette change below causes.
            QSignalSpy changed(&appearance, &SystemAppearance::darkChanged);
            QGuiApplication::setPalette(paletteWithWindow(QColor(250, 250, 250)));
            QTRY_VERIFY(!appearance.isDark());
            QCOMPARE(changed.count(), 1);
        }
        // Not connected to any bus at all.
        QGuiApplication::setPalette(paletteWithWindow(QColor(20, 20, 20)));
        // A QDBusConnection made from a name that was never connected is a disconnected one; the
        // appearance must still start from the palette.
        SystemAppearance offline(QDBusConnection(QStringLiteral("not-connected")), QStringLiteral("x.y"));
        QVERIFY(offline.isDark());
        QGuiApplication::setPalette(paletteWithWindow(QColor(240, 240, 240)));
    }
};

int main(int argc, char **argv)
{
    // The template arguments name the application and the test class: palettes need a
    // QGuiApplication, and sessionBus() should lead to the private bus, not to the desktop's own
    // portal.
    return runOnPrivateBus<QGuiApplication, TestSystemAppearance>(argc, argv);
}
#include "tst_systemappearance.moc"
