/*
 * Drives the onboarding tour with short strings of moves and checks the page, the direction, the
 * button states and the button text after the last one. A fresh OnboardingModel is built per row,
 * so no position carries over. The finish test runs inside a started AppFixture instead, because
 * the completed flag and the opened window are seen through the app's settings and navigation. The
 * feature table needs no model object and is checked page by page, an empty title standing for a
 * page without a feature.
 */
#include <QtTest>

#include "AppFixture.h"
#include "main/OnboardingModel.h"

using Page = OnboardingModel::Page;

// The tour's page machine: one step on, one step back, straight to setup, and what finishing
// leaves behind.
class TestOnboardingModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void moves_data()
    {
        QTest::addColumn<QString>("moves"); // c continue, b back, s skip
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("forward");

        QTest::newRow("start") << "" << int(Page::welcome) << true;
        QTest::newRow("continue") << "c" << int(Page::capture) << true;
        // Nothing moved, so the direction keeps its initial true.
        QTest::newRow("back on welcome stays") << "b" << int(Page::welcome) << true;
        // Two steps reach ideas and one back lands on capture, with the direction now backward.
        QTest::newRow("back") << "ccb" << int(Page::capture) << false;
        QTest::newRow("to setup") << "cccccc" << int(Page::setup) << true;
        QTest::newRow("continue on setup stays") << "ccccccc" << int(Page::setup) << true;
        QTest::newRow("skip from welcome") << "s" << int(Page::setup) << true;
        QTest::newRow("skip then back") << "sb" << int(Page::anywhere) << false;
        // The second skip leaves the page alone but turns forward to false, whereas one continue
        // too many on setup leaves it true.
        QTest::newRow("skip on setup stays") << "ss" << int(Page::setup) << false;
        // The path is capture, ideas, watchlist, back to ideas, then setup: the skip sets forward
        // to true again after the step back cleared it.
        QTest::newRow("back then skip") << "cccbs" << int(Page::setup) << true;
    }
    void moves()
    {
        QFETCH(QString, moves);
        QFETCH(int, page);
        QFETCH(bool, forward);
        OnboardingModel tour;
        for (const QChar move : moves) {
            if (move == QLatin1Char('c'))
                tour.advance();
            else if (move == QLatin1Char('b'))
                tour.back();
            else
                tour.skip();
        }
        QCOMPARE(int(tour.page()), page);
        QCOMPARE(tour.forward(), forward);
        QCOMPARE(tour.canGoBack(), page != int(Page::welcome));
        QCOMPARE(tour.canSkip(), page != int(Page::setup));
        QCOMPARE(tour.advanceText(), page == int(Page::setup) ? QStringLiteral("Get Started") : QStringLiteral("Continue"));
    }

    void continueOnSetupAsksToClose()
    {
        OnboardingModel tour;
        QSignalSpy close(&tour, &OnboardingModel::closeRequested);
        for (int i = 0; i < 6; ++i)
            tour.advance();
        // Six steps lead from welcome to setup without a request. The seventh has no page to go
        // to, so it emits the signal and stays.
        QCOMPARE(close.size(), 0);
        tour.advance();
        QCOMPARE(close.size(), 1);
        QCOMPARE(tour.page(), Page::setup);
    }

    void finishCompletesOnboardingAndShowsTheMainWindow()
    {
        AppFixture app;
        QVERIFY(app.start());
        QStringList opened;
        // Records the window ids in place of opening windows, so the test can compare what was
        // asked for.
        app.state->navigation()->openWindowAction = [&opened](const QString &id) { opened.append(id); };
        OnboardingModel tour(app.state->navigation());
        tour.skip();
        // Reaching setup is not finishing: the flag stays unset until finish() runs.
        QVERIFY(!Settings::instance()->boolean(SettingsKey::hasCompletedOnboarding));

        tour.finish();
        // finish() also rewinds the tour to its first page.
        QCOMPARE(tour.page(), Page::welcome);
        QVERIFY(Settings::instance()->boolean(SettingsKey::hasCompletedOnboarding));
        QCOMPARE(opened, QStringList{QStringLiteral("main")});
    }

    void featurePages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("title");

        QTest::newRow("welcome") << int(Page::welcome) << "" << "" << "";
        QTest::newRow("capture") << int(Page::capture) << "capture" << "appAccent" << "Check any name instantly";
        QTest::newRow("ideas") << int(Page::ideas) << "idea" << "ideasTint" << "Keep every idea in one place";
        QTest::newRow("watchlist") << int(Page::watchlist) << "watch" << "watchlistTint" << "Watch the domains you want";
        QTest::newRow("portfolio") << int(Page::portfolio) << "portfolio" << "portfolioTint"
                                   << "Look after the domains you own";
        QTest::newRow("anywhere") << int(Page::anywhere) << "command" << "anywhereTint" << "Always within reach";
        QTest::newRow("setup") << int(Page::setup) << "" << "" << "";
    }
    void featurePages()
    {
        QFETCH(int, page);
        QFETCH(QString, icon);
        QFETCH(QString, color);
        QFETCH(QString, title);
        // Welcome and setup give an invalid feature with empty texts and no points; the other
        // pages have exactly three points.
        const Feature feature = OnboardingModel::featureFor(Page(page));
        QCOMPARE(feature.isValid(), !title.isEmpty());
        QCOMPARE(feature.icon, icon);
        QCOMPARE(feature.colorName, color);
        QCOMPARE(feature.title, title);
        QCOMPARE(feature.points.size(), title.isEmpty() ? 0 : 3);
        // Key caps only on the two shortcut points of "anywhere".
        for (int i = 0; i < feature.points.size(); ++i) {
            QStringList keys;
            if (page == int(Page::anywhere) && i == 0)
                keys = QStringList{"Ctrl", "Alt", "D"};
            if (page == int(Page::anywhere) && i == 2)
                keys = QStringList{"Ctrl", "N"};
            // Compared for every point, so a stray key cap on another page fails too.
            QCOMPARE(feature.points.at(i).keys, keys);
        }
    }
};

QTEST_MAIN(TestOnboardingModel)
#include "tst_onboardingmodel.moc"
