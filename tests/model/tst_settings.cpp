/*
 * Checks the persistent settings: registered defaults, typed reads, change announcements, writes
 * to the file, and values derived from settings such as the extension list. Tests that touch
 * stored values build a TempSettings, which points the shared Settings object at a file of its own
 * and, unless NoDefaults is passed, registers the standard defaults. Leaving the scope puts the
 * earlier file and defaults back, so tests don't see each other's values. Where the file itself
 * matters, a separate QSettings on the same path reads or writes it from outside.
 */
#include <QtTest>

#include "Settings.h"
#include "TempSettings.h"

#include <QSettings>

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    // Keys are spelled out as text instead of through SettingsKey, so changing the text of a key
    // constant fails here. The type of the expected QVariant matters as much as its value, because
    // the test picks the accessor from it.
    void freshAccountReadsDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("defaultExtensions") << "defaultExtensions" << QVariant("com, co, ai, io, dev, app, net, org");
        QTest::newRow("checkIntervalHours") << "checkIntervalHours" << QVariant(6);
        QTest::newRow("showInMenuBar") << "showInMenuBar" << QVariant(true);
        QTest::newRow("quickCaptureHotKey") << "quickCaptureHotKey" << QVariant(true);
        QTest::newRow("notifyMacOS") << "notifyMacOS" << QVariant(true);
        QTest::newRow("notifyInApp") << "notifyInApp" << QVariant(true);
        QTest::newRow("approachingDays") << "approachingDays" << QVariant(14);
        QTest::newRow("renewalWarningDays") << "renewalWarningDays" << QVariant(30);
        QTest::newRow("sslWarningDays") << "sslWarningDays" << QVariant(14);
        QTest::newRow("graceDays") << "graceDays" << QVariant(45);
        QTest::newRow("redemptionDays") << "redemptionDays" << QVariant(30);
        QTest::newRow("pendingDeleteDays") << "pendingDeleteDays" << QVariant(5);
        QTest::newRow("appearance") << "appearance" << QVariant("system");
        // These eleven kinds are on by default and notify.info below is off. With the 13 rows
        // above that makes 11 + 1 + 13 = 25, the size defaultSetIsExactlyTheRegisteredKeys
        // expects.
        for (const char *kind : {"available", "approaching", "dropDay", "stageChange", "dropped", "dns",
                                 "expiring", "renewal", "ssl", "attention", "ideaAvailable"})
            QTest::addRow("notify.%s", kind) << QStringLiteral("notify.") + kind << QVariant(true);
        QTest::newRow("notify.info") << "notify.info" << QVariant(false);
    }
    void freshAccountReadsDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        TempSettings scope;
        Settings *s = scope.settings();
        // A key that has only a registered default counts as contained, although nothing was
        // written for it.
        QVERIFY(s->contains(key));
        // QVariant(6) is read through integer(), QVariant(true) through boolean(), and text falls
        // to the default branch and string().
        switch (expected.typeId()) {
        case QMetaType::Int:
            QCOMPARE(s->integer(key), expected.toInt());
            break;
        case QMetaType::Bool:
            QCOMPARE(s->boolean(key), expected.toBool());
            break;
        default:
            QCOMPARE(s->string(key), expected.toString());
        }
    }

    void defaultSetIsExactlyTheRegisteredKeys()
    {
        const QVariantMap defaults = defaultSettings();
        // Pins the size, so a default added without a row in the table above is noticed here.
        QCOMPARE(defaults.size(), 25);
        for (EventKind kind : allEventKinds())
            QCOMPARE(defaults.value(SettingsKey::notify(kind)).toBool(), kind != EventKind::info);
        // These two have no default, so contains() stays false for them until something is
        // written.
        QVERIFY(!defaults.contains(SettingsKey::hasCompletedOnboarding));
        QVERIFY(!defaults.contains(SettingsKey::recentSearches));
    }

    // Without a stored value or a default, each typed accessor gives the empty value of its type.
    // Only value() and contains() can tell that apart from a stored false or 0.
    void unregisteredKeysReadEmpty()
    {
        TempSettings scope;
        Settings *s = scope.settings();
        QCOMPARE(s->boolean(SettingsKey::hasCompletedOnboarding), false);
        QVERIFY(!s->contains(SettingsKey::recentSearches));
        QCOMPARE(s->stringList(SettingsKey::recentSearches), QStringList());
        QCOMPARE(s->string("nothing"), QString());
        QCOMPARE(s->integer("nothing"), 0);
        QVERIFY(!s->value("nothing").isValid());
    }

    // Real keys read like unknown ones here, which shows that the 6 hours or "system" of a fresh
    // account come from registration and are not built into the accessors.
    void withoutRegistrationEverythingIsEmpty()
    {
        TempSettings scope(TempSettings::NoDefaults);
        Settings *s = scope.settings();
        QVERIFY(!s->contains(SettingsKey::checkIntervalHours));
        QCOMPARE(s->integer(SettingsKey::checkIntervalHours), 0);
        QCOMPARE(s->boolean(SettingsKey::notifyInApp), false);
        QCOMPARE(s->string(SettingsKey::appearance), QString());
    }

    void registrationNeverWritesOrOverrides()
    {
        TempSettings scope(TempSettings::NoDefaults);
        Settings *s = scope.settings();
        s->setValue(SettingsKey::checkIntervalHours, 12);
        // Registered after the write, and twice: neither call may replace the stored 12 with the
        // default 6.
        registerDefaultSettings();
        registerDefaultSettings();
        QCOMPARE(s->integer(SettingsKey::checkIntervalHours), 12);
        QCOMPARE(s->integer(SettingsKey::graceDays), 45);
        // A second reader sees what is on disk. graceDays reads 45 through the settings, yet the
        // file holds just the one key that was set, so defaults stay in memory.
        QSettings file(scope.filePath(), QSettings::IniFormat);
        QCOMPARE(file.allKeys(), QStringList{SettingsKey::checkIntervalHours});
    }

    void registerDefaultsMerges()
    {
        TempSettings scope(TempSettings::NoDefaults);
        Settings *s = scope.settings();
        s->registerDefaults({{"a", 1}, {"b", 2}});
        // The later registration wins for b (2 becomes 3), adds c, and leaves a from the first
        // call in place.
        s->registerDefaults({{"b", 3}, {"c", 4}});
        QCOMPARE(s->integer("a"), 1);
        QCOMPARE(s->integer("b"), 3);
        QCOMPARE(s->integer("c"), 4);
    }

    void writesAndRemovalsAreAnnounced()
    {
        TempSettings scope;
        Settings *s = scope.settings();
        QSignalSpy spy(s, &Settings::changed);
        s->setValue(SettingsKey::appearance, "dark");
        QCOMPARE(s->string(SettingsKey::appearance), QStringLiteral("dark"));
        // Removing a value uncovers the default, so the text goes back to "system" and not to an
        // empty string. It is announced like a write, with the key as the signal's first argument.
        s->remove(SettingsKey::appearance);
        QCOMPARE(s->string(SettingsKey::appearance), QStringLiteral("system"));
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), SettingsKey::appearance);
        QCOMPARE(spy.at(1).at(0).toString(), SettingsKey::appearance);
    }

    void typedValuesRoundTrip()
    {
        TempSettings scope;
        Settings *s = scope.settings();
        // false, 0 and "" all differ from the defaults (true, 14 and the extension list). An
        // accessor that took an empty-looking value for a missing one would return the default and
        // fail here.
        s->setValue(SettingsKey::notifyInApp, false);
        s->setValue(SettingsKey::sslWarningDays, 0);
        s->setValue(SettingsKey::defaultExtensions, "");
        QCOMPARE(s->boolean(SettingsKey::notifyInApp), false);
        QCOMPARE(s->integer(SettingsKey::sslWarningDays), 0);
        QVERIFY(s->contains(SettingsKey::defaultExtensions));
        QCOMPARE(s->string(SettingsKey::defaultExtensions), QString());
    }

    // INI files write a list as comma-separated text, where one element looks like a plain string
    // and "a,b" needs quoting. The rows cover those shapes and the empty list.
    void stringListsRoundTrip_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::newRow("empty") << QStringList{};
        QTest::newRow("one") << QStringList{"acme"};
        QTest::newRow("several") << QStringList{"acme", "bright ideas", "a,b"};
    }
    void stringListsRoundTrip()
    {
        QFETCH(QStringList, list);
        TempSettings scope;
        Settings *s = scope.settings();
        s->setValue(SettingsKey::recentSearches, list);
        QCOMPARE(s->stringList(SettingsKey::recentSearches), list);
    }

    // The file is read when the settings are opened; from then on reads come from memory and
    // every write goes through to the file at once.
    void loadedOnceAndWrittenThrough()
    {
        TempSettings scope;
        Settings *s = scope.settings();
        {
            // The block ends this QSettings before useFile() runs, because its destructor is what
            // makes sure the 60 has reached the file.
            QSettings before(scope.filePath(), QSettings::IniFormat);
            before.setValue(SettingsKey::graceDays, 60);
        }
        s->useFile(scope.filePath());
        QCOMPARE(s->integer(SettingsKey::graceDays), 60);

        const quint64 generation = s->generation();
        s->setValue(SettingsKey::checkIntervalHours, 12);
        QVERIFY(s->generation() != generation);
        // Opened after the write with no flush in between, so finding 12 shows it went straight
        // through. The 60 beside it shows that writing one key keeps the others.
        QSettings after(scope.filePath(), QSettings::IniFormat);
        QCOMPARE(after.value(SettingsKey::checkIntervalHours).toInt(), 12);
        QCOMPARE(after.value(SettingsKey::graceDays).toInt(), 60);
        s->remove(SettingsKey::graceDays);
        // This object has already read the file; sync() makes it take in the removal made since
        // then.
        after.sync();
        QVERIFY(!after.contains(SettingsKey::graceDays));
        QCOMPARE(s->integer(SettingsKey::graceDays), 45);
    }

    // A change of the extensions reaches the next derived value at once, although the parsed
    // list is kept between changes.
    void defaultExtensionsFollowWrites()
    {
        TempSettings scope;
        // The leading :: picks the global function; a bare name would mean the test slot of the
        // same name in this class.
        QCOMPARE(::defaultExtensions().size(), 8);
        scope.settings()->setValue(SettingsKey::defaultExtensions, "io, dev");
        QCOMPARE(::defaultExtensions(), (QStringList{"io", "dev"}));
        // Removal has to drop the kept list just as a write does, or "io, dev" would still come
        // back here.
        scope.settings()->remove(SettingsKey::defaultExtensions);
        QCOMPARE(::defaultExtensions().size(), 8);
    }

    void foreignTypesUseStoreConversions()
    {
        TempSettings scope;
        Settings *s = scope.settings();
        {
            QSettings outside(scope.filePath(), QSettings::IniFormat);
            outside.setValue(SettingsKey::checkIntervalHours, "often");
            outside.setValue(SettingsKey::notifyMacOS, "false");
        }
        s->useFile(scope.filePath());
        // The stored text wins over the default even when it is no number: "often" reads as 0, not
        // as the registered 6.
        QCOMPARE(s->integer(SettingsKey::checkIntervalHours), 0);
        QCOMPARE(s->boolean(SettingsKey::notifyMacOS), false);
    }

    void defaultExtensions_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: leave unset
        QTest::addColumn<QStringList>("expected");
        const QStringList eight{"com", "co", "ai", "io", "dev", "app", "net", "org"};
        QTest::newRow("unset") << QVariant() << eight;
        // Blank text and a missing value differ: with nothing stored the full eight apply, while
        // text that holds no extension leaves "com" alone.
        QTest::newRow("empty text") << QVariant("") << QStringList{"com"};
        QTest::newRow("separators only") << QVariant(", ;") << QStringList{"com"};
        // Separators may be semicolons or spaces as well as commas. The leading dot goes, IO
        // becomes lower case and the second dev is dropped, which leaves io and dev.
        QTest::newRow("user's list") << QVariant(".IO; dev dev") << QStringList{"io", "dev"};
        QTest::newRow("single") << QVariant("xyz") << QStringList{"xyz"};
    }
    void defaultExtensions()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, expected);
        TempSettings scope;
        if (stored.isValid())
            scope.settings()->setValue(SettingsKey::defaultExtensions, stored);
        QCOMPARE(::defaultExtensions(), expected);
    }

    // The eight extensions come back even when no default text is registered, so callers get a
    // usable list whatever the order of start-up.
    void defaultExtensionsWithoutAnyDefault()
    {
        TempSettings scope(TempSettings::NoDefaults);
        QCOMPARE(::defaultExtensions(), QStringList({"com", "co", "ai", "io", "dev", "app", "net", "org"}));
    }

    void appearanceTexts()
    {
        QCOMPARE(allAppearances(), (QList<AppAppearance>{AppAppearance::system, AppAppearance::light, AppAppearance::dark}));
        QCOMPARE(toText(AppAppearance::system), QStringLiteral("system"));
        QCOMPARE(toText(AppAppearance::light), QStringLiteral("light"));
        QCOMPARE(toText(AppAppearance::dark), QStringLiteral("dark"));
        QCOMPARE(appAppearanceFromText("dark"), std::optional(AppAppearance::dark));
        // Parsing is case-sensitive, and unknown text gives no value instead of falling back to
        // system; choosing a fallback is left to the caller.
        QCOMPARE(appAppearanceFromText("Dark"), std::nullopt);
        QCOMPARE(appAppearanceFromText(""), std::nullopt);
    }

    void scopeRestoresWhatWasThere()
    {
        Settings *s = Settings::instance();
        const QString before = s->filePath();
        const QVariantMap defaultsBefore = s->registeredDefaults();
        QString outerFile;
        {
            TempSettings outer(TempSettings::NoDefaults);
            outerFile = outer.filePath();
            s->registerDefaults({{"marker", 1}});
            {
                TempSettings inner;
                QVERIFY(s->filePath() != outerFile);
                // The inner scope starts from its own defaults, so the outer marker is invisible
                // and reads 0. The 5 written next goes to the inner file, and after the scope ends
                // the marker reads 1 again.
                QCOMPARE(s->integer("marker"), 0);
                s->setValue("marker", 5);
            }
            QCOMPARE(s->filePath(), outerFile);
            QCOMPARE(s->integer("marker"), 1);
            // Comparing the whole map shows that the standard defaults registered by the inner
            // scope did not leak into the outer one.
            QCOMPARE(s->registeredDefaults(), QVariantMap({{"marker", 1}}));
        }
        QCOMPARE(s->filePath(), before);
        QCOMPARE(s->registeredDefaults(), defaultsBefore);
        QVERIFY(!QFile::exists(outerFile));
    }
};

// Runs the tests without a GUI application, so no display is needed. The include below brings in
// the meta-object code that a Q_OBJECT class declared in a source file needs to link.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
