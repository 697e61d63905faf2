#include <QtTest>

#include "MenuBarWindow.h"
#include "PrivateSessionBus.h"
#include "ScreenHarness.h"
#include "Settings.h"
#include "TrayController.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMutex>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QThread>

// A StatusNotifierItem host as a desktop panel has one: the watcher service that tray icons
// register with. It runs on a thread of its own and a connection of its own, because Qt asks it
// whether a host is there with a blocking call from the main thread.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }
    // The bus names of the items' senders, which answer the item's methods.
    QStringList senders() const
    {
        QMutexLocker lock(&m_mutex);
        return m_senders;
    }

public slots:
    void RegisterStatusNotifierItem(const QString &service)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_items.append(service);
            m_senders.append(message().service());
        }
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_items;
    QStringList m_senders;
};

// The tray icon on a real tray protocol: a private X server, a private session bus and the fake
// watcher above. The icon registers, a click on it (the host's Activate call) opens the tray
// window, and turning the setting off takes the icon away.
class TestTraySni : public QObject
{
    Q_OBJECT

    QThread m_thread;
    FakeStatusNotifierWatcher *m_watcher = nullptr;
    QDBusConnection m_bus{QString()};
    bool m_ready = false;

private slots:
    void initTestCase()
    {
        m_thread.start();
        m_watcher = new FakeStatusNotifierWatcher;
        m_watcher->moveToThread(&m_thread);
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-watcher"));
        // Exported from its own thread: the signal relay is made as the object's child.
        QMetaObject::invokeMethod(
            m_watcher,
            [this] {
                m_ready = m_bus.isConnected()
                    && m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher,
                                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                                | QDBusConnection::ExportAllProperties)
                    && m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
            },
            Qt::BlockingQueuedConnection);
    }

    void cleanupTestCase()
    {
        QMetaObject::invokeMethod(
            m_watcher,
            [this] {
                m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
                delete m_watcher;
            },
            Qt::BlockingQueuedConnection);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-watcher"));
        m_thread.quit();
        m_thread.wait();
    }

    void iconAppearsAndOpensTheWindow()
    {
        if (!m_ready)
            QSKIP("no fake StatusNotifierWatcher on the private bus");
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("Qt sees no tray on this platform");

        ScreenHarness harness;
        QVERIFY(harness.start());
        MenuBarWindow window(harness.windows()->engine(), harness.state());
        TrayController tray(harness.state(), TrayController::Environment{});
        QObject::connect(&tray, &TrayController::windowRequested, &window, &MenuBarWindow::toggle);
        QVERIFY(tray.isPresent());
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher->senders().size(), 1, 10000);

        // What the panel does when the user clicks the icon.
        QDBusMessage activate = QDBusMessage::createMethodCall(
            m_watcher->senders().constFirst(), QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
        activate << 0 << 0;
        m_bus.asyncCall(activate);
        QTRY_VERIFY_WITH_TIMEOUT(window.isShown(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(window.window(), 30000));
        QCOMPARE(window.window()->width(), MenuBarWindow::width);

        Settings::instance()->setValue(SettingsKey::showInMenuBar, false);
        QVERIFY(!tray.isPresent());
        QVERIFY(!tray.trayIcon()->isVisible());
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }
};

int main(int argc, char **argv)
{
    return runOnPrivateBus<QApplication, TestTraySni>(argc, argv);
}

#include "tray_sni.moc"
