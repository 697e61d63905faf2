/*
 * Covers what GlobalHotKey can do without an X server: reporting that it is unavailable, and the
 * mask arithmetic behind grabbing and matching a key combination.
 */
#include <QtTest>

#include "GlobalHotKey.h"

// Without an X11 connection (offscreen here, Wayland on many desktops) the hot key
// must say so and stay out of the way. The grab itself is tested under Xvfb.
class TestGlobalHotKey : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unavailableWithoutX11()
    {
        // Checked first because the expected reason below names the platform.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        auto hotKey = std::make_unique<GlobalHotKey>();
        QSignalSpy activated(hotKey.get(), &GlobalHotKey::activated);
        QVERIFY(!hotKey->isAvailable());
        QVERIFY(!hotKey->isRegistered());
        QCOMPARE(hotKey->unavailableReason(),
                 QStringLiteral("Global shortcuts work only in an X11 session; this session uses offscreen."));
        QCOMPARE(hotKey->property("available").toBool(), false);
        QCoreApplication::processEvents();
        hotKey.reset();
        QCOMPARE(activated.size(), 0);
    }

    void grabsEveryLockState()
    {
        const quint16 ctrlAlt = 0x4 | 0x8;
        // X11 grabs match the exact modifier state, so each lock state needs its own. CapsLock
        // adds 0x02 and NumLock 0x10: 0x0c becomes 0x0e, 0x1c and, with both, 0x1e.
        QCOMPARE(GlobalHotKey::lockVariants(ctrlAlt), (QList<quint16>{0x0c, 0x0e, 0x1c, 0x1e}));
    }

    void matchesModifiers_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("matches");
        QTest::newRow("Ctrl+Alt") << 0x0c << true;
        QTest::newRow("Ctrl+Alt, CapsLock on") << 0x0e << true;
        QTest::newRow("Ctrl+Alt, NumLock on") << 0x1c << true;
        QTest::newRow("Ctrl+Alt, both locks on") << 0x1e << true;
        // 0x100 is a mouse button bit, above the eight modifier bits, and is ignored. Shift and
        // Super are real modifiers, so an extra one of those spoils the match.
        QTest::newRow("Ctrl+Alt, mouse button held") << (0x0c | 0x100) << true;
        QTest::newRow("Ctrl only") << 0x04 << false;
        QTest::newRow("Alt only") << 0x08 << false;
        QTest::newRow("Ctrl+Alt+Shift") << 0x0d << false;
        QTest::newRow("Ctrl+Alt+Super") << (0x0c | 0x40) << false;
        QTest::newRow("none") << 0 << false;
    }
    void matchesModifiers()
    {
        QFETCH(int, state);
        QFETCH(bool, matches);
        QCOMPARE(GlobalHotKey::matchesModifiers(quint16(state), 0x0c), matches);
    }
};

// A GUI application is needed here, as platformName() comes from it.
QTEST_MAIN(TestGlobalHotKey)
#include "tst_globalhotkey.moc"
