/*
 * Drives MenuBarDigest end to end: a typical slot seeds the store through watched(), owned() and
 * idea(), builds a digest on it and reads the result back as plain text with rows() and tiles(),
 * or through the digest's own lists. The seeding helpers only insert, so slots that seed call
 * save() afterwards. Slots that use environment() have today and the warning window pinned. The
 * two that pass nothing but a context follow the fixed clock and the settings, which lets them
 * turn the day. Further slots cover status texts, navigation and the capture field.
 */
#include <QtTest>

#include "AppFixture.h"
#include "FixedClock.h"
#include "Idea.h"
#include "MenuBarDigest.h"
#include "ModelContext.h"
#include "Monitor.h"
#include "OwnedDomain.h"
#include "ideas/IdeasListModel.h"
#include "portfolio/PortfolioModel.h"
#include "main/SidebarModel.h"
#include "DayHelpers.h"
#include "Settings.h"
#include "Wait.h"
#include "WatchedDomain.h"

#include <QAbstractItemModelTester>

// The tray window's digest: which domains each section lists and in what order, what a row
// says, what the tiles count, the status line, where a row leads and what the capture field
// saves. Everything runs on a real store with a fixed today (Wednesday 16 December 2026).
class TestMenuBarDigest : public QObject
{
    Q_OBJECT

private:
    // The instant init() sets on the clock. Dates are counted from here, so inDays(30) stays the
    // same date after a test has moved the clock on.
    static QDateTime now() { return QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC); }
    static QDateTime inDays(int days) { return now().addDays(days); }

    // Declared ahead of the app, so that the app would be destroyed first even without cleanup().
    std::unique_ptr<FixedClock> clock;
    std::unique_ptr<AppFixture> app;

    ModelContext &context() { return app->context(); }

    // Wires the digest to the fixture's navigation, operations, monitor and URL opener, so a test
    // can read there what the digest did. The pointers come from the app, so a digest made from
    // this must be gone before cleanup(); the digests here are locals of their slots.
    MenuBarDigest::Environment environment(int warningDays = 30)
    {
        MenuBarDigest::Environment env;
        env.context = &context();
        env.navigation = app->state->navigation();
        env.operations = app->state->operations();
        env.monitor = app->state->monitor();
        env.urlOpener = &app->urls;
        env.today = [] { return QDate(2026, 12, 16); };
        // Captured by value, since the function outlives this call.
        env.warningDays = [warningDays] { return warningDays; };
        return env;
    }

    // Takes the stage as stored text, so a test can also store one the code does not know. An
    // estimate left out stays unset, and without expiresDays no lookup is stored, as the expiry is
    // part of the lookup. The returned item can be changed later and saved again.
    WatchedDomain *watched(const QString &domain, const QString &stage, std::optional<int> estimateDays = {},
                           std::optional<int> expiresDays = {})
    {
        auto *item = context().insert(new WatchedDomain(domain));
        item->setStageRaw(stage);
        if (estimateDays)
            item->setEstimatedAvailableAt(inDays(*estimateDays));
        if (expiresDays) {
            DomainLookup lookup;
            lookup.domain = domain;
            lookup.availability = Availability::registered;
            lookup.expiresAt = inDays(*expiresDays);
            item->setLookup(lookup);
        }
        return item;
    }

    OwnedDomain *owned(const QString &domain, std::optional<int> renewalDays = {}, const QStringList &statuses = {})
    {
        auto *item = context().insert(new OwnedDomain(domain));
        if (renewalDays)
            item->setRenewalDate(inDays(*renewalDays));
        item->setStatuses(statuses);
        return item;
    }

    // Marks the first `availableDomains` of the idea's domains as available, starting with the
    // primary one. The number is capped by the domains the idea has, so asking for more gives
    // fewer without a failure. The remaining domains get no lookup at all.
    Idea *idea(const QString &name, int availableDomains, bool archived = false)
    {
        auto *item = context().insert(new Idea(name, QString(), {}));
        QMap<QString, DomainLookup> lookups;
        const QStringList domains = QStringList{item->primaryDomain()} + item->otherDomains();
        for (int i = 0; i < availableDomains && i < domains.size(); ++i) {
            DomainLookup lookup;
            lookup.domain = domains.at(i);
            lookup.availability = Availability::available;
            lookups.insert(lookup.domain, lookup);
        }
        item->setLookups(lookups);
        item->setIsArchived(archived);
        return item;
    }

    // QVERIFY returns from this helper only, so after a failed save the slot is marked failed but
    // carries on.
    void save() { QVERIFY(context().save()); }

    // Every row as "section | icon colour | title | trailing".
    static QStringList rows(const MenuBarDigest &digest)
    {
        QStringList list;
        for (int i = 0; i < digest.rowCount(); ++i) {
            const QModelIndex index = digest.index(i);
            // One arg() call with all five values replaces them in a single pass, so a percent
            // sign in a title cannot be taken for a place marker.
            list.append(QStringLiteral("%1 | %2 %3 | %4 | %5")
                            .arg(index.data(MenuBarDigest::SectionRole).toString(),
                                 index.data(MenuBarDigest::IconRole).toString(),
                                 index.data(MenuBarDigest::ColorNameRole).toString(),
                                 index.data(MenuBarDigest::TitleRole).toString(),
                                 index.data(MenuBarDigest::TrailingRole).toString()));
        }
        return list;
    }

    // The four figures, "Available Dropping Expiring Attention", and the Attention colour.
    static QString tiles(const MenuBarDigest &digest)
    {
        QStringList figures;
        const QList<MenuBarTile> list = digest.tileList();
        for (const MenuBarTile &tile : list)
            figures.append(QString::number(tile.figure));
        // With any other number of tiles the colour is left out, so the comparison fails instead
        // of reading past the list.
        return figures.join(u' ') + QStringLiteral(" ") + (list.size() == 4 ? list.at(3).colorName : QString());
    }

