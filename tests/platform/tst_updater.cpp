/*
 * Drives Updater with an engine that counts calls and reports whatever a test sets, so no real
 * update check takes place. The public key is read from temporary settings: without a usable key
 * the updater must ignore its engine, and with one it starts the engine, copies its state and
 * announces only real changes. The remaining tests cover the stored switches and the version text.
 * Settings have to be written before the Updater is constructed, because the key is expected to
 * have taken effect by then.
 */
#include <QtTest>

#include "TempSettings.h"
#include "Updater.h"

// Records what the updater asks of it and reports the values a test sets.
class FakeUpdateEngine : public UpdateEngine
{
    Q_OBJECT
public:
    QStringList startedWith;
    int checks = 0;
    bool canCheck = false;
    QDateTime last;

    void start(const QString &publicKey) override { startedWith.append(publicKey); }
    bool canCheckForUpdates() const override { return canCheck; }
    QDateTime lastUpdateCheck() const override { return last; }
    void checkForUpdates() override { ++checks; }

    // Both values are stored before the signal goes out, so a slot that reads them back gets the
    // new ones.
    void report(bool canCheckNow, const QDateTime &lastCheck)
    {
        canCheck = canCheckNow;
        last = lastCheck;
        Q_EMIT stateChanged();
    }
};

class TestUpdater : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void withoutAKeyItStaysInert_data()
    {
        QTest::addColumn<QVariant>("key");
        QTest::newRow("no key") << QVariant();
        QTest::newRow("empty key") << QVariant(QString());
        QTest::newRow("key that is not text") << QVariant(QStringList{"a", "b"});
    }
    void withoutAKeyItStaysInert()
    {
        QFETCH(QVariant, key);
        TempSettings settings;
        // The "no key" row carries an invalid QVariant and writes nothing, which leaves the
        // setting absent; the "empty key" row stores a real but empty value.
        if (key.isValid())
            settings.settings()->setValue(Updater::publicKeySetting, key);

        auto *engine = new FakeUpdateEngine;
        // The engine says yes, so a no from the updater can only come from the missing key.
        engine->canCheck = true;
        Updater updater(engine);
        QSignalSpy canCheckChanged(&updater, &Updater::canCheckForUpdatesChanged);

        QVERIFY(!updater.isConfigured());
        QVERIFY(engine->startedWith.isEmpty());
        QVERIFY(!updater.canCheckForUpdates());
        QVERIFY(!updater.lastUpdateCheck().isValid());
        QCOMPARE(updater.statusText(), QStringLiteral("Automatic updates are off in development builds."));

        // Neither a state change from the engine nor a direct request may get through: no signal,
        // no check.
        engine->report(true, QDateTime::currentDateTimeUtc());
        updater.checkNow();
        QCOMPARE(engine->checks, 0);
        QCOMPARE(canCheckChanged.size(), 0);
        QVERIFY(!updater.canCheckForUpdates());
    }

    void aBuildWithoutEngineStaysInertEvenWithAKey()
    {
        TempSettings settings;
        settings.settings()->setValue(Updater::publicKeySetting, QStringLiteral("c2lnbmluZy1rZXk="));
        // Without an engine the updater still counts as configured, since that depends on the key
        // alone, but it cannot check.
        Updater updater;
        QVERIFY(updater.isConfigured());
        QVERIFY(updater.statusText().isEmpty());
        QVERIFY(!updater.canCheckForUpdates());
        // There is no engine to count the call; the test passes if this returns normally.
        updater.checkNow();
    }

    void withAKeyItMirrorsTheEngine()
    {
        TempSettings settings;
        settings.settings()->setValue(Updater::publicKeySetting, QStringLiteral("c2lnbmluZy1rZXk="));
        const QDateTime earlier(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        auto *engine = new FakeUpdateEngine;
        engine->canCheck = true;
        engine->last = earlier;

        Updater updater(engine);
        QCOMPARE(engine->startedWith, QStringList{QStringLiteral("c2lnbmluZy1rZXk=")});
        QVERIFY(updater.isConfigured());
        // The engine's values at start are taken over at once.
        QVERIFY(updater.canCheckForUpdates());
        QCOMPARE(updater.lastUpdateCheck(), earlier);

        // The spies are attached after construction, so taking over the engine's first values is
        // not counted.
        QSignalSpy canCheckChanged(&updater, &Updater::canCheckForUpdatesChanged);
        QSignalSpy lastChanged(&updater, &Updater::lastUpdateCheckChanged);

        updater.checkNow();
        QCOMPARE(engine->checks, 1);

        // The first report turns true into false and is announced; the second changes nothing. The
        // time equals the one already known, so lastChanged stays at 0.
        engine->report(false, earlier);
        engine->report(false, earlier);
        QCOMPARE(canCheckChanged.size(), 1);
        QCOMPARE(lastChanged.size(), 0);
        QVERIFY(!updater.canCheckForUpdates());
        // While checking is not possible the request is dropped, so the engine's count stays at 1.
        updater.checkNow();
        QCOMPARE(engine->checks, 1);

        const QDateTime later = earlier.addSecs(3600);
        // Going back to true makes the second change of canCheck, and the new time the first
        // change of the last check; the repeated report adds to neither.
        engine->report(true, later);
        engine->report(true, later);
        QCOMPARE(canCheckChanged.size(), 2);
        QCOMPARE(lastChanged.size(), 1);
        QCOMPARE(updater.lastUpdateCheck(), later);
    }

    void switchesAreKeptAndAnnouncedOnChange()
    {
        TempSettings settings;
        {
            // The inner scope ends this Updater before the next one is made, so the values seen
            // there come from the settings, which outlive both.
            Updater updater;
            QVERIFY(!updater.automaticChecks());
            QVERIFY(!updater.automaticDownloads());
            QSignalSpy checksChanged(&updater, &Updater::automaticChecksChanged);
            QSignalSpy downloadsChanged(&updater, &Updater::automaticDownloadsChanged);

            // setProperty() returns true only for a declared, writable property, so this also
            // checks the name used from outside C++. It turns the switch on; setting the same
            // value again below emits nothing, which leaves one signal.
            QVERIFY(updater.setProperty("automaticChecks", true));
            updater.setAutomaticChecks(true);
            updater.setAutomaticDownloads(true);
            QCOMPARE(checksChanged.size(), 1);
            QCOMPARE(downloadsChanged.size(), 1);

            // Turning automatic checks off leaves the download switch as it was.
            updater.setAutomaticChecks(false);
            QCOMPARE(checksChanged.size(), 2);
            QVERIFY(updater.automaticDownloads());
        }
        Updater next;
        QVERIFY(!next.automaticChecks());
        QVERIFY(next.automaticDownloads());
    }

    void versionText_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << "1.2" << "7" << "Version 1.2 (7)";
        // Each part falls back to "?" by itself, without affecting the other.
        QTest::newRow("no build") << "1.2" << "" << "Version 1.2 (?)";
        QTest::newRow("no version") << "" << "7" << "Version ? (7)";
        QTest::newRow("neither") << "" << "" << "Version ? (?)";
    }
    void versionText()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, text);
        QCOMPARE(Updater::versionText(version, build), text);
    }

    void versionTextOfThisBuild()
    {
        // The comparison stops at the opening bracket, so the build part is free to vary.
        QVERIFY2(Updater::versionText().startsWith(QStringLiteral("Version " QUILLOMERE_EXPECTED_VERSION " (")),
                 qPrintable(Updater::versionText()));
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
