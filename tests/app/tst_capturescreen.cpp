/*
 * Drives the capture screen's model against a started application whose domain lookups are
 * scripted and can be held back. init() builds the application, takes its CaptureModel and hands
 * that and the operations to the screen model; the tests then submit text to the CaptureModel and
 * read the pill, the waiting text, the chips or the saved ideas through the screen. A submit runs
 * in two phases, first the extension rows and then the alternatives, so tests either hold lookups
 * to stop between the phases or call checked() to wait for both.
 */
#include <QtTest>

#include "AppFixture.h"
#include "capture/CaptureScreenModel.h"
#include "DomainLookupService.h"
#include "Idea.h"
#include "Settings.h"
#include "Wait.h"

#include <QAbstractItemModelTester>

// The capture screen's own rules over a real application state with scripted lookups.
class TestCaptureScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> app;
    std::unique_ptr<CaptureScreenModel> screen;
    CaptureModel *capture = nullptr;

    QList<Idea *> ideas() { return app->context().fetch<Idea>(); }

    // Covers both phases of a submit. Waiting for isChecking() alone would return with the
    // alternatives still running.
    bool checked()
    {
        return Wait::until([this] { return !capture->isChecking() && !capture->isCheckingSuggestions(); });
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
        capture = app->state->capture();
        screen = std::make_unique<CaptureScreenModel>();
        screen->setCapture(capture);
        screen->setOperations(app->state->operations());
    }

    void cleanup()
    {
        // The order matters: the screen points into app->state and goes first, held lookups are
        // released so that running checks can end, and the application is dropped only after the
        // wait for the monitor.
        screen.reset();
        app->lookups.releaseAll();
        Wait::until([this] { return !app->state->monitor() || app->state->monitor()->inFlight().isEmpty(); });
        app.reset();
    }

    void extensionChips_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("default") << QVariant() << QStringList{"com", "co", "ai", "io", "dev", "app", "net", "org"};
        // Commas, semicolons and spaces all separate; leading dots and capitals go, and repeats
        // keep their first place. So .COM gives com, .Io repeats io, and the last .com adds
        // nothing.
        QTest::newRow("messy") << QVariant("  .COM;io,  .Io  Dev;;.com  ") << QStringList{"com", "io", "dev"};
        QTest::newRow("nothing usable: no fallback") << QVariant(" ; , ") << QStringList{};
    }
    void extensionChips()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, chips);
        QSignalSpy changed(screen.get(), &CaptureScreenModel::extensionChipsChanged);
        // The invalid QVariant of the default row means that nothing is written, so that row
        // expects the built-in chips and no signal.
        if (stored.isValid())
            Settings::instance()->setValue(SettingsKey::defaultExtensions, stored);
        QCOMPARE(screen->extensionChips(), chips);
        QCOMPARE(changed.count(), stored.isValid() ? 1 : 0);
    }

    void layoutByWidth()
    {
        // The limit itself is not stacked: 819.9 is, 820 no longer.
        QVERIFY(CaptureScreenModel::stacked(819.9));
        QVERIFY(!CaptureScreenModel::stacked(820));
        QVERIFY(!CaptureScreenModel::stacked(CaptureScreenModel::defaultViewWidth));
    }

    void pillAndWaitingText()
    {
        const QString looking = QString::fromUtf8("Looking for close alternatives…");
        app->lookups.holdAll();
        capture->submit("acme");
        QCOMPARE(screen->pillText(), QStringLiteral("Checking 8 extensions"));
        QCOMPARE(screen->pillTone(), QStringLiteral("neutral"));
        // Rows still checking: the alternatives have not started, yet the panel is waiting.
        QVERIFY(!capture->isCheckingSuggestions());
        QCOMPARE(screen->waitingText(), looking);

        // Answers the rows only; the alternatives start after them and stay held.
        QVERIFY(Wait::until([this] {
            // The waiting list is read again on each poll, since further rows may have asked
            // meanwhile. Releasing by name leaves the hold on, which is what keeps the
            // alternatives waiting afterwards.
            const QStringList waiting = app->lookups.waiting();
            for (const QString &domain : waiting)
                app->lookups.release(domain);
            return !capture->isChecking();
        }));
        QTRY_VERIFY(capture->isCheckingSuggestions());
        QVERIFY(!capture->isChecking());
        QCOMPARE(screen->pillText(), QStringLiteral("0 of 8 available"));
        QCOMPARE(screen->pillTone(), QStringLiteral("neutral"));
        QCOMPARE(screen->waitingText(), looking);

        app->lookups.releaseAll();
        QVERIFY(checked());
        QCOMPARE(capture->suggestions()->count(), 0);
        QCOMPARE(screen->waitingText(), QStringLiteral("No available variations found."));
    }

    void greenPillWithSomeAvailable()
    {
        for (const QString &domain : QStringList{"acme.ai", "acme.dev", "acme.org"})
            app->lookups.setAvailability(domain, Availability::available);
        capture->submit("acme");
        QVERIFY(checked());
        QCOMPARE(screen->pillText(), QStringLiteral("3 of 8 available"));
        QCOMPARE(screen->pillTone(), QStringLiteral("green"));
    }

    void savesHandTheirOwnRows()
    {
        // The names the service would propose are computed here so that exactly one can be
        // scripted as available. The model then lists that one alone; acme.com is available too
        // but belongs to the rows.
        const QStringList alternatives =
            DomainLookupService::suggestions("acme.ai", "acme", "ai", {"acme.ai", "acme.com"});
        QVERIFY(!alternatives.isEmpty());
        const QString suggested = alternatives.first();
        app->lookups.setAvailability(suggested, Availability::available);
        app->lookups.setAvailability("acme.com", Availability::available);
        capture->submit("acme.ai");
        QVERIFY(checked());
        QAbstractItemModelTester tester(capture->suggestions());
        QCOMPARE(capture->suggestions()->count(), 1);
        QCOMPARE(CaptureScreenModel::captureMenuLabel(suggested),
                 QStringLiteral("Capture ") + suggested.section('.', 0, 0));

        // A suggestion: exactly its domain, with only its own lookup.
        screen->saveSuggestion(0);
        QCOMPARE(ideas().size(), 1);
        QCOMPARE(ideas().first()->primaryDomain(), suggested);
        QCOMPARE(ideas().first()->lookups().keys(), QStringList{suggested});

        // The results header: the first row's domain (the typed extension) with every row.
        screen->saveResults();
        // The saved idea is acme.ai although only acme.com was scripted as available among the
        // rows: the first row decides, not the first available one.
        QCOMPARE(ideas().size(), 2);
        Idea *saved = nullptr;
        for (Idea *idea : ideas())
            if (idea->primaryDomain() == QStringLiteral("acme.ai"))
                saved = idea;
        QVERIFY(saved);
        QCOMPARE(saved->lookups().size(), 8);
    }

    void captureMenuLabel()
    {
        QCOMPARE(CaptureScreenModel::captureMenuLabel("getacme.com"), QStringLiteral("Capture getacme"));
    }

    void recentClearAndTheStoredTwelve()
    {
        QStringList thirteen;
        for (int i = 0; i < 13; ++i) {
            const QString term = QStringLiteral("name%1").arg(i);
            capture->submit(term);
            thirteen.prepend(term);
        }
        QCOMPARE(capture->recent(), thirteen);
        // Memory keeps all thirteen terms, newest first, while the settings keep twelve: name12 to
        // name1 stay and name0, the oldest, falls off.
        QCOMPARE(Settings::instance()->value(SettingsKey::recentSearches).toStringList(), thirteen.mid(0, 12));

        QSignalSpy changed(capture, &CaptureModel::recentChanged);
        screen->clearRecent();
        QVERIFY(capture->recent().isEmpty());
        QCOMPARE(changed.count(), 1);
        QVERIFY(Settings::instance()->value(SettingsKey::recentSearches).toStringList().isEmpty());
        QVERIFY(CaptureModel::loadRecent().isEmpty());
    }
};

QTEST_MAIN(TestCaptureScreen)
#include "tst_capturescreen.moc"
