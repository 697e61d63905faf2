#include <QtTest>

#include <xcb/xcb.h>

#include "GlobalHotKey.h"

// Presses keys on a private X server with xdotool (XTEST, as a real keyboard would)
// and checks what the grab sees.
class TestGlobalHotKeyX11 : public QObject
{
    Q_OBJECT

    // A second X client, to read the lock state and to compete for the key.
    xcb_connection_t *m_other = nullptr;
    xcb_window_t m_root = 0;
    xcb_keycode_t m_keycodeD = 40;

    static bool xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    quint16 modifierState()
    {
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(m_other, xcb_query_pointer(m_other, m_root), nullptr);
        const quint16 state = reply ? reply->mask : 0;
        std::free(reply);
        return state;
    }

    static constexpr quint16 kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

    // The other client grabs Ctrl+Alt+D with these modifiers (no locks by default); true when
    // the server accepts.
    bool otherClientGrabs(quint16 modifiers = kCtrlAlt)
    {
        xcb_generic_error_t *error = xcb_request_check(
            m_other, xcb_grab_key_checked(m_other, 0, m_root, modifiers, m_keycodeD, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }

    void otherClientUngrabs(quint16 modifiers = kCtrlAlt)
    {
        xcb_ungrab_key(m_other, m_keycodeD, m_root, modifiers);
        sync(m_other);
    }

    // Requests of different clients are not ordered with each other: a round trip
    // makes sure the server has carried out everything sent before it.
    static void sync(xcb_connection_t *connection)
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    static xcb_connection_t *qtConnection()
    {
        return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    }

    // Key presses arrive in order: once the hot key after them has fired, any
    // earlier press that was going to fire has done so.
    void pressHotKeyAndWait(QSignalSpy &activated, qsizetype expected)
    {
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+d")}));
        QTRY_VERIFY(activated.size() >= expected);
        QCoreApplication::processEvents();
        QCOMPARE(activated.size(), expected);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(m_other));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_other)).data->root;
    }

    void cleanupTestCase()
    {
        if (m_other)
            xcb_disconnect(m_other);
    }

    // A failed row must not leave a lock on for the next one.
    void cleanup()
    {
        const quint16 state = modifierState();
        if (state & XCB_MOD_MASK_2)
            xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
        if (state & XCB_MOD_MASK_LOCK)
            xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    }

    void firesForCtrlAltDWhateverTheLocks_data()
    {
        QTest::addColumn<QStringList>("locks");
        QTest::addColumn<int>("lockMask");
        QTest::newRow("no lock") << QStringList{} << 0;
        QTest::newRow("NumLock") << QStringList{"Num_Lock"} << int(XCB_MOD_MASK_2);
        QTest::newRow("CapsLock") << QStringList{"Caps_Lock"} << int(XCB_MOD_MASK_LOCK);
        QTest::newRow("both") << QStringList{"Num_Lock", "Caps_Lock"} << int(XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK);
    }
    void firesForCtrlAltDWhateverTheLocks()
    {
        QFETCH(QStringList, locks);
        QFETCH(int, lockMask);
        GlobalHotKey hotKey;
        QVERIFY(hotKey.isAvailable());
        QVERIFY(hotKey.isRegistered());
        QVERIFY(hotKey.unavailableReason().isEmpty());
        QSignalSpy activated(&hotKey, &GlobalHotKey::activated);

        for (const QString &lock : locks)
            QVERIFY(xdotool({QStringLiteral("key"), lock}));
        QCOMPARE(modifierState() & (XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK), lockMask);

        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+d")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+d")}));
        pressHotKeyAndWait(activated, 1);
        pressHotKeyAndWait(activated, 2);
    }

    void destructionReleasesTheKey()
    {
        auto hotKey = std::make_unique<GlobalHotKey>();
        QVERIFY(hotKey->isRegistered());
        QVERIFY(!otherClientGrabs());
        hotKey.reset();
        sync(qtConnection());
        QVERIFY(otherClientGrabs());
        otherClientUngrabs();
    }

    // Another program holds Ctrl+Alt+D, plainly or only with a lock key: our grab is all or
    // nothing, so every variant the server did accept is given back, and the reason is plain.
    void partlyRefusedGrabIsReleased_data()
    {
        QTest::addColumn<int>("held");
        QTest::newRow("plain") << int(kCtrlAlt);
        QTest::newRow("NumLock variant only") << int(kCtrlAlt | XCB_MOD_MASK_2);
        QTest::newRow("CapsLock variant only") << int(kCtrlAlt | XCB_MOD_MASK_LOCK);
    }
    void partlyRefusedGrabIsReleased()
    {
        QFETCH(int, held);
        QVERIFY(otherClientGrabs(quint16(held)));
        GlobalHotKey refused;
        QVERIFY(refused.isAvailable());
        QVERIFY(!refused.isRegistered());
        QCOMPARE(refused.unavailableReason(), QStringLiteral("Ctrl+Alt+D is already used by another program."));
        sync(qtConnection());

        // Every other variant is free again: the other client can take each of them.
        const QList<quint16> variants = GlobalHotKey::lockVariants(kCtrlAlt);
        for (const quint16 variant : variants) {
            if (variant == held)
                continue;
            QVERIFY2(otherClientGrabs(variant), qPrintable(QString::number(variant, 16)));
        }
        for (const quint16 variant : variants)
            otherClientUngrabs(variant);

        // Nothing fires for us, whatever the lock state.
        QSignalSpy activated(&refused, &GlobalHotKey::activated);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+d")}));
        QCoreApplication::processEvents();
        QTest::qWait(100);
        QCOMPARE(activated.size(), 0);
    }

    void keyHeldElsewhereIsNotFatal()
    {
        QVERIFY(otherClientGrabs());
        {
            GlobalHotKey refused;
            QVERIFY(refused.isAvailable());
            QVERIFY(!refused.isRegistered());
        }
        sync(qtConnection());
        otherClientUngrabs();

        // Once the other client lets go, a new instance gets the key.
        GlobalHotKey hotKey;
        QVERIFY(hotKey.isRegistered());
        QSignalSpy activated(&hotKey, &GlobalHotKey::activated);
        pressHotKeyAndWait(activated, 1);
    }
};

QTEST_MAIN(TestGlobalHotKeyX11)
#include "hotkey_x11.moc"
