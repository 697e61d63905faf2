/*
 * Runs DBusNotifier's choice and start of a settings tool against small shell scripts in a
 * temporary directory that replaces PATH. Each case installs the scripts it needs and sets
 * XDG_CURRENT_DESKTOP, and cleanup() empties the directory again, so no case sees another's tools.
 * The choice is checked by the command returned, the start by the arguments the script writes
 * down.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "DBusNotifier.h"

// Opening the desktop's notification settings picks from a fixed list of tools
// by what is installed; nothing the user or a peer supplies reaches the command.
class TestNotificationSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_bin;
    QByteArray m_savedPath;
    QByteArray m_savedDesktop;

    // A stand-in tool that records its arguments next to itself.
    void install(const QString &name)
    {
        QFile tool(m_bin.filePath(name));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        // $0 is the path the script was started by, so the arguments land beside it, one per line:
        // gnome-control-center started with notifications leaves "notifications\n" in
        // gnome-control-center.args.
        tool.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        // Closing flushes the text, and Linux refuses to execute a file that is still open for
        // writing.
        tool.close();
        QVERIFY(tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_bin.isValid());
        m_savedPath = qgetenv("PATH");
        m_savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        // PATH is replaced rather than extended, so a tool really installed on the machine cannot
        // be found. The scripts still start because they name /bin/sh in full.
        qputenv("PATH", QFile::encodeName(m_bin.path()));
    }

    void cleanupTestCase()
    {
        qputenv("PATH", m_savedPath);
        qputenv("XDG_CURRENT_DESKTOP", m_savedDesktop);
    }

    void cleanup()
    {
        const auto entries = QDir(m_bin.path()).entryList(QDir::Files);
        for (const QString &entry : entries)
            QFile::remove(m_bin.filePath(entry));
    }

    void chosenTool_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("argument");

        QTest::newRow("nothing installed") << QStringList{} << "GNOME" << "" << "";
        QTest::newRow("GNOME") << QStringList{"gnome-control-center"} << "GNOME" << "gnome-control-center" << "notifications";
        QTest::newRow("KDE") << QStringList{"systemsettings"} << "KDE" << "systemsettings" << "kcm_notifications";
        QTest::newRow("only KDE's tool, other desktop")
            << QStringList{"systemsettings"} << "XFCE" << "systemsettings" << "kcm_notifications";
        QTest::newRow("both, on KDE")
            << QStringList{"gnome-control-center", "systemsettings"} << "KDE" << "systemsettings" << "kcm_notifications";
        // XDG_CURRENT_DESKTOP may be a colon-separated list; here GNOME is only its second entry
        // and must still decide the choice.
        QTest::newRow("both, on GNOME")
            << QStringList{"gnome-control-center", "systemsettings"} << "ubuntu:GNOME" << "gnome-control-center"
            << "notifications";
    }
    void chosenTool()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, desktop);
        QFETCH(QString, program);
        QFETCH(QString, argument);
        for (const QString &name : installed)
            install(name);
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());

        const auto command = DBusNotifier::notificationSettingsCommand();
        // An empty program marks the row without a tool. Returning here keeps the dereferences
        // below away from an empty result.
        if (program.isEmpty()) {
            QVERIFY(!command);
            return;
        }
        QVERIFY(command);
        // The full path is expected, not the bare name the row gives.
        QCOMPARE(command->program, m_bin.filePath(program));
        QCOMPARE(command->arguments, QStringList{argument});
    }

    void openSettingsStartsTheTool()
    {
        install(QStringLiteral("gnome-control-center"));
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        // No connection is registered under this name, so the QDBusConnection is a disconnected
        // one and the test needs no session bus.
        DBusNotifier notifier(QDBusConnection(QStringLiteral("none")));
        notifier.openSettings();

        QFile args(m_bin.filePath(QStringLiteral("gnome-control-center.args")));
        // The shell creates the file before printf fills it, so existence alone would let the read
        // come too early.
        QTRY_VERIFY(args.exists() && args.size() > 0);
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readAll(), QByteArray("notifications\n"));
    }

    void openSettingsWithoutAToolDoesNothing()
    {
        DBusNotifier notifier(QDBusConnection(QStringLiteral("none")));
        notifier.openSettings();
        QVERIFY(QDir(m_bin.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNotificationSettings)
#include "tst_notificationsettings.moc"
