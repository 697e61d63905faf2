/*
 * Drives Autostart against a folder below a temporary directory, so the user's own autostart
 * entries stay out of it. Writing is checked by reading the desktop entry back as raw bytes,
 * reading by planting hand-written entries and asking isEnabled(). The tests share one temporary
 * directory, and init() removes the autostart folder before each of them, so none depends on what
 * an earlier one left.
 */
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "Autostart.h"

class TestAutostart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Nothing here creates "config" ahead of the first test, so turning autostart on has to create
    // the whole path.
    QString folder() const { return m_dir.filePath(QStringLiteral("config/autostart")); }

    // A file that can't be opened reads as empty, so callers compare with text that must be there.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The folder must exist already, since QFile creates no directories. Comparing the count with
    // the size makes a short write a failure.
    static bool write(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    }

private Q_SLOTS:
    void init()
    {
        QDir(folder()).removeRecursively();
    }

    void onWritesAnEntryForThisProgramAndOffRemovesIt()
    {
        Autostart autostart(folder(), QStringLiteral("/opt/quillomere/bin/quillomere"));
        QVERIFY(!autostart.isEnabled());

        QString error;
        QVERIFY(autostart.setEnabled(true, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(autostart.isEnabled());
        const QByteArray entry = read(folder() + QStringLiteral("/quillomere.desktop"));
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QVERIFY(entry.contains("\nType=Application\n"));
        // The newlines on both sides pin the whole line: quotes around a plain path or an added
        // argument would fail here.
        QVERIFY(entry.contains("\nExec=/opt/quillomere/bin/quillomere\n"));
        // Nothing of a half-written entry is left beside it.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("quillomere.desktop")});

        QVERIFY(autostart.setEnabled(false, &error));
        QVERIFY(!autostart.isEnabled());
        QVERIFY(!QFile::exists(autostart.filePath()));
        // Off when it is already off is no failure.
        QVERIFY(autostart.setEnabled(false, &error));
    }

    void theRunningProgramByDefault()
    {
        Autostart autostart(folder());
        QCOMPARE(autostart.program(), QCoreApplication::applicationFilePath());
        QVERIFY(QDir::isAbsolutePath(autostart.program()));
    }

    void entriesTheDesktopSwitchedOff_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("enabled");

        QTest::newRow("plain") << QByteArray("[Desktop Entry]\nType=Application\nExec=q\n") << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=q\nHidden=true\n") << false;
        QTest::newRow("not hidden") << QByteArray("[Desktop Entry]\nExec=q\nHidden=false\n") << true;
        // There is no Exec key in this row, and the next one puts Hidden under a second group
        // header, where it says nothing about the entry itself.
        QTest::newRow("switched off") << QByteArray("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("another group's key") << QByteArray("[Desktop Entry]\nExec=q\n[Desktop Action x]\nHidden=true\n")
                                             << true;
    }
    void entriesTheDesktopSwitchedOff()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, enabled);
        // init() has removed the folder, and write() can't bring it back.
        QVERIFY(QDir().mkpath(folder()));
        Autostart autostart(folder(), QStringLiteral("/usr/bin/quillomere"));
        QVERIFY(write(autostart.filePath(), entry));
        QCOMPARE(autostart.isEnabled(), enabled);
        // Turning a hidden entry on writes a fresh one.
        QVERIFY(autostart.setEnabled(true));
        QVERIFY(autostart.isEnabled());
    }

    void anUnwritableFolderGivesTheReasonAndChangesNothing()
    {
        // A file where the folder should be: no write can succeed, whoever runs the test.
        const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
        QVERIFY(write(blocked, "not a folder"));
        Autostart autostart(blocked + QStringLiteral("/autostart"), QStringLiteral("/usr/bin/quillomere"));
        QString error;
        QVERIFY(!autostart.setEnabled(true, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!autostart.isEnabled());
        // The file in the way must survive: it may not be replaced to make room for the folder.
        QCOMPARE(read(blocked), QByteArray("not a folder"));
    }

    void execArgument_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("argument");

        QTest::newRow("plain") << "/usr/bin/quillomere" << "/usr/bin/quillomere";
        QTest::newRow("space") << "/home/a b/quillomere" << "\"/home/a b/quillomere\"";
        QTest::newRow("percent") << "/opt/100%/q" << "/opt/100%%/q";
        // Two rounds of escaping add up: quoting turns $ into \$, then the escaping of string
        // values doubles that backslash, giving \\$. A single backslash in the path therefore ends
        // up as four. A percent sign is doubled instead and needs no quotes.
        QTest::newRow("dollar") << "/opt/$x/q" << "\"/opt/\\\\$x/q\"";
        QTest::newRow("quote") << "/opt/a\"b/q" << "\"/opt/a\\\\\"b/q\"";
        QTest::newRow("backslash") << "/opt/a\\b/q" << "\"/opt/a\\\\\\\\b/q\"";
    }
    void execArgument()
    {
        QFETCH(QString, path);
        QFETCH(QString, argument);
        QCOMPARE(Autostart::execArgument(path), argument);
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
