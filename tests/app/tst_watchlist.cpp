/*
 * Qt Test cases that check the watchlist at two levels. The table-driven slots build plain
 * WatchEntry values or dates and hand them to static functions of WatchlistModel, WatchCard,
 * WatchDetailModel and LifecycleTrack, with no store involved. Other slots start an AppFixture,
 * insert objects into its context, save, and read the answers back from a live model, so they also
 * check that the model follows the store. Each slot runs with a FixedClock that init() creates and
 * cleanup() destroys, and under a default locale set once at the start; the expected dates, day
 * counts and digit grouping depend on both.
 */
#include <QtTest>

#include "AppFixture.h"
#include "Clock.h"
#include "DomainEvent.h"
#include "DomainLookupService.h"
#include "FixedClock.h"
#include "watchlist/LifecycleTrack.h"
#include "ModelContext.h"
#include "Settings.h"
#include "common/TimeText.h"
#include "watchlist/WatchDetailModel.h"
#include "WatchedDomain.h"
#include "watchlist/WatchlistModel.h"

#include <QAbstractItemModelTester>

// The watchlist's rules: which domains a filter and a search keep and in what order, the
// counters and the subtitle, what a card and the detail page say, and the lifecycle milestones.
class TestWatchlist : public QObject
{
    Q_OBJECT

private:
    // Wednesday 16 December 2026, 10:00 UTC.
    static QDateTime now() { return QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC); }
    // Counts calendar days from the fixed moment and keeps 10:00 UTC, with negative values in the
    // past: inDays(12) is 28 December 2026 and inDays(-3) is 13 December.
    static QDateTime inDays(int days) { return now().addDays(days); }

    // An entry as the list reads it; `days` is the estimate's distance from today.
    static WatchEntry entry(const QString &domain, const QString &stageRaw, std::optional<int> days = std::nullopt,
                            const QDateTime &expires = {}, qint64 id = 0)
    {
        WatchEntry e;
        e.id = id;
        e.domain = domain;
        // The text may name no stage, as "lapsed" does in several rows below. The result is stored
        // unchecked, so the rules under test meet that case too.
        e.stage = lifecycleStageFromText(stageRaw);
        // The date and the day count are set together or both left empty, so a rule sees the same
        // estimate whichever of the two it reads. With 40 days they are 25 January 2027 and 40.
        if (days) {
            e.estimatedAvailableAt = inDays(*days);
            e.daysUntilAvailable = days;
        }
        e.expiresAt = expires;
        return e;
    }

    // Sorts a copy of the entries with the model's own comparison and returns only the names,
    // which keeps the expected values short. The sort has to be a stable one: sortIsStable()
    // relies on equal entries staying in input order, which std::sort would not promise.
    static QStringList order(QList<WatchEntry> entries, WatchlistModel::Sort sort)
    {
        std::stable_sort(entries.begin(), entries.end(), [sort](const WatchEntry &a, const WatchEntry &b) {
            return WatchlistModel::inIncreasingOrder(sort, a, b);
        });
        QStringList domains;
        for (const WatchEntry &e : entries)
            domains.append(e.domain);
        return domains;
    }

    // Reads the names through rowCount(), index() and data(), the way a view does, so the result
    // reflects the filter, the search and the sort in force at that moment.
    static QStringList rows(const WatchlistModel &model)
    {
        QStringList domains;
        for (int i = 0; i < model.rowCount(); ++i)
            domains.append(model.index(i).data(WatchlistModel::DomainRole).toString());
        return domains;
    }

    std::unique_ptr<FixedClock> clock;