private Q_SLOTS:
    // Titles, relative times and grouped numbers are compared as US English text, whatever the
    // machine is set to.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        clock = std::make_unique<FixedClock>(now());
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
    }
    void cleanup()
    {
        // In the reverse order of init(), so the app is gone before its clock is.
        app.reset();
        clock.reset();
    }

    void oneDomainLandsInItsSections_data()
    {
        QTest::addColumn<QString>("kind");   // "watched" or "owned"
        QTest::addColumn<QString>("stage");  // watched: the stored stage text
        // 999 stands for none because 0 and negative days are real cases here.
        QTest::addColumn<int>("estimate");   // watched: days to the estimate; 999: none
        QTest::addColumn<int>("days");       // watched: expiry of the stored lookup; owned: renewal; 999: none
        QTest::addColumn<QStringList>("statuses"); // owned
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("figures");
        const QStringList none;
        // What the tiles read when no section has anything, with Attention in its resting colour.
        const QString quiet = QStringLiteral("0 0 0 0 secondaryText");

        // Both dates would suit another section, 3 days to the estimate and 2 to the expiry, but
        // the released stage keeps the domain in this one.
        QTest::newRow("released counts in available only")
            << "watched" << "released" << 3 << 2 << none
            << QStringList{"Available domains | available systemGreen | a.com | Available now"} << "1 0 0 0 secondaryText";
        // With the next row this pins the edge of the window: day 30 counts, day 31 does not.
        QTest::newRow("redemption estimate at 30 days is in")
            << "watched" << "redemption" << 30 << 999 << none
            << QStringList{"Becoming available | timer systemPink | a.com | ~30d"} << "0 1 0 0 secondaryText";
        QTest::newRow("redemption estimate at 31 days is out")
            << "watched" << "redemption" << 31 << 999 << none << none << quiet;
        // A day count is shown from 1 up; an estimate of today or earlier reads Any day and keeps
        // its place in the section.
        QTest::newRow("an estimate passed yesterday stays")
            << "watched" << "pendingDelete" << -1 << 999 << none
            << QStringList{"Becoming available | target systemPurple | a.com | Any day"} << "0 1 0 0 secondaryText";
        QTest::newRow("estimate a day away")
            << "watched" << "expired" << 1 << 999 << none
            << QStringList{"Becoming available | hourglass appGold | a.com | ~1d"} << "0 1 0 0 secondaryText";
        QTest::newRow("estimate today")
            << "watched" << "unknown" << 0 << 999 << none
            << QStringList{"Becoming available | clock systemGray | a.com | Any day"} << "0 1 0 0 secondaryText";
        // Handled like the stage "unknown": the estimate in 4 days counts, while the expiry in 5
        // days does not, as that takes the active stage.
        QTest::newRow("a stage no version knows: neither released nor active")
            << "watched" << "vanishing" << 4 << 5 << none
            << QStringList{"Becoming available | clock systemGray | a.com | ~4d"} << "0 1 0 0 secondaryText";
        QTest::newRow("expired watched never in the expirations")
            << "watched" << "expired" << 999 << 5 << none << none << quiet;
        QTest::newRow("active watched expiring in 5 days")
            << "watched" << "active" << 999 << 5 << none
            << QStringList{"Upcoming expirations | watch systemOrange | a.com | 5d"} << "0 0 1 0 secondaryText";
        // One domain may stand in two sections and count in two tiles. An expiry of 0 days is
        // today and reads 0d, not Expired.
        QTest::newRow("active watched with an estimate and an expiry")
            << "watched" << "active" << 12 << 0 << none
            << QStringList{"Becoming available | registered systemOrange | a.com | ~12d",
                           "Upcoming expirations | watch systemOrange | a.com | 0d"}
            << "0 1 1 0 secondaryText";
        // The window is the 30 days that environment() gives by default. A renewal inside it puts
        // the domain in the expirations and also in Requires attention, where the text spells the
        // days out.
        QTest::newRow("owned renewing in 30 days is in, and needs attention")
            << "owned" << "" << 999 << 30 << none
            << QStringList{"Upcoming expirations | portfolio systemOrange | a.com | 30d",
                           "Requires attention | warning systemRed | a.com | Renews in 30 days"}
            << "0 0 1 1 systemRed";
        QTest::newRow("owned renewing in 31 days is out")
            << "owned" << "" << 999 << 31 << none << none << quiet;
        // A passed renewal stays listed with Expired in place of a day count, and the reason for
        // attention becomes the lapsed registration.
        QTest::newRow("owned renewal passed 3 days ago")
            << "owned" << "" << 999 << -3 << none
            << QStringList{"Upcoming expirations | portfolio systemOrange | a.com | Expired",
                           "Requires attention | warning systemRed | a.com | Registration expired"}
            << "0 0 1 1 systemRed";
        // The renewal is 200 days off, so the registry status alone calls for attention and
        // Expiring stays 0.
        QTest::newRow("owned with a worrying registry status")
            << "owned" << "" << 999 << 200 << QStringList{"clientHold"}
            << QStringList{"Requires attention | warning systemRed | a.com | Registry status needs review"}
            << "0 0 0 1 systemRed";
        QTest::newRow("owned without issues") << "owned" << "" << 999 << 200 << none << none << quiet;
    }
    void oneDomainLandsInItsSections()
    {
        QFETCH(QString, kind);
        QFETCH(QString, stage);
        QFETCH(int, estimate);
        QFETCH(int, days);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, expected);
        QFETCH(QString, figures);
        const auto optional = [](int value) { return value == 999 ? std::nullopt : std::optional<int>(value); };
        if (kind == QLatin1String("watched"))
            watched(QStringLiteral("a.com"), stage, optional(estimate), optional(days));
        else
            owned(QStringLiteral("a.com"), optional(days), statuses);
        save();

        MenuBarDigest digest(environment());
        // Checks that the model keeps to the item model contract and reports a breach as a test
        // failure.
        QAbstractItemModelTester tester(&digest, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(rows(digest), expected);
        QCOMPARE(tiles(digest), figures);
        QCOMPARE(digest.isEmpty(), expected.isEmpty());
    }

    void expirationDaysAndOwnership()
    {
        // An owned renewal 3 days past, an unreadable stored lookup, and one domain both owned
        // and watched 7 days away (watched seeded first): owned goes ahead on equal days.
        watched(QStringLiteral("twin.com"), QStringLiteral("active"), {}, 7);
        // Gets a readable lookup expiring in 2 days, which is then overwritten by bytes that do
        // not parse. With no expiry to read, the domain drops out of the list, where it would
        // otherwise stand ahead of twin.com.
        auto *broken = watched(QStringLiteral("broken.com"), QStringLiteral("active"), {}, 2);
        broken->setLookupData(QByteArray("{not json"));
        owned(QStringLiteral("twin.com"), 7);
        owned(QStringLiteral("late.com"), -3);
        save();

        MenuBarDigest digest(environment());
        // The fields are domain, days and whether it is owned. Order is by days, so the lapsed -3
        // leads.
        const QList<MenuBarExpiration> expected = {
            {QStringLiteral("late.com"), -3, true},
            {QStringLiteral("twin.com"), 7, true},
            {QStringLiteral("twin.com"), 7, false},
        };
        QCOMPARE(digest.upcomingExpirations(), expected);
    }

    void sectionsListFiveWhileTilesCountAll_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("figures");
        // The seeded days run from -2 to 5, all inside the window, and each such renewal also
        // needs attention, hence 8 in both tiles while the section shows 5.
        QTest::newRow("eight expirations") << "expiring" << 8 << 5 << "0 0 8 8 systemRed";
        QTest::newRow("seven dropping") << "dropping" << 7 << 5 << "0 7 0 0 secondaryText";
        QTest::newRow("seven available, no limit") << "available" << 7 << 7 << "7 0 0 0 secondaryText";
    }
    void sectionsListFiveWhileTilesCountAll()
    {
        QFETCH(QString, what);
        QFETCH(int, count);
        QFETCH(int, shown);
        QFETCH(QString, figures);
        // Seeded latest first, so the order on screen is the section's own.
        for (int i = count - 1; i >= 0; --i) {
            const QString domain = QStringLiteral("d%1.com").arg(i);
            if (what == QLatin1String("expiring"))
                owned(domain, i - 2);
            else if (what == QLatin1String("dropping"))
                watched(domain, QStringLiteral("redemption"), i);
            else
                watched(domain, QStringLiteral("released"));
        }
        save();

        MenuBarDigest digest(environment());
        QCOMPARE(tiles(digest), figures);
        QStringList domains;
        for (int i = 0; i < digest.rowCount(); ++i) {
            // Expiring domains are listed again under Requires attention, so for them only the
            // rows of the expirations section are collected.
            if (what != QLatin1String("expiring")
                || digest.index(i).data(MenuBarDigest::SectionRole).toString() == QLatin1String("Upcoming expirations"))
                domains.append(digest.index(i).data(MenuBarDigest::DomainRole).toString());
        }
        QCOMPARE(domains.size(), shown);
        // The released domains are seeded without a date to sort by, so for them only the number
        // is checked.
        if (what != QLatin1String("available")) {
            for (int i = 0; i < shown; ++i)
                QCOMPARE(domains.at(i), QStringLiteral("d%1.com").arg(i));
        }
    }

    void ideaRow_data()
    {
        // One entry per idea: {2, 1} makes two ideas with 2 and 1 available domains, which the
        // digest sums into a single row reading 3 idea domains.
        QTest::addColumn<QList<int>>("available"); // available domains per idea
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QStringList>("expected");
        // Archived ideas count for nothing, even with available domains.
        QTest::newRow("all archived") << QList<int>{2, 1} << true << QStringList();
        QTest::newRow("one") << QList<int>{1} << false
                             << QStringList{"Available domains | idea appGold | 1 idea domain | Available"};
        QTest::newRow("three over two ideas") << QList<int>{2, 1} << false
                                              << QStringList{"Available domains | idea appGold | 3 idea domains | Available"};
        QTest::newRow("none available") << QList<int>{0} << false << QStringList();
    }
    void ideaRow()
    {
        QFETCH(QList<int>, available);
        QFETCH(bool, archived);
        QFETCH(QStringList, expected);
        int n = 0;
        for (int count : available)
            idea(QStringLiteral("idea%1").arg(n++), count, archived);
        save();

        MenuBarDigest digest(environment());
        QCOMPARE(rows(digest), expected);
        // The "Available" tile counts what its section lists: the idea domains too.
        int listed = 0;
        if (!archived) {
            for (int count : available)
                listed += count;
        }
        QCOMPARE(digest.tileList().at(0).figure, listed);
        QCOMPARE(digest.availableIdeaCount(), listed);
    }

    // One definition per figure: for renewal dates around today, long past ones included, the
    // tray's "Expiring" and "Attention" tiles, the portfolio's "Renewals" and "Needs attention"
    // and the sidebar's attention count agree, and move on together when the day turns.
    void figuresAgreeAroundToday_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("expiring");
        QTest::addColumn<bool>("attention");
        QTest::addColumn<bool>("expiringTomorrow");
        // Attention has no lower bound: a registration lapsed 400 days ago still counts, while
        // Expiring reaches back 30 days at most.
        QTest::newRow("lapsed 400 days ago") << -400 << false << true << false;
        QTest::newRow("lapsed 31 days ago") << -31 << false << true << false;
        // The past edge of Expiring: 30 days ago is in, and a day later, at 31, it is out. The
        // future edge works the other way round: 31 days ahead is out today and comes in tomorrow.
        QTest::newRow("lapsed 30 days ago") << -30 << true << true << false;
        QTest::newRow("lapsed yesterday") << -1 << true << true << true;
        QTest::newRow("today") << 0 << true << true << true;
        QTest::newRow("tomorrow") << 1 << true << true << true;
        QTest::newRow("in 30 days") << 30 << true << true << true;
        QTest::newRow("in 31 days") << 31 << false << false << true;
        QTest::newRow("in 200 days") << 200 << false << false << false;
    }
    void figuresAgreeAroundToday()
    {
        QFETCH(int, days);
        QFETCH(bool, expiring);
        QFETCH(bool, attention);
        QFETCH(bool, expiringTomorrow);
        // With the next line this puts one domain on both lists: Expiring counts it twice,
        // Attention and the portfolio's figures once.
        owned(QStringLiteral("a.com"), days);
        watched(QStringLiteral("a.com"), QStringLiteral("active"), {}, days);
        save();

        // Only the context is set, so today and the warning window are not the pinned values of
        // environment().
        MenuBarDigest::Environment live;
        live.context = &context();
        MenuBarDigest digest(live);
        PortfolioModel portfolio(&context());
        SidebarModel *sidebar = app->state->sidebar();
        sidebar->refresh();
        // A failing QCOMPARE leaves only this lambda, so the steps after the call still run.
        const auto check = [&](bool expectExpiring, bool expectAttention) {
            const QList<MenuBarTile> tiles = digest.tileList();
            QCOMPARE(tiles.at(2).figure, expectExpiring ? 2 : 0); // the owned renewal and the watched expiry
            QCOMPARE(portfolio.renewingCount(), expectExpiring ? 1 : 0);
            QCOMPARE(tiles.at(3).figure, expectAttention ? 1 : 0);
            QCOMPARE(portfolio.attentionCount(), expectAttention ? 1 : 0);
            // The number of owned domains, with an exclamation mark added when one needs
            // attention.
            QCOMPARE(sidebar->figures().portfolio.text, expectAttention ? QStringLiteral("1 !") : QStringLiteral("1"));
        };
        check(expiring, attention);

        // The day turns (not a store change): each follows on its own clock tick.
        clock->advance(24 * 3600);
        // inDays() counts from the start day, so after the advance the date is a day nearer: 31
        // becomes 30.
        QCOMPARE(Date::daysFromToday(inDays(days)), days - 1);
        digest.refresh();
        portfolio.followClock();
        sidebar->followClock();
        // Tomorrow's attention: renewals within the window, and every lapsed registration.
        check(expiringTomorrow, days - 1 <= 30);
    }

    // Counts are written with the locale's digits and grouping, in the tray, the lists and the
    // portfolio alike; checked under a second locale as well.
    void countsUseTheLocalesGrouping_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("thousands"); // 10000 as the locale writes it
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "10,000";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "10.000";
    }
    void countsUseTheLocalesGrouping()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, thousands);
        // A QLocale constructed without arguments is the current default, kept here to be put
        // back.
        const QLocale before;
        QLocale::setDefault(locale);
        // A failing QCOMPARE returns from the slot early; the guard restores the default locale on
        // that path too, so later slots still compare US English text.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        // The extra parentheses keep the macro from splitting the braces at their commas.
        QCOMPARE((MenuBarTile{QStringLiteral("Available"), 10000, {}, {}}).figureText(), thousands);
        QCOMPARE(MenuBarDigest::ideaRowTitle(10000), thousands + QStringLiteral(" idea domains"));
        QCOMPARE(IdeasListModel::countText(10000, QString()), thousands + QStringLiteral(" names"));
        QCOMPARE(PortfolioPresentation::subtitle(10000), thousands + QStringLiteral(" domains you own"));
        QCOMPARE(PortfolioPresentation::attentionCaption(0, 0, 10000), thousands + QStringLiteral(" couldn't be checked"));
        QCOMPARE(Monitor::summaryTitle(10000), thousands + QStringLiteral(" domains need attention"));
        // One takes the singular in both noun and verb.
        QCOMPARE(Monitor::summaryTitle(1), QStringLiteral("1 domain needs attention"));
    }

    void followsTheStoreAndTheWarningWindow()
    {
        MenuBarDigest::Environment live;
        live.context = &context();
        MenuBarDigest digest(live);
        QAbstractItemModelTester tester(&digest, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(digest.isEmpty());

        WatchedDomain *item = watched(QStringLiteral("soon.com"), QStringLiteral("redemption"), 10);
        // 35 days is outside the window until the setting is raised to 40 below.
        owned(QStringLiteral("mine.com"), 35);
        save();
        QCOMPARE(digest.becomingAvailable(), QStringList{QStringLiteral("soon.com")});
        QVERIFY(digest.upcomingExpirations().isEmpty());

        // The estimate of 10 days is still stored; the stage alone moves the domain from one
        // section to the other.
        item->setStageRaw(QStringLiteral("released"));
        save();
        QCOMPARE(digest.availableWatched(), QStringList{QStringLiteral("soon.com")});
        QVERIFY(digest.becomingAvailable().isEmpty());

        // Read from the settings at each derivation.
        Settings::instance()->setValue(SettingsKey::renewalWarningDays, 40);
        // Neither a save nor refresh() is needed for this: 35 days is inside a window of 40.
        QCOMPARE(digest.upcomingExpirations().size(), 1);

        // The day turns: the counts move with it.
        clock->advance(6 * 24 * 3600);
        digest.refresh();
        // 35 days less the 6 that have passed.
        QCOMPARE(digest.upcomingExpirations().at(0).days, 29);
    }

    void statusText_data()
    {
        QTest::addColumn<bool>("checking");
        QTest::addColumn<QDateTime>("lastSweep");
        QTest::addColumn<QString>("expected");
        // A running check takes precedence over the last sweep, whether there was one or not.
        QTest::newRow("checking before any sweep") << true << QDateTime() << "Checking\u2026";
        QTest::newRow("checking after a sweep") << true << now().addSecs(-60) << "Checking\u2026";
        QTest::newRow("no sweep yet") << false << QDateTime() << "Monitoring";
        QTest::newRow("just now") << false << now() << "Updated now";
        QTest::newRow("minutes") << false << now().addSecs(-300) << "Updated 5 minutes ago";
        QTest::newRow("yesterday") << false << now().addDays(-1) << "Updated yesterday";
    }
    void statusText()
    {
        QFETCH(bool, checking);
        QFETCH(QDateTime, lastSweep);
        QFETCH(QString, expected);
        // A static function that is given the time, so no digest or store takes part.
        QCOMPARE(MenuBarDigest::statusText(checking, lastSweep, now()), expected);
    }

    void statusFollowsTheMonitor()
    {
        watched(QStringLiteral("held.com"), QStringLiteral("active"));
        save();
        MenuBarDigest digest(environment());
        QSignalSpy changed(&digest, &MenuBarDigest::statusChanged);
        QCOMPARE(digest.status(), QStringLiteral("Monitoring"));

        // Held before the check starts, so the lookup stays open and the Checking state lasts long
        // enough to be seen.
        app->lookups.hold(QStringLiteral("held.com"));
        digest.checkEverything();
        QTRY_COMPARE(digest.status(), QStringLiteral("Checking\u2026"));
        QVERIFY(!changed.isEmpty());

        // Waits until the request has arrived, so that release() has something to let go.
        QTRY_COMPARE(app->lookups.waiting(), QStringList{QStringLiteral("held.com")});
        QVERIFY(app->lookups.release(QStringLiteral("held.com")));
        QTRY_COMPARE(digest.status(), QStringLiteral("Updated now"));
        clock->advance(300);
        // No refresh() in between: the status is worked out from the clock when it is read, even
        // though this environment pins today. 300 seconds make the 5 minutes.
        QCOMPARE(digest.status(), QStringLiteral("Updated 5 minutes ago"));
    }

    void rowsOpenTheirPlace_data()
    {
        // Rows are found by their title. mine.com stands under both expirations and attention, and
        // the first match, the expiration, is taken.
        QTest::addColumn<QString>("title");
        QTest::addColumn<SidebarSection>("section");
        QTest::addColumn<QStringList>("watchPath");
        QTest::addColumn<QStringList>("portfolioPath");
        QTest::newRow("available watched") << "free.com" << SidebarSection::watchlist << QStringList{"free.com"}
                                           << QStringList();
        // An idea row stands for the available domains of all ideas together, so it leads to the
        // list and leaves both paths empty.
        QTest::newRow("idea row") << "1 idea domain" << SidebarSection::ideas << QStringList() << QStringList();
        QTest::newRow("becoming available") << "soon.com" << SidebarSection::watchlist << QStringList{"soon.com"}
                                            << QStringList();
        QTest::newRow("owned expiration") << "mine.com" << SidebarSection::portfolio << QStringList()
                                          << QStringList{"mine.com"};
        QTest::newRow("watched expiration") << "theirs.com" << SidebarSection::watchlist << QStringList{"theirs.com"}
                                            << QStringList();
        QTest::newRow("attention") << "held.com" << SidebarSection::portfolio << QStringList()
                                   << QStringList{"held.com"};
    }
    void rowsOpenTheirPlace()
    {
        QFETCH(QString, title);
        QFETCH(SidebarSection, section);
        QFETCH(QStringList, watchPath);
        QFETCH(QStringList, portfolioPath);
        watched(QStringLiteral("free.com"), QStringLiteral("released"));
        idea(QStringLiteral("bright"), 1);
        watched(QStringLiteral("soon.com"), QStringLiteral("pendingDelete"), 3);
        owned(QStringLiteral("mine.com"), 4);
        watched(QStringLiteral("theirs.com"), QStringLiteral("active"), {}, 9);
        // The renewal is 300 days away, so this domain is listed for its status only.
        owned(QStringLiteral("held.com"), 300, {QStringLiteral("serverHold")});
        save();

        Navigation *navigation = app->state->navigation();
        // Something to be cleared: a selected collection and a stale path.
        navigation->setSection(SidebarSection::ideas);
        navigation->selectProject(context().insert(new Project(QStringLiteral("Picks"), QString(), 0)));
        save();
        MenuBarDigest digest(environment());
        int row = -1;
        for (int i = 0; i < digest.rowCount(); ++i) {
            if (row < 0 && digest.index(i).data(MenuBarDigest::TitleRole).toString() == title)
                row = i;
        }
        // A title that is not found ends the slot here, before open() is given -1.
        QVERIFY(row >= 0);
        // Drops what was recorded before, so the first call found below is the one open() made.
        app->windows.calls.clear();
        digest.open(row);
        QCOMPARE(navigation->section(), section);
        QCOMPARE(navigation->watchPath(), watchPath);
        QCOMPARE(navigation->portfolioPath(), portfolioPath);
        QVERIFY(!navigation->selectedProject());
        // value(0) gives an empty string when nothing was called, so that case fails the
        // comparison instead of the index.
        QCOMPARE(app->windows.calls.value(0), QStringLiteral("front:main"));
    }

    void productPageCarriesTheReferral()
    {
        MenuBarDigest digest(environment());
        digest.openProductPage();
        QCOMPARE(app->urls.opened.size(), 1);
        QCOMPARE(app->urls.opened.at(0).scheme(), QStringLiteral("https"));
        // The whole query is compared, so an added parameter would fail here too.
        QCOMPARE(app->urls.opened.at(0).query(), QStringLiteral("ref=menubar"));
    }

    void captureSavesOnlyWhatItCan_data()
    {
        QTest::addColumn<QString>("text");
        // Whether the field may be emptied. Text that saved nothing stays in the field, where it
        // can be corrected.
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("toast");
        QTest::newRow("spaces save nothing") << "   " << false << "" << "";
        // A no-break space counts as blank like a tab. Blank input gets no toast, unlike text that
        // cannot be used.
        QTest::newRow("tab and no-break space") << "\t\u00A0" << false << "" << "";
        // The surrounding spaces are trimmed and the bare name is given the extension com.
        QTest::newRow("padded name") << "  acme  " << true << "acme.com" << "";
        QTest::newRow("punctuation") << "!!!" << false << "" << "\u201C!!!\u201D isn't a usable domain";
        // The accented letter is kept and written in its ASCII form, while the symbol is dropped.
        // What remains is a usable name, so it is saved without a toast.
        QTest::newRow("another script, the symbol left out") << "caf\u00E9\u2603" << true << "xn--caf-dma.com" << "";
    }
    void captureSavesOnlyWhatItCan()
    {
        QFETCH(QString, text);
        QFETCH(bool, cleared);
        QFETCH(QString, saved);
        QFETCH(QString, toast);
        MenuBarDigest digest(environment());
        QCOMPARE(digest.submitCapture(text), cleared);
        QStringList domains;
        const QList<Idea *> ideas = context().fetch<Idea>();
        for (Idea *item : ideas)
            domains.append(item->primaryDomain());
        // An empty `saved` means no idea at all in the store, not an idea with an empty domain.
        QCOMPARE(domains, saved.isEmpty() ? QStringList() : QStringList{saved});
        const std::optional<Toast> shown = app->state->toasts()->toast();
        // A missing toast is read as an empty message, so an empty `toast` column stands for
        // silence.
        QCOMPARE(shown ? shown->message : QString(), toast);
    }
};

QTEST_MAIN(TestMenuBarDigest)
#include "tst_menubardigest.moc"