private Q_SLOTS:
    // Expected texts such as "~1,000 days" and "Mar 5, 2026" are US English, so without this line
    // they would depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Qt Test calls init() and cleanup() around each data row, not just around each slot. A row
    // therefore starts with a fresh clock, and the previous one is gone before the next is made.
    void init() { clock = std::make_unique<FixedClock>(now()); }
    void cleanup() { clock.reset(); }

    // The rows fix three independent rules. Available follows the released stage. Soon means at
    // most 30 days ahead, past dates included, but not for a released name: 30 days passes, 31
    // does not, and released with 5 days does not. Dropping follows the expired, redemption and
    // pendingDelete stages whatever the estimate, so a name in redemption with 30 days is in both
    // Soon and Dropping.
    void filters_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("days"); // -999: no estimate
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("soon");
        QTest::addColumn<bool>("dropping");
        QTest::newRow("expired, 40 days ahead") << "expired" << 40 << false << false << true;
        QTest::newRow("active, 3 days past") << "active" << -3 << false << true << false;
        QTest::newRow("released, 5 days ahead") << "released" << 5 << true << false << false;
        QTest::newRow("redemption, 30 days") << "redemption" << 30 << false << true << true;
        QTest::newRow("pending delete, 31 days") << "pendingDelete" << 31 << false << false << true;
        QTest::newRow("active, no estimate") << "active" << -999 << false << false << false;
        QTest::newRow("text naming no stage, 2 days") << "lapsed" << 2 << false << true << false;
    }
    void filters()
    {
        QFETCH(QString, stage);
        QFETCH(int, days);
        // The sentinel has to become an empty optional here. Passed on as a number it would be a
        // date 999 days past, and the "no estimate" row would count as soon, just as -3 does.
        const WatchEntry e = entry("acme.com", stage, days == -999 ? std::nullopt : std::optional<int>(days));
        QVERIFY(WatchlistModel::passes(WatchlistModel::All, e));
        // QTEST compares with the column of that name in the current row, so the string must match
        // the one given to addColumn().
        QTEST(WatchlistModel::passes(WatchlistModel::Available, e), "available");
        QTEST(WatchlistModel::passes(WatchlistModel::Soon, e), "soon");
        QTEST(WatchlistModel::passes(WatchlistModel::Dropping, e), "dropping");
    }

    void sorts_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("expected");
        // Two groups, released before the rest, each ordered by nearest estimate with a missing
        // one last: 90 and none among the released, then 3, 50 and none.
        QTest::newRow("possible drop: released first, missing estimate last")
            << int(WatchlistModel::Drop) << QStringList{"r-late.com", "r-none.com", "a-soon.com", "b-late.com", "u-none.com"};
        // The stage plays no part here. The dates run -10, 20, 40 days; u-none.com and r-late.com
        // have no expiry and tie, so they keep their order in the input list.
        QTest::newRow("expiry: missing lookup or date last")
            << int(WatchlistModel::Expiry) << QStringList{"b-late.com", "a-soon.com", "r-none.com", "u-none.com", "r-late.com"};
        QTest::newRow("name") << int(WatchlistModel::Name)
                              << QStringList{"a-soon.com", "b-late.com", "r-late.com", "r-none.com", "u-none.com"};
    }
    void sorts()
    {
        QFETCH(int, sort);
        // The input order matches none of the expected results, so a comparison that did nothing
        // would fail each row. Moving u-none.com after r-late.com would change the expected expiry
        // order.
        const QList<WatchEntry> entries{
            entry("u-none.com", "lapsed"),
            entry("b-late.com", "active", 50, inDays(-10)),
            entry("r-none.com", "released", std::nullopt, inDays(40)),
            entry("a-soon.com", "expired", 3, inDays(20)),
            entry("r-late.com", "released", 90),
        };
        QTEST(order(entries, WatchlistModel::Sort(sort)), "expected");
    }

    // Equal keys keep the store's order, both ways.
    void sortIsStable()
    {
        const QList<WatchEntry> entries{entry("b.com", "active"), entry("a.com", "active"), entry("c.com", "released"),
                                        entry("d.com", "released")};
        // b.com stays ahead of a.com, which shows that a tie is not settled by name. Under Expiry
        // all four entries lack a date, so the whole list comes back as it went in.
        QCOMPARE(order(entries, WatchlistModel::Drop), (QStringList{"c.com", "d.com", "b.com", "a.com"}));
        QCOMPARE(order(entries, WatchlistModel::Expiry), (QStringList{"b.com", "a.com", "c.com", "d.com"}));
    }

    void searchText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("search");
        // Spaces and tabs are cut from both ends and the text is lower-cased. A line break is not
        // cut, so QString::trimmed(), which removes that as well, would fail the next row.
        QTest::newRow("spaces and tabs") << " \tAcme  " << "acme";
        QTest::newRow("line break kept") << "acme\n" << "acme\n";
        QTest::newRow("inner space kept") << "ac me" << "ac me";
    }
    void searchText()
    {
        QFETCH(QString, typed);
        QTEST(WatchlistModel::searchText(typed), "search");
    }

    void countdown_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("days"); // -999: no estimate
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("color");
        // An estimate of zero or fewer days reads "Any day" instead of a count, so a negative
        // number is not shown to the user.
        QTest::newRow("past") << "active" << -2 << "Any day" << "until possible drop" << "accent";
        QTest::newRow("today") << "pendingDelete" << 0 << "Any day" << "until possible drop" << "accent";
        QTest::newRow("one day") << "redemption" << 1 << "~1 day" << "until possible drop" << "accent";
        QTest::newRow("two days") << "redemption" << 2 << "~2 days" << "until possible drop" << "accent";
        QTest::newRow("a thousand days, grouped") << "active" << 1000 << "~1,000 days" << "until possible drop" << "primary";
        // The colour changes between these two rows: up to and including 14 days it is the accent,
        // from 15 on the primary colour.
        QTest::newRow("14") << "expired" << 14 << "~14 days" << "until possible drop" << "accent";
        QTest::newRow("15") << "expired" << 15 << "~15 days" << "until possible drop" << "primary";
        // The released stage wins over the estimate: 40 days would otherwise read "~40 days" in
        // the primary colour.
        QTest::newRow("released, any estimate") << "released" << 40 << "Available" << "register now" << "green";
        QTest::newRow("none") << "active" << -999 << "\u2014" << "" << "tertiary";
    }
    void countdown()
    {
        QFETCH(QString, stage);
        QFETCH(int, days);
        const WatchCard::Countdown c =
            WatchCard::countdown(entry("acme.com", stage, days == -999 ? std::nullopt : std::optional<int>(days)));
        QTEST(c.text, "text");
        QTEST(c.caption, "caption");
        QTEST(c.colorName, "color");
        // Only the dash is drawn without emphasis. An estimate is enough to make the text strong,
        // and so is the released stage on its own.
        QCOMPARE(c.strong, days != -999 || stage == "released");
    }

    void segments_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("filled");
        // The bar fills one segment per stage reached, from 1 for active to 5 for released.
        QTest::newRow("active") << "active" << 1;
        QTest::newRow("expired") << "expired" << 2;
        QTest::newRow("redemption") << "redemption" << 3;
        QTest::newRow("pendingDelete") << "pendingDelete" << 4;
        QTest::newRow("released") << "released" << 5;
        QTest::newRow("unknown") << "unknown" << 0;
        QTest::newRow("names no stage") << "lapsed" << 0;
    }
    void segments()
    {
        QFETCH(QString, stage);
        // shownStage() gives a stage even when the entry's text named none, so "lapsed" fills 0
        // segments just as "unknown" does.
        QTEST(WatchCard::filledSegments(entry("a.com", stage).shownStage()), "filled");
    }

    // Takes one entry through three states, each step adding to the last: nothing looked up yet, a
    // successful check, then an error on top of it.
    void statusText()
    {
        WatchEntry e = entry("acme.com", "active");
        QCOMPARE(WatchCard::statusText(e, now()), QStringLiteral("Checking\u2026"));
        e.expiresAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
        e.registrar = QStringLiteral("Example Registrar, Inc.");
        e.lastCheckedAt = now().addSecs(-2 * 3600);
        QCOMPARE(WatchCard::statusText(e, now()),
                 QStringLiteral("Expires Mar 5, 2026 \u00B7 Example Registrar, Inc. \u00B7 Checked 2 hr. ago"));
        // The expiry, registrar and check time are still set, so this shows that an error replaces
        // the whole line and is not appended to it.
        e.lastError = QStringLiteral("The registry did not answer");
        QCOMPARE(WatchCard::statusText(e, now()), QStringLiteral("The registry did not answer"));
    }

    // Both limits belong to the wide layout: the list is compact only below 720 and the detail
    // page stacks only below 760.
    void widths()
    {
        QVERIFY(WatchlistModel::isCompact(719.9));
        QVERIFY(!WatchlistModel::isCompact(720));
        QVERIFY(WatchDetailModel::isStacked(759.9));
        QVERIFY(!WatchDetailModel::isStacked(760));
    }

    void watchableDomain_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("domain");
        QTest::newRow("pasted address") << "https://www.Acme.com/x" << "acme.com";
        QTest::newRow("bare label") << "acme" << "";
        QTest::newRow("empty") << "" << "";
        // Letters outside ASCII come back as the A-label, the same form in which
        // listOverTheStore() puts such a name into the store.
        QTest::newRow("letters outside ASCII") << QString::fromUtf8("bücher.com") << "xn--bcher-kva.com";
        QTest::newRow("emoji") << QString::fromUtf8("\U0001F600.com") << "";
    }
    void watchableDomain()
    {
        QFETCH(QString, typed);
        QTEST(WatchlistModel::watchableDomain(typed), "domain");
    }

    // The list over a real store: counters over every item, the subtitle, the empty states, and
    // Reset keeping the search.
    void listOverTheStore()
    {
        AppFixture app;
        QVERIFY(app.start());
        // The model is declared after the fixture whose context it points to, so it is destroyed
        // first.
        WatchlistModel model(&app.context(), app.state->monitor());
        // The tester watches the model through all the changes below and reports an inconsistent
        // signal or index as a test failure. As the model's child it is deleted with it.
        new QAbstractItemModelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest, &model);
        QCOMPARE(model.subtitle(), QStringLiteral("0 watching"));
        QCOMPARE(model.emptyKind(), EmptyKind::nothingYet);

        // Inserts without saving, so several items can share one save(). Expectations about the
        // model are checked only after that save.
        const auto add = [&](const QString &domain, const QString &stage, std::optional<int> days) {
            auto *item = new WatchedDomain(domain);
            item->setStageRaw(stage);
            if (days)
                item->setEstimatedAvailableAt(inDays(*days));
            app.context().insert(item);
        };
        add("acme.com", "active", 12);
        add("brightpath.io", "redemption", 40);
        add("sunny.dev", "active", std::nullopt);
        QVERIFY(app.context().save());
        QCOMPARE(model.subtitle(), QStringLiteral("3 watching"));
        QCOMPARE(rows(model), (QStringList{"acme.com", "brightpath.io", "sunny.dev"}));

        // Only the object is changed and saved; refresh() is not called, so the model has to pick
        // up the new stage from the save. Released names come first, which moves sunny.dev from
        // last place to the top.
        app.state->navigation()->findWatched(QStringLiteral("sunny.dev"))->setStageRaw(QStringLiteral("released"));
        QVERIFY(app.context().save());
        QCOMPARE(model.subtitle(), QStringLiteral("3 watching \u00B7 1 available now"));
        QCOMPARE(rows(model), (QStringList{"sunny.dev", "acme.com", "brightpath.io"}));
        // Each name is counted once beyond the total: sunny.dev is released, acme.com is 12 days
        // away, and brightpath.io is in redemption, its 40 days keeping it out of the thirty-day
        // count.
        QCOMPARE((QList<int>{model.total(), model.availableNow(), model.withinThirtyDays(), model.dropping()}),
                 (QList<int>{3, 1, 1, 1}));

        model.setQuery(QStringLiteral("  ACME\t"));
        QCOMPARE(rows(model), QStringList{"acme.com"});
        // The line break survives searchText(), so no name matches. The total stays at 3 because
        // the counters ignore the search, and the empty state is noMatch, not nothingYet.
        model.setQuery(QStringLiteral("acme\n"));
        QCOMPARE(model.emptyKind(), EmptyKind::noMatch);
        QCOMPARE(model.total(), 3);

        // A name in another script is found by the name shown and by its A-label.
        add("xn--bcher-kva.de", "active", 50);
        QVERIFY(app.context().save());
        model.setQuery(QString::fromUtf8("Bücher"));
        QCOMPARE(rows(model), QStringList{"xn--bcher-kva.de"});
        model.setQuery(QStringLiteral("xn--bc"));
        QCOMPARE(rows(model), QStringList{"xn--bcher-kva.de"});
        // Puts the store back to three names. This one contains an "a" as well, so leaving it in
        // would add a row to the last comparison below.
        app.context().remove(app.state->navigation()->findWatched(QStringLiteral("xn--bcher-kva.de")));
        QVERIFY(app.context().save());

        // "a" matches acme.com and brightpath.io but not sunny.dev. A search alone does not count
        // as an active filter, which is why resetFilters() can leave it in place.
        model.setQuery(QStringLiteral("a"));
        QVERIFY(!model.filtersActive());
        model.setFilter(WatchlistModel::Dropping);
        model.setSort(WatchlistModel::Name);
        QVERIFY(model.filtersActive());
        QCOMPARE(rows(model), QStringList{"brightpath.io"});
        model.resetFilters();
        QVERIFY(!model.filtersActive());
        QCOMPARE(model.query(), QStringLiteral("a"));
        QCOMPARE(rows(model), (QStringList{"acme.com", "brightpath.io"}));
    }

    // Counts follow the locale's digits and grouping, here German's.
    void countsUnderASecondLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // QCOMPARE returns from the slot when it fails, so the locale is restored by a guard.
        // initTestCase() runs only once, and without the guard later slots would still see German
        // grouping.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        QCOMPARE(WatchCard::countdown(entry("acme.com", "active", 1500)).text, QStringLiteral("~1.500 days"));
        QCOMPARE(WatchCard::countdown(entry("acme.com", "active", 1)).text, QStringLiteral("~1 day"));
        // Only the number follows the locale; the words stay English. The panel is given a date
        // and works out the 2,000 days itself.
        QCOMPARE(WatchDetailModel::statusPanel(LifecycleStage::active, inDays(2000)).headline, QStringLiteral("~2.000 days"));
    }

    // After the store failed to read, the list says it could not be read: not "0 watching" and
    // not "Nothing on your radar".
    void unreadableListSaysSo()
    {
        AppFixture app;
        QVERIFY(app.start());
        app.context().insert(new WatchedDomain(QStringLiteral("acme.com")));
        QVERIFY(app.context().save());
        // With the table renamed, a query on it fails while the database stays open. This is done
        // before the model is built, so the model meets the failure on its first read.
        QVERIFY(app.context().store().exec(QStringLiteral("ALTER TABLE watched_domain RENAME TO watched_gone")));
        WatchlistModel model(&app.context(), app.state->monitor());
        new QAbstractItemModelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest, &model);
        QCOMPARE(model.emptyKind(), EmptyKind::unreadable);
        QCOMPARE(model.subtitle(), QStringLiteral("Couldn't read the watchlist"));
        QVERIFY(model.unreadable());

        // Readable again: the list and its count come back.
        QVERIFY(app.context().store().exec(QStringLiteral("ALTER TABLE watched_gone RENAME TO watched_domain")));
        // The table was renamed by plain SQL and not by a save through the context, so the model
        // is told to read again.
        model.refresh();
        QCOMPARE(model.emptyKind(), EmptyKind::notEmpty);
        QCOMPARE(model.subtitle(), QStringLiteral("1 watching"));
    }

    // A watch whose save the store refuses says so, not "Watching".
    void refusedWatchSaysSo()
    {
        AppFixture app;
        QVERIFY(app.start());
        // Makes the store reject inserts into this one table, so the watch fails at its save and
        // not earlier.
        QVERIFY(app.refuseWrites("INSERT", "watched_domain"));
        app.state->operations()->watch(WatchlistModel::watchableDomain(QStringLiteral("https://www.Acme.com/x")));
        QCOMPARE(app.state->toasts()->toast()->message, QStringLiteral("Couldn't save: disk is full"));
    }

    // The panel's rules differ from the card's countdown(): an estimate is drawn in the primary
    // colour however near it is, so 12 days is "primary" here and "accent" there, and the caption
    // carries the date.
    void statusPanel_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("days"); // -999: no estimate
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("note");
        QTest::newRow("released, whatever the estimate")
            << "released" << 12 << "Available now" << "green" << "Register it before someone else does" << "";
        // The note about renewal appears for the active stage only; redemption with the same 12
        // days has none.
        QTest::newRow("active, 12 days") << "active" << 12 << "~12 days" << "primary"
                                         << "Possible drop \u00B7 Dec 28, 2026" << "if the owner doesn't renew";
        QTest::newRow("redemption, 12 days")
            << "redemption" << 12 << "~12 days" << "primary" << "Possible drop \u00B7 Dec 28, 2026" << "";
        QTest::newRow("one day") << "expired" << 1 << "~1 day" << "primary" << "Possible drop \u00B7 Dec 17, 2026" << "";
        QTest::newRow("today") << "pendingDelete" << 0 << "Any day now" << "primary"
                               << "Possible drop \u00B7 Dec 16, 2026" << "";
        // Once the date has passed the headline stops counting, but the caption still names the
        // estimated day, here 4 days before 16 December.
        QTest::newRow("past") << "expired" << -4 << "Any day now" << "primary" << "Possible drop \u00B7 Dec 12, 2026" << "";
        QTest::newRow("no estimate") << "expired" << -999 << "\u2014" << "tertiary" << "Waiting for registry data" << "";
    }
    void statusPanel()
    {
        QFETCH(QString, stage);
        QFETCH(int, days);
        // The stage is dereferenced unchecked, so each row must name a real one; "lapsed" is no
        // option here. A missing estimate is passed as a null QDateTime.
        const WatchDetailModel::StatusPanel panel = WatchDetailModel::statusPanel(
            *lifecycleStageFromText(stage), days == -999 ? QDateTime() : inDays(days));
        QTEST(panel.headline, "headline");
        QTEST(panel.headlineColor, "color");
        QTEST(panel.caption, "caption");
        QTEST(panel.note, "note");
    }

    void historyNewestTwentyFirst()
    {
        QList<CheckEntry> history;
        // Builds the history oldest first: index 0 is 30 days old and index 29 one day old. The
        // five newest entries are then altered, one for each wording to check.
        for (int i = 0; i < 30; ++i)
            history.append(CheckEntry{now().addDays(i - 30), Availability::registered, LifecycleStage::active});
        // An error without a message of its own falls back to "Check failed".
        history[29] = CheckEntry{now().addSecs(-60), Availability::error, LifecycleStage::active};
        // Availability is still registered, so the row would read "Taken" like the untouched ones;
        // the expired stage turns it into "Grace".
        history[28].stage = LifecycleStage::expired;
        history[27] = CheckEntry{now().addDays(-3), Availability::error, LifecycleStage::active, std::nullopt,
                                 QStringLiteral("Timed out")};
        // A check with no network: the short word and the reason, not the whole sentence.
        history[26] = CheckEntry{now().addDays(-4), Availability::error, LifecycleStage::active, std::nullopt,
                                 LookupText::offlineMessage(QStringLiteral("Connection refused"))};
        history[25] = CheckEntry{now().addDays(-5), Availability::error, LifecycleStage::active, std::nullopt,
                                 LookupText::offline};
        // The rows come back newest first and stop at 20, so row n shows history[29 - n]. The
        // last, row 19, is history[10], and the ten oldest checks are left out.
        const QList<CheckHistoryRow> rows = WatchDetailModel::historyRows(history);
        QCOMPARE(rows.size(), 20);
        QCOMPARE(rows.first().outcome, QStringLiteral("Check failed"));
        QCOMPARE(rows.at(1).outcome, QStringLiteral("Grace"));
        QCOMPARE(rows.at(2).outcome, QStringLiteral("Timed out"));
        QCOMPARE(rows.at(3).outcome, QStringLiteral("Offline \u00B7 Connection refused"));
        QCOMPARE(rows.at(4).outcome, QStringLiteral("Offline"));
        QCOMPARE(rows.at(5).outcome, QStringLiteral("Taken"));
        QCOMPARE(rows.last().dateText, TimeText::dayAndTime(history.at(10).date));
    }

    // The page over a real store: the item's rows, its newest 20 watch events, the removal that
    // turns it into "Not watched", and unreadable stored data.
    void detailOverTheStore()
    {
        AppFixture app;
        QVERIFY(app.start());
        WatchDetailModel detail(&app.context(), app.state->monitor());
        QSignalSpy changes(&detail, &WatchDetailModel::changed);
        // The domain is set before any such item exists and is not set again. The page must
        // therefore find the item by itself once it has been inserted and saved.
        detail.setDomain(QStringLiteral("acme.com"));
        QVERIFY(!detail.found());
        QCOMPARE(detail.notWatchedMessage(), QStringLiteral("acme.com isn't on your watchlist."));

        auto *item = new WatchedDomain(QStringLiteral("acme.com"));
        DomainLookup lookup;
        lookup.domain = QStringLiteral("acme.com");
        lookup.availability = Availability::registered;
        lookup.expiresAt = now().addDays(-3);
        lookup.statuses = {QStringLiteral("client transfer prohibited"), QStringLiteral("server hold")};
        item->setLookup(lookup);
        // Names no stage, so the page falls back to "unknown" with its explanation and marks no
        // milestone as current.
        item->setStageRaw(QStringLiteral("lapsed"));
        item->setDnsResolves(false);
        item->setDnsNameservers({QStringLiteral("ns1.example.net"), QStringLiteral("ns2.example.net")});
        app.context().insert(item);
        // Event 0 is 25 hours old and Event 24 one hour old. Newest first and cut at 20, the
        // timeline runs from Event 24 down to Event 5.
        for (int i = 0; i < 25; ++i) {
            auto *event = new DomainEvent(QStringLiteral("acme.com"), EventKind::stageChange, EventSource::watch,
                                          QStringLiteral("Event %1").arg(i), {}, false);
            event->setDate(now().addSecs(-3600 * (25 - i)));
            app.context().insert(event);
        }
        // Same domain but another source: the timeline shows watch events only, so this one must
        // not appear in it.
        app.context().insert(new DomainEvent(QStringLiteral("acme.com"), EventKind::renewal, EventSource::portfolio,
                                             QStringLiteral("Not ours"), {}, false));
        QVERIFY(app.context().save());

        QVERIFY(detail.found());
        QCOMPARE(detail.stage(), QStringLiteral("unknown"));
        QCOMPARE(detail.explanation(), QStringLiteral("The lifecycle stage couldn't be determined."));
        QCOMPARE(detail.currentMilestone(), -1);
        QCOMPARE(detail.registrar(), QStringLiteral("\u2014"));
        QCOMPARE(detail.expires(), QStringLiteral("Dec 13, 2026 (3 days ago)"));
        QCOMPARE(detail.statusLabels(), (QStringList{"client transfer prohibited", "server hold"}));
        QCOMPARE(detail.dnsStatus(), QStringLiteral("Not resolving"));
        QCOMPARE(detail.dnsStatusTone(), QStringLiteral("orange"));
        QCOMPARE(detail.addresses(), QStringLiteral("None"));
        QCOMPARE(detail.nameservers(), QStringLiteral("ns1.example.net\nns2.example.net"));
        QCOMPARE(detail.lastChecked(), QStringLiteral("\u2014"));
        QCOMPARE(detail.timeline().size(), 20);
        QCOMPARE(detail.timeline().first().title, QStringLiteral("Event 24"));
        QCOMPARE(detail.timeline().last().title, QStringLiteral("Event 5"));
        QCOMPARE(detail.confirmationTitle(), QStringLiteral("Stop watching acme.com?"));

        // Unreadable lookup and history: dashes, no pills, no checks.
        item->setLookupData(QByteArray("{not json"));
        item->setHistoryData(QByteArray("[1, 2"));
        QVERIFY(app.context().save());
        QCOMPARE((QStringList{detail.registrar(), detail.registered(), detail.expires(), detail.lastChanged()}),
                 (QStringList(4, QStringLiteral("\u2014"))));
        QVERIFY(detail.statusLabels().isEmpty());
        QVERIFY(detail.history().isEmpty());

        // Unwatching deletes the item's watch events along with it. The count below filters on the
        // source, so the portfolio event does not enter into it.
        app.state->operations()->unwatch(item);
        QVERIFY(!detail.found());
        QCOMPARE(app.context().fetchCount<DomainEvent>(Predicate::equal("sourceRaw", QStringLiteral("watch"))), 0);
    }

    void milestones_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("estimate");
        QTest::addColumn<int>("grace");
        QTest::addColumn<QStringList>("dates");
        const QDateTime noon(QDate(2027, 3, 4), QTime(12, 0), Qt::UTC);
        // The dates are counted back from the estimate: 4 March less 5 days is 27 February, less
        // 30 is 28 January, less 45 is 14 December. A longer grace moves only the Grace date, to
        // 29 November for 60 days.
        QTest::newRow("defaults") << "UTC" << noon << 45
                                  << QStringList{"\u2014", "Dec 14, 2026", "Jan 28, 2027", "Feb 27, 2027", "Mar 4, 2027"};
        QTest::newRow("grace 60") << "UTC" << noon << 60
                                  << QStringList{"\u2014", "Nov 29, 2026", "Jan 28, 2027", "Feb 27, 2027", "Mar 4, 2027"};
        // Half past midnight on the first of April in Berlin, after the clocks went forward on 28
        // March: five calendar days back is still half past midnight, on the 27th.
        const QDateTime afterSpring(QDate(2027, 4, 1), QTime(0, 30), QTimeZone("Europe/Berlin"));
        // Subtracting five times 24 hours would land at 23:30 on 26 March, since the day of the
        // change has only 23 hours, and each earlier date would be a day off as well.
        QTest::newRow("across a daylight-saving change")
            << "Europe/Berlin" << afterSpring << 45
            << QStringList{"\u2014", "Jan 11, 2027", "Feb 25, 2027", "Mar 27, 2027", "Apr 1, 2027"};
    }
    void milestones()
    {
        QFETCH(QString, zone);
        QFETCH(QDateTime, estimate);
        QFETCH(int, grace);
        // The clock of init() puts the zone back.
        Clock::setTimeZoneOverride(QTimeZone(zone.toUtf8()));
        QStringList dates;
        QStringList titles;
        // The three numbers are the grace, redemption and pending delete periods in days, in that
        // order. No lookup is passed, so Registered has no date and shows a dash.
        for (const LifecycleMilestone &m : LifecycleTrack::milestones(estimate, std::nullopt, {grace, 30, 5})) {
            dates.append(m.dateText());
            titles.append(m.title);
        }
        QTEST(dates, "dates");
        QCOMPARE(titles, (QStringList{"Registered", "Grace", "Redemption", "Pending delete", "Available"}));
        QCOMPARE(LifecycleTrack::footer({grace, 30, 5}),
                 QStringLiteral("Estimates assume a %1-day grace, 30-day redemption and 5-day pending delete period.").arg(grace));
    }

    // Without an estimate, Grace is the registry's expiry and Registered its creation.
    void milestonesWithoutEstimate()
    {
        DomainLookup lookup;
        lookup.createdAt = QDateTime(QDate(2019, 5, 2), QTime(9, 0), Qt::UTC);
        lookup.expiresAt = QDateTime(QDate(2027, 5, 2), QTime(9, 0), Qt::UTC);
        QStringList dates;
        // The three later milestones stay dashes: they are not projected forward from the expiry,
        // even though the periods are known.
        for (const LifecycleMilestone &m : LifecycleTrack::milestones({}, lookup, {45, 30, 5}))
            dates.append(m.dateText());
        QCOMPARE(dates, (QStringList{"May 2, 2019", "May 2, 2027", "\u2014", "\u2014", "\u2014"}));
        // The result is an index into the five milestones, counted from 0, with -1 for a stage
        // that has no place among them.
        QCOMPARE(LifecycleTrack::currentIndex(LifecycleStage::redemption), 2);
        QCOMPARE(LifecycleTrack::currentIndex(LifecycleStage::unknown), -1);
    }
};

// The Q_OBJECT class is defined in this .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestWatchlist)
#include "tst_watchlist.moc"
