/*
 * Pins down how owned domains are summed up and listed: the free functions that turn a snapshot, a
 * day count or a cost into text and tones, and the models that show the results. Data-driven tests
 * feed the free functions directly, while the model tests insert domains into a temporary store,
 * save, and read back counts, captions and card roles. Saving is the step that carries an edit to
 * an open model. Settings changes arrive without a save, and a move of the clock arrives through
 * followClock.
 */
#include <QtTest>

#include "AppFixture.h"
#include "DayHelpers.h"
#include "FixedClock.h"
#include "IconImageProvider.h"
#include "Monitor.h"
#include "portfolio/OwnedDetailModel.h"
#include "OwnedDomain.h"
#include "portfolio/PortfolioModel.h"
#include "portfolio/PortfolioPresentation.h"
#include "Settings.h"
#include "TempSettings.h"
#include "TempStore.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroTask>

#include <cmath>
#include <limits>

using namespace PortfolioPresentation;
using Kind = HealthCheck::Kind;
using Filter = PortfolioModel::Filter;
using Sort = PortfolioModel::Sort;

namespace {

// The one moment the tests count days from. Noon leaves twelve hours before midnight, which
// dayCountsFollowTheClockIntoTheNextDay uses up in steps of eleven hours and one hour.
const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);

// Keeps the checks in the order given and lets a kind appear twice, which
// tilesKeepTheirOrderAndTheFirstCheck relies on. Each detail is built from the kind, such as "dns
// detail", so a test can tell whose detail a tile shows. The certificate and DNS parts stay at
// their defaults.
HealthSnapshot snapshotOf(const QList<std::pair<Kind, HealthState>> &checks)
{
    HealthSnapshot snapshot;
    snapshot.checkedAt = now;
    for (const auto &[kind, state] : checks)
        snapshot.checks.append(HealthCheck{kind, state, toText(kind) + QStringLiteral(" detail")});
    return snapshot;
}

// Eight checks, `good` of them good and the rest in `rest`, spf/dmarc/... last.
HealthSnapshot scored(int good, HealthState rest = HealthState::warning)
{
    // The first `good` kinds in allKinds order pass and the others get `rest`. With good = 6 that
    // is six passes and two warnings, a score of 6/8 = 0.75; with good = 0 and unknown as the
    // rest, nothing counts as checked.
    QList<std::pair<Kind, HealthState>> checks;
    const QList<Kind> kinds = HealthCheck::allKinds();
    for (int i = 0; i < kinds.size(); ++i)
        checks.append({kinds.at(i), i < good ? HealthState::good : rest});
    return snapshotOf(checks);
}

// Inserts without saving, so a caller has to save the context before it expects a model to show
// the item. The returned pointer stays usable for later edits while the context lives.
OwnedDomain *owned(ModelContext &context, const QString &domain, std::optional<int> renewalDays = std::nullopt,
                   const QStringList &tags = {})
{
    auto *item = context.insert(new OwnedDomain(domain));
    // Tests whether a number was given, not its value: 0 sets a renewal date of today, while no
    // number leaves the domain undated.
    if (renewalDays)
        item->setRenewalDate(now.addDays(*renewalDays));
    item->setTags(tags);
    return item;
}

} // namespace

// QtTest runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its rows. Tests that need settings, a clock or a store make their own, so no saved
// item passes from one to the next; the default locale is what they share.
class TestPortfolioModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Counts are grouped the locale's way; the tests read them in American English.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void tileColorIsTheScalarSumInThePalette()
    {
        // The sum is 97 + 98 + 99 = 294, and 294 mod 12 leaves 6. An empty name sums to 0 and
        // takes the first colour.
        QCOMPARE(tileColorIndex(QStringLiteral("abc")), 6);
        QCOMPARE(tileColorIndex(QString()), 0);
        // A scalar outside the basic plane counts once, as its code point.
        QCOMPARE(tileColorIndex(QString::fromUcs4(U"\U0001F600")), int(0x1F600 % 12));
    }

    // Each row gives one snapshot and one issue list with both results, because the two functions
    // look at different things: overallHealth weighs the issues too, healthScore takes the
    // snapshot alone.
    void overallHealthAndScore_data()
    {
        QTest::addColumn<std::optional<HealthSnapshot>>("snapshot");
        QTest::addColumn<QStringList>("issues");
        QTest::addColumn<HealthState>("state");
        QTest::addColumn<double>("score");

        // A score of 2.0 lies above the best real score of 1.0. Sorting by health puts low scores
        // first, so domains with nothing known come after the fully healthy ones, as
        // sortsAreStable shows.
        QTest::newRow("no snapshot") << std::optional<HealthSnapshot>() << QStringList() << HealthState::unknown << 2.0;
        QTest::newRow("no snapshot, issues") << std::optional<HealthSnapshot>() << QStringList{"Renews today"}
                                             << HealthState::unknown << 2.0;
        // Nothing graded is nothing known, not healthy.
        QTest::newRow("no checks") << std::optional(HealthSnapshot{}) << QStringList() << HealthState::unknown << 2.0;
        QTest::newRow("no check could be made") << std::optional(scored(0, HealthState::unknown)) << QStringList()
                                                << HealthState::unknown << 2.0;
        QTest::newRow("all good") << std::optional(scored(8)) << QStringList() << HealthState::good << 1.0;
        QTest::newRow("warnings") << std::optional(scored(6)) << QStringList() << HealthState::warning << 0.75;
        // One bad check makes the whole state bad, however many pass, while the score still counts
        // it as one miss in eight: 7/8.
        QTest::newRow("a bad check") << std::optional(scored(7, HealthState::bad)) << QStringList()
                                     << HealthState::bad << 7.0 / 8.0;
        // An issue turns the state bad although all eight checks pass, and the score stays at 1.0
        // because it never sees the issue.
        QTest::newRow("an issue") << std::optional(scored(8)) << QStringList{"Renews today"} << HealthState::bad << 1.0;
    }

    void overallHealthAndScore()
    {
        QFETCH(std::optional<HealthSnapshot>, snapshot);
        QFETCH(QStringList, issues);
        QFETCH(HealthState, state);
        QFETCH(double, score);
        QCOMPARE(overallHealth(snapshot, issues), state);
        QCOMPARE(healthScore(snapshot), score);
    }

    // The bar fills as the renewal comes nearer: the fraction is 1 - days/365, held at 1.0 from
    // the day itself onwards and at no less than 0.02 for far dates. An undated domain gets 0.0,
    // so an empty bar differs from a distant renewal.
    void renewalTextAndBar_data()
    {
        QTest::addColumn<std::optional<int>>("days");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("urgent"); // at a window of 30
        QTest::addColumn<QString>("figure");

        QTest::newRow("undated") << std::optional<int>() << "Renewal date unknown" << 0.0 << false << "—";
        QTest::newRow("1 day past") << std::optional(-1) << "Expired 1 day ago" << 1.0 << true << "Expired";
        QTest::newRow("12 days past") << std::optional(-12) << "Expired 12 days ago" << 1.0 << true << "Expired";
        QTest::newRow("today") << std::optional(0) << "Renews today" << 1.0 << true << "0 days";
        QTest::newRow("tomorrow") << std::optional(1) << "Renews in 1 day" << 1.0 - 1.0 / 365 << true << "1 day";
        // The day count is grouped as 1,000 because initTestCase set the default locale to
        // American English; under another default this text would differ.
        QTest::newRow("lapsed long ago") << std::optional(-1000) << "Expired 1,000 days ago" << 1.0 << true << "Expired";
        QTest::newRow("1,000 days") << std::optional(1000) << "Renews in 1,000 days" << 0.02 << false << "1,000 days";
        // The window includes its last day: 30 days at a window of 30 is urgent, and 31 in the
        // next row is not.
        QTest::newRow("at the window") << std::optional(30) << "Renews in 30 days" << 1.0 - 30.0 / 365 << true
                                       << "30 days";
        QTest::newRow("past the window") << std::optional(31) << "Renews in 31 days" << 1.0 - 31.0 / 365 << false
                                         << "31 days";
        // 73 days is a fifth of 365, so the bar stands at 1 - 0.2 = 0.8. In the next row 1 -
        // 400/365 would fall below zero, and the floor of 0.02 takes over.
        QTest::newRow("73 days") << std::optional(73) << "Renews in 73 days" << 0.8 << false << "73 days";
        QTest::newRow("400 days") << std::optional(400) << "Renews in 400 days" << 0.02 << false << "400 days";
    }

    void renewalTextAndBar()
    {
        QFETCH(std::optional<int>, days);
        QFETCH(QString, text);
        QFETCH(double, fraction);
        QFETCH(bool, urgent);
        QFETCH(QString, figure);
        QCOMPARE(renewalText(days), text);
        // An absolute tolerance also fits rows that expect 0.0, where a relative one would leave
        // no room at all. The message prints the fraction found, which QVERIFY2 would not show by
        // itself.
        QVERIFY2(std::abs(renewalFraction(days) - fraction) < 1e-9, qPrintable(QString::number(renewalFraction(days))));
        QCOMPARE(renewalUrgent(days, 30), urgent);
        QCOMPARE(renewalFigure(days), figure);
    }

    void ringAndPill()
    {
        // With nothing checked there is no ratio to show, so a count of 0 of 0 becomes a dash and
        // a sentence of its own instead of "0/0".
        QCOMPARE(ringLabel(0, 0), QStringLiteral("—"));
        QCOMPARE(ringHelp(0, 0), QStringLiteral("Not checked yet"));
        QCOMPARE(ringLabel(3, 8), QStringLiteral("3/8"));
        QCOMPARE(ringHelp(3, 8), QStringLiteral("3 of 8 health checks pass"));

        // The fields are passes, checks made, and checks that could not be made, in that order.
        const HealthCount allGood{8, 8, 0};
        // Without issues and without a snapshot there is no pill at all, which is different from a
        // pill with empty text. Issues come first: they give an orange pill even when the count is
        // all good.
        QCOMPARE(healthPill({}, false, {}), std::nullopt);
        QCOMPARE(healthPill({}, true, allGood), (HealthPill{"Healthy", "green", false}));
        QCOMPARE(healthPill({"A"}, false, {}), (HealthPill{"A", "orange", true}));
        // The pill names the first issue and counts the others after it, so two issues read "A +1"
        // and three read "A +2".
        QCOMPARE(healthPill({"A", "B"}, true, allGood), (HealthPill{"A +1", "orange", true}));
        QCOMPARE(healthPill({"A", "B", "C"}, true, allGood), (HealthPill{"A +2", "orange", true}));
    }

    // A check that could not be made (offline, no answer) is no pass: it stays out of the ring,
    // the score and "Healthy", and the texts say how many could not be checked.
    void uncheckedCountsNowhere_data()
    {
        // The first three columns say how many of the eight kinds get each state. The others are
        // expected values, looked up by column name, so a name here has to match the one used in
        // the test body.
        QTest::addColumn<int>("good");
        QTest::addColumn<int>("unknown");
        QTest::addColumn<int>("warning");
        QTest::addColumn<QString>("ring");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("pillTone");
        QTest::addColumn<QString>("scoreText");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<double>("score");
        QTest::newRow("offline: nothing could be checked")
            << 0 << 8 << 0 << "—" << "Couldn't check" << "Couldn't check" << "neutral" << "Couldn't check" << "neutral"
            << 2.0;
        QTest::newRow("all pass") << 8 << 0 << 0 << "8/8" << "8 of 8 health checks pass" << "Healthy" << "green"
                                  << "8/8 checks pass" << "green" << 1.0;
        // The pill and the tone part ways here: 5 of the 5 checks made pass, so the tone is green
        // and the score 1.0, but the pill stays neutral and withholds "Healthy" because three
        // kinds are still unknown.
        QTest::newRow("some could not be checked")
            << 5 << 3 << 0 << "5/5" << "5 of 5 health checks pass · 3 couldn't be checked" << "3 couldn't be checked"
            << "neutral" << "5/5 checks pass · 3 couldn't be checked" << "green" << 1.0;
        // Six passes, one unknown and one warning leave seven checks made, so the ring reads 6/7.
        // The warning decides the tone, while the pill reports the check that could not be made.
        QTest::newRow("a warning and an unknown") << 6 << 1 << 1 << "6/7" << "6 of 7 health checks pass · 1 couldn't be checked"
                                                  << "1 couldn't be checked" << "neutral"
                                                  << "6/7 checks pass · 1 couldn't be checked" << "amber" << 6.0 / 7.0;
    }

    void uncheckedCountsNowhere()
    {
        QFETCH(int, good);
        QFETCH(int, unknown);
        QFETCH(int, warning);
        QList<std::pair<Kind, HealthState>> checks;
        const QList<Kind> kinds = HealthCheck::allKinds();
        // Hands out states by position: first the passes, then the unknowns, then the warnings,
        // and bad for whatever is left. For 6, 1 and 1, positions 0 to 5 are good, 6 is unknown
        // and 7 is a warning.
        for (int i = 0; i < kinds.size(); ++i) {
            const HealthState state = i < good            ? HealthState::good
                : i < good + unknown                       ? HealthState::unknown
                : i < good + unknown + warning             ? HealthState::warning
                                                           : HealthState::bad;
            checks.append({kinds.at(i), state});
        }
        const std::optional<HealthSnapshot> snapshot = snapshotOf(checks);
        const HealthCount count = healthCount(snapshot);
        // Checked means the eight kinds less the unknown ones, so passes and failures both count
        // as checked.
        QCOMPARE(count, (HealthCount{good, 8 - unknown, unknown}));
        // QTEST compares with the named column of the current row, which saves a QFETCH for values
        // used once.
        QTEST(ringLabel(count.good, count.checked), "ring");
        QTEST(ringHelp(count.good, count.checked, count.unchecked), "help");
        const std::optional<HealthPill> pill = healthPill({}, true, count);
        // The test has to stop here when there is no pill, since the next lines read through the
        // optional.
        QVERIFY(pill);
        QTEST(pill->text, "pill");
        QTEST(pill->tone, "pillTone");
        QTEST(scorePillText(count), "scoreText");
        QTEST(healthToneName(overallHealth(snapshot, {})), "tone");
        QFETCH(double, score);
        QVERIFY(std::abs(healthScore(snapshot) - score) < 1e-9);
        // A check that ran without an answer keeps its own detail behind a prefix, as in "Couldn't
        // check — dns detail". That sets it apart from a kind with no check at all, which reads
        // "Not checked yet".
        for (const HealthTile &tile : healthTiles(snapshot)) {
            if (tile.state == HealthState::unknown)
                QCOMPARE(tile.detail, QStringLiteral("Couldn't check — ") + toText(tile.kind) + QStringLiteral(" detail"));
        }
    }

    // The offline portfolio: every owned domain's checks could not run. No card, ring or caption
    // says healthy; the caption says how many could not be checked.
    void offlinePortfolioIsNotHealthy()
    {
        // Locals are destroyed in reverse order, so the model and its tester go before the store
        // whose context they use. Keep the settings, clock and store declared ahead of the models.
        TempSettings settings;
        FixedClock clock(now);
        TempStore store;
        QVERIFY(store.isValid());
        ModelContext &context = store.context();
        // The model is made while the store is still empty, so the counts below also prove that it
        // takes up items saved later.
        PortfolioModel model(&context);
        // Checks the model's indexes and signals against Qt's rules whenever it changes. Without a
        // mode argument it reports failures through QtTest, as the tests that name the mode do.
        QAbstractItemModelTester tester(&model);
        for (int i = 0; i < 3; ++i)
            owned(context, QStringLiteral("d%1.com").arg(i), 200)->setSnapshot(scored(0, HealthState::unknown));
        owned(context, "fine.com", 200)->setSnapshot(scored(8));
        QVERIFY(context.save());
        // Each renewal is 200 days off, far outside the window, so it raises no issue. That leaves
        // the three unchecked domains as the one thing the caption can mention.
        QCOMPARE(model.uncheckedCount(), 3);
        QCOMPARE(model.attentionCount(), 0);
        QCOMPARE(model.attentionCaption(), QStringLiteral("3 couldn't be checked"));
        // The four domains share a renewal date, so the loop picks what to expect by each row's
        // domain and does not depend on how ties are ordered.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            const bool fine = index.data(PortfolioModel::DomainRole).toString() == QLatin1String("fine.com");
            QCOMPARE(index.data(PortfolioModel::PillTextRole).toString(),
                     fine ? QStringLiteral("Healthy") : QStringLiteral("Couldn't check"));
            QCOMPARE(index.data(PortfolioModel::RingLabelRole).toString(), fine ? QStringLiteral("8/8") : QStringLiteral("—"));
            QCOMPARE(index.data(PortfolioModel::HealthToneRole).toString(),
                     fine ? QStringLiteral("green") : QStringLiteral("neutral"));
        }
    }

    void captions()
    {
        QCOMPARE(subtitle(0), QStringLiteral("0 domains you own"));
        QCOMPARE(subtitle(1), QStringLiteral("1 domain you own"));
        QCOMPARE(subtitle(12), QStringLiteral("12 domains you own"));
        QCOMPARE(renewalsCaption(1), QStringLiteral("next 1 days"));
        // The arguments are domains with DNS or SSL issues, domains needing attention, and domains
        // that could not be checked. The first that is not zero picks the text, and "all healthy"
        // is left for when none is.
        QCOMPARE(attentionCaption(2, 5), QStringLiteral("2 with DNS or SSL issues"));
        QCOMPARE(attentionCaption(0, 1), QStringLiteral("renewals or registry status"));
        QCOMPARE(attentionCaption(0, 0), QStringLiteral("all healthy"));
        QCOMPARE(removeTitle("a.com"), QStringLiteral("Remove a.com from your portfolio?"));
        QCOMPARE(scorePillText({6, 8, 0}), QStringLiteral("6/8 checks pass"));
        QCOMPARE(attentionCaption(0, 0, 12), QStringLiteral("12 couldn't be checked"));
        // Attention outranks unchecked: with 2 and 12 the caption still speaks of renewals, and
        // the 12 go unmentioned.
        QCOMPARE(attentionCaption(0, 2, 12), QStringLiteral("renewals or registry status"));
    }

    // The menu shows these texts; the model takes only the cases, so a translated menu still
    // filters.
    void filterAndSortLabels()
    {
        QCOMPARE(PortfolioModel::filterLabel(Filter::attention), QStringLiteral("Needs Attention"));
        QCOMPARE(PortfolioModel::sortLabel(Sort::added), QStringLiteral("Recently Added"));
        // The order matters as well as the texts, since the lists are compared entry by entry.
        QCOMPARE(PortfolioModel::filterLabels(),
                 (QStringList{"All", "Needs Attention", "Renewing Soon", "DNS / SSL Issues"}));
        QCOMPARE(PortfolioModel::sortLabels(), (QStringList{"Renewal Date", "Health", "Name", "Recently Added"}));
    }

    void tilesKeepTheirOrderAndTheFirstCheck()
    {
        HealthSnapshot snapshot = snapshotOf({{Kind::dmarc, HealthState::warning},
                                              {Kind::ssl, HealthState::bad},
                                              {Kind::dns, HealthState::good},
                                              {Kind::ssl, HealthState::good}});
        const QList<HealthTile> tiles = healthTiles(snapshot);
        QList<Kind> kinds;
        for (const HealthTile &tile : tiles)
            kinds.append(tile.kind);
        QCOMPARE(kinds, HealthCheck::allKinds());
        QCOMPARE(tiles.at(0), (HealthTile{Kind::dns, "DNS", "dns", HealthState::good, "dns detail"}));
        // The first ssl check is bad and the later one good; the tile keeps the first, so a later
        // duplicate cannot hide a failure.
        QCOMPARE(tiles.at(1), (HealthTile{Kind::ssl, "SSL", "ssl", HealthState::bad, "ssl detail"}));
        QCOMPARE(tiles.at(2), (HealthTile{Kind::nameservers, "Nameservers", "nameserver", HealthState::unknown,
                                          "Not checked yet"}));
        // The snapshot's one warning belongs to dmarc, so this also shows that dmarc is the last
        // of the eight tiles.
        QCOMPARE(tiles.at(7).state, HealthState::warning);

        for (const HealthTile &tile : healthTiles(std::nullopt)) {
            QCOMPARE(tile.state, HealthState::unknown);
            QCOMPARE(tile.detail, QStringLiteral("Not checked yet"));
        }
    }

    void certificateRows()
    {
        // certificate() is not handed a time, yet its expiry text counts days from today, so the
        // clock has to be pinned for "-3 days" to hold.
        FixedClock clock(now);
        // No snapshot means nobody has looked yet, while a snapshot without certificate data means
        // a look brought nothing back. The two must not share a message.
        QCOMPARE(certificate(std::nullopt).message, QStringLiteral("Not checked yet."));
        QCOMPARE(certificate(HealthSnapshot{}).message, QStringLiteral("No certificate could be retrieved."));

        HealthSnapshot snapshot;
        // The fields are validity, error text, expiry, issuer and subject. For an invalid
        // certificate the error text becomes the status, and the missing issuer shows as a dash.
        snapshot.ssl = SSLInfo{false, QStringLiteral("Expired certificate"), now.addDays(-3), {}, QStringLiteral("CN=a")};
        CertificateView view = certificate(snapshot);
        QVERIFY(view.hasCertificate);
        QCOMPARE(view.statusText, QStringLiteral("Expired certificate"));
        QCOMPARE(view.statusTone, QStringLiteral("orange"));
        QCOMPARE(view.expires, abbreviatedDate(now.addDays(-3)) + " (" + relativeDayText(-3) + ")");
        QCOMPARE(view.issuer, QStringLiteral("—"));
        QCOMPARE(view.subject, QStringLiteral("CN=a"));

        // Without an error text the status falls back to "Invalid". An expiry of this very moment
        // is still a date, counted as day 0, and must not turn into the dash used for no date.
        snapshot.ssl = SSLInfo{false, {}, now, {}, {}};
        QCOMPARE(certificate(snapshot).statusText, QStringLiteral("Invalid"));
        QCOMPARE(certificate(snapshot).expires, abbreviatedDate(now) + " (" + relativeDayText(0) + ")");
        snapshot.ssl = SSLInfo{true, {}, {}, QStringLiteral("R3"), {}};
        QCOMPARE(certificate(snapshot).statusText, QStringLiteral("Valid & trusted"));
        QCOMPARE(certificate(snapshot).statusTone, QStringLiteral("green"));
        QCOMPARE(certificate(snapshot).expires, QStringLiteral("—"));
    }

    void nameserversAndWebsite()
    {
        HealthSnapshot snapshot;
        snapshot.dns.nameservers = {"ns1.host.net", "ns2.host.net"};
        // The domain's own nameservers replace those found by the DNS check; the two lists are not
        // merged. The snapshot's list steps in when the domain has none.
        QCOMPARE(nameservers({"ns.own.net"}, snapshot), QStringList{"ns.own.net"});
        QCOMPARE(nameservers({}, snapshot), (QStringList{"ns1.host.net", "ns2.host.net"}));
        QCOMPARE(nameservers({}, std::nullopt), QStringList());

        QCOMPARE(websiteText(HTTPInfo{true, 200, {}, {}, {}}), QStringLiteral("HTTP 200"));
        QCOMPARE(websiteText(HTTPInfo{true, 301, {}, false, {}}), QStringLiteral("HTTP 301"));
        // The reason for the failure, here "timed out", is left out of the short text.
        QCOMPARE(websiteText(HTTPInfo{false, {}, {}, {}, QStringLiteral("timed out")}), QStringLiteral("Unreachable"));
    }

    void costFormatAndParse_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("read");

        const double inf = std::numeric_limits<double>::infinity();
        // The same cases run under each locale, with the locale name in the row name so that a
        // failure says which one it was.
        for (const char *name : {"en_US", "de_DE", "C"}) {
            const QLocale locale(QString::fromLatin1(name));
            const QByteArray n(name);
            // A round trip: what costText writes in a locale, currency sign and grouping included,
            // parseCost has to read back in that locale as the same number.
            QTest::newRow(n + " own format") << name << costText(12.5, locale) << std::optional(12.5);
            QTest::newRow(n + " grouped") << name << costText(1234.5, locale) << std::optional(1234.5);
            // Zero is a cost that was entered and comes back as 0.0, unlike the rows below, which
            // come back as no value.
            QTest::newRow(n + " zero") << name << costText(0, locale) << std::optional(0.0);
            QTest::newRow(n + " letters") << name << "abc" << std::optional<double>();
            QTest::newRow(n + " empty") << name << "" << std::optional<double>();
            QTest::newRow(n + " negative") << name << "-5" << std::optional<double>();
            QTest::newRow(n + " negative amount") << name << costText(-5, locale) << std::optional<double>();
            // Uses the locale's own spelling of infinity, since that is the text its number parser
            // would accept; the result has to be refused afterwards.
            QTest::newRow(n + " infinite") << name << locale.toString(inf) << std::optional<double>();
            QTest::newRow(n + " not a number") << name << "nan" << std::optional<double>();
            // The largest double is about 1.8e308, so this text is a well-formed number that no
            // double can hold.
            QTest::newRow(n + " huge") << name << "1e400" << std::optional<double>();
        }
        QTest::newRow("en_US plain") << "en_US" << "10" << std::optional(10.0);
        QTest::newRow("de_DE comma") << "de_DE" << "12,5" << std::optional(12.5);
    }

    void costFormatAndParse()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, read);
        QCOMPARE(parseCost(typed, QLocale(locale)), read);
    }

    void costTextUsesTheLocaleCurrency()
    {
        QCOMPARE(costText(12.5, QLocale("en_US")), QStringLiteral("$12.50"));
        // Checks the digits and the sign separately, because the spacing between them comes from
        // the locale data.
        QVERIFY(costText(12.5, QLocale("de_DE")).contains(QStringLiteral("12,50")));
        QVERIFY(costText(12.5, QLocale("de_DE")).contains(QStringLiteral("€")));
        QVERIFY(costText(12.5, QLocale::c()).startsWith(QStringLiteral("US$")));
    }

    void filtersAtTheWindowBounds()
    {
        TempSettings settings;
        FixedClock clock(now);
        TempStore store;
        QVERIFY(store.isValid());
        // 30 and 31 sit on either side of the default window, and -10 and -400 on either side of
        // the point where a lapsed domain stops counting as a renewal.
        owned(store.context(), "in.com", 30);
        owned(store.context(), "out.com", 31);
        owned(store.context(), "past.com", -10);
        // Lapsed long ago: no renewal coming up, but a registration that needs the user.
        owned(store.context(), "lapsed.com", -400);
        owned(store.context(), "undated.com");
        QVERIFY(store->save());

        PortfolioModel model(&store.context());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The default sort is by renewal date, earliest first, so the longest lapsed leads and the
        // undated domain comes last.
        QCOMPARE(model.visibleDomains(), (QStringList{"lapsed.com", "past.com", "in.com", "out.com", "undated.com"}));
        model.setFilter(Filter::renewing);
        QCOMPARE(model.visibleDomains(), (QStringList{"past.com", "in.com"}));
        QVERIFY(model.filtersActive());
        QCOMPARE(model.renewingCount(), 2);
        QCOMPARE(model.renewalsCaption(), QStringLiteral("next 30 days"));
        // Counts in.com, past.com and lapsed.com. The renewing count above is one lower because
        // lapsed.com needs attention but has no renewal coming up.
        QCOMPARE(model.attentionCount(), 3);
        QCOMPARE(model.attentionCaption(), QStringLiteral("renewals or registry status"));

        // No save or refresh follows: the open model picks up the setting by itself, and with the
        // renewing filter still on, out.com at 31 days joins the list.
        settings.settings()->setValue(SettingsKey::renewalWarningDays, 31);
        QCOMPARE(model.visibleDomains(), (QStringList{"past.com", "in.com", "out.com"}));
    }

    // The day counts are taken on one day; the next day they move on, with what depends on them.
    void dayCountsFollowTheClockIntoTheNextDay()
    {
        TempSettings settings;
        FixedClock clock(now);
        TempStore store;
        QVERIFY(store.isValid());
        owned(store.context(), "soon.com", 31);
        QVERIFY(store->save());

        PortfolioModel model(&store.context());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        OwnedDetailModel detail(&store.context());
        detail.setDomain("soon.com");
        QCOMPARE(model.index(0).data(PortfolioModel::RenewalTextRole).toString(), QStringLiteral("Renews in 31 days"));
        QCOMPARE(model.renewingCount(), 0);
        QCOMPARE(detail.renewalFigure(), QStringLiteral("31 days"));

        // Later the same day nothing moves; past midnight the card, the figures and the page do.
        clock.advance(11 * 3600);
        // The clock has already moved to 23:00, but the models look at it when followClock is
        // called, so the spies are in place in time to catch a wrong signal.
        QSignalSpy rows(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy page(&detail, &OwnedDetailModel::changed);
        model.followClock();
        detail.followClock();
        QCOMPARE(rows.size(), 0);
        QCOMPARE(page.size(), 0);
        // One more hour reaches midnight. Days are counted by calendar date, so 31 becomes 30 here
        // although just twelve hours have passed, and 30 falls inside the window.
        clock.advance(3600);
        model.followClock();
        detail.followClock();
        QCOMPARE(model.index(0).data(PortfolioModel::RenewalTextRole).toString(), QStringLiteral("Renews in 30 days"));
        QVERIFY(model.index(0).data(PortfolioModel::RenewalUrgentRole).toBool());
        QCOMPARE(model.renewingCount(), 1);
        QCOMPARE(detail.renewalFigure(), QStringLiteral("30 days"));
        QVERIFY(detail.renewalUrgent());
        QCOMPARE(page.size(), 1);
    }

    // An edit of a shown item, saved, reaches its card, and so does a new renewal window.
    void editsOfAShownItemReachItsCard()
    {
        TempSettings settings;
        FixedClock clock(now);
        TempStore store;
        QVERIFY(store.isValid());
        OwnedDomain *item = owned(store.context(), "shop.com");
        QVERIFY(store->save());
        PortfolioModel model(&store.context());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Asks for the index afresh on each call, because an index held across a save could be out
        // of date once the rows change.
        const auto card = [&model](int role) { return model.index(0).data(role); };
        QCOMPARE(card(PortfolioModel::RenewalTextRole).toString(), QStringLiteral("Renewal date unknown"));
        QCOMPARE(card(PortfolioModel::RingLabelRole).toString(), QStringLiteral("—"));

        item->setRenewalDate(now.addDays(5));
        item->setStatuses({"clientHold"});
        QVERIFY(store->save());
        QCOMPARE(card(PortfolioModel::RenewalTextRole).toString(), QStringLiteral("Renews in 5 days"));
        // The renewal issue is named first and the clientHold status is the one counted behind it.
        QCOMPARE(card(PortfolioModel::PillTextRole).toString(), QStringLiteral("Renews in 5 days +1"));
        QVERIFY(card(PortfolioModel::RenewalUrgentRole).toBool());

        item->setSnapshot(scored(8));
        item->setRenewalCost(20);
        QVERIFY(store->save());
        QCOMPARE(card(PortfolioModel::RingLabelRole).toString(), QStringLiteral("8/8"));
        QCOMPARE(card(PortfolioModel::CostTextRole).toString(), costText(20));
        QCOMPARE(model.annualCost(), 20.0);

        // Five days now lie outside a window of three, so the renewal issue drops out. The status
        // issue remains and moves up to be the pill's text.
        settings.settings()->setValue(SettingsKey::renewalWarningDays, 3);
        QVERIFY(!card(PortfolioModel::RenewalUrgentRole).toBool());
        QCOMPARE(card(PortfolioModel::PillTextRole).toString(), QStringLiteral("Registry status needs review"));
    }

    // A list made after another was let go takes up what that one derived, but never a value
    // whose item changed while no list was open, nor one of an earlier day.
    void aLaterListShowsWhatChangedMeanwhile()
    {
        TempSettings settings;
        FixedClock clock(now);
        TempStore store;
        QVERIFY(store.isValid());
        OwnedDomain *item = owned(store.context(), "shop.com", 40);
        owned(store.context(), "keep.com", 31);
        QVERIFY(store->save());
        // One line for each card: domain, renewal text and pill, joined by spaces. A card without
        // a pill therefore ends in a space, which the expected texts below include.
        const auto cards = [](const PortfolioModel &model) {
            QStringList out;
            for (int row = 0; row < model.rowCount(); ++row)
                out.append(model.index(row).data(PortfolioModel::DomainRole).toString() + u' '
                           + model.index(row).data(PortfolioModel::RenewalTextRole).toString() + u' '
                           + model.index(row).data(PortfolioModel::PillTextRole).toString());
            return out;
        };
        {
            // The inner block ends this model's life before the item is edited, so no list is open
            // to notice the change.
            PortfolioModel first(&store.context());
            QCOMPARE(cards(first), (QStringList{"keep.com Renews in 31 days ", "shop.com Renews in 40 days "}));
        }
        item->setRenewalDate(now.addDays(5));
        item->setStatuses({"clientHold"});
        QVERIFY(store->save());
        {
            PortfolioModel second(&store.context());
            QCOMPARE(second.renewingCount(), 1);
            // The edit has to show in the order too: shop.com moves from 40 days to 5 and passes
            // keep.com, whose unchanged text is the same as before.
            QCOMPARE(cards(second), (QStringList{"shop.com Renews in 5 days Renews in 5 days +1",
                                                 "keep.com Renews in 31 days "}));
        }
        // A day later keep.com goes from 31 days to 30 without any edit, so a text kept from the
        // day before would be wrong and its new renewal pill would be missing.
        clock.advance(24 * 3600);
        PortfolioModel third(&store.context());
        QAbstractItemModelTester tester(&third, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(third.renewingCount(), 2);
        QCOMPARE(cards(third).last(), QStringLiteral("keep.com Renews in 30 days Renews in 30 days"));
    }

    // Every desktop symbol the portfolio pages name has a picture: a missing one leaves a gap.
    void namedSymbolsHaveImages()
    {
        // Images are looked up under the symbol's name with "sym-" in front. The bare name is
        // passed as the failure message, so a failure tells which picture is absent.
        for (const char *symbol : {"globe", "calendar", "creditcard", "exclamationmark.triangle",
                                   "exclamationmark.triangle.fill", "doc.on.doc", "safari", "trash", "ellipsis"})
            QVERIFY2(IconImageProvider::hasImage(QStringLiteral("sym-") + QLatin1String(symbol)), symbol);
    }

    void sortsAreStable()
    {
        TempSettings settings;
        FixedClock clock(now);
        TempStore store;
        QVERIFY(store.isValid());
        ModelContext &context = store.context();
        // Three domains tie on a renewal in 5 days and two have no date; b-full.com and e-same.com
        // also tie on a full score. Each sort thus has ties to settle, and the names show how.
        owned(context, "a-unchecked.com", 5)->setAddedAt(now.addDays(-3));
        owned(context, "b-full.com", 5)->setSnapshot(scored(8));
        owned(context, "c-two.com")->setSnapshot(scored(2));
        owned(context, "d-none.com")->setAddedAt(now.addSecs(60));
        owned(context, "e-same.com", 5)->setSnapshot(scored(8));
        QVERIFY(context.save());

        PortfolioModel model(&context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.visibleDomains(),
                 (QStringList{"a-unchecked.com", "b-full.com", "e-same.com", "c-two.com", "d-none.com"}));
        // Scores run 2/8 = 0.25, then 1.0 twice, then 2.0 twice for the domains never checked, so
        // the domain most in need of care comes first.
        model.setSort(Sort::health);
        QCOMPARE(model.visibleDomains(),
                 (QStringList{"c-two.com", "b-full.com", "e-same.com", "a-unchecked.com", "d-none.com"}));
        model.setSort(Sort::added);
        // Its added date lies a minute after the pinned time, which makes it the newest.
        QCOMPARE(model.visibleDomains().first(), QStringLiteral("d-none.com"));
        model.setSort(Sort::name);
        QCOMPARE(model.visibleDomains(),
                 (QStringList{"a-unchecked.com", "b-full.com", "c-two.com", "d-none.com", "e-same.com"}));
        // The same sort again is no change.
        QSignalSpy sorts(&model, &PortfolioModel::sortChanged);
        model.setSort(Sort::name);
        QCOMPARE(sorts.count(), 0);
        QCOMPARE(model.sort(), Sort::name);
    }

    void searchAndTags()
    {
        TempSettings settings;
        FixedClock clock(now);
        TempStore store;
        QVERIFY(store.isValid());
        ModelContext &context = store.context();
        owned(context, "shop.com", {}, {"Client", "store"});
        owned(context, "blog.net", {}, {"personal"});
        owned(context, "Mixed.org", {}, {"store"});
        QVERIFY(context.save());

        PortfolioModel model(&context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The tag "store" is on two domains but is listed once.
        QCOMPARE(model.allTags(), (QStringList{"Client", "personal", "store"}));

        // The tab, no-break space, em space and plain space around the term are stripped and the
        // rest is lower-cased, which leaves "shop".
        model.setQuery(QStringLiteral("\t\u00A0SHOP\u2003 "));
        QCOMPARE(model.visibleDomains(), QStringList{"shop.com"});
        // The term is lower-cased, the stored texts are not.
        model.setQuery("client");
        QCOMPARE(model.visibleDomains(), QStringList());
        model.setQuery("mixed");
        QCOMPARE(model.visibleDomains(), QStringList());
        // A name in another script is found by the name shown and by its A-label.
        owned(context, "xn--bcher-kva.de", {}, {});
        QVERIFY(context.save());
        // The term becomes "bücher", which is found in the readable form of the name although the
        // stored text is the A-label.
        model.setQuery(QString::fromUtf8("BÜCHER"));
        QCOMPARE(model.visibleDomains(), QStringList{"xn--bcher-kva.de"});
        model.setQuery("xn--bc");
        QCOMPARE(model.visibleDomains(), QStringList{"xn--bcher-kva.de"});
        model.setQuery("mixed");
        QCOMPARE(model.emptyKind(), EmptyKind::noMatch);
        // A leading newline, unlike the tab above, is not stripped. It stays part of the term, and
        // no name contains it.
        model.setQuery("\nshop");
        QCOMPARE(model.visibleDomains(), QStringList());
        // Part of a tag is enough to match. Both hits are undated and shop.com was inserted first,
        // so the tie goes by name and not by order of insertion.
        model.setQuery("stor");
        QCOMPARE(model.visibleDomains(), (QStringList{"Mixed.org", "shop.com"}));
        // A search term alone does not count as an active filter, and so resetFilters below clears
        // the tag and the filter but leaves the query.
        QVERIFY(!model.filtersActive());

        model.setTag("Client");
        QCOMPARE(model.visibleDomains(), QStringList{"shop.com"});
        model.setFilter(Filter::attention);
        model.resetFilters();
        QCOMPARE(model.query(), QStringLiteral("stor"));
        QCOMPARE(model.tag(), QString());
        QCOMPARE(model.filter(), Filter::all);
        QVERIFY(!model.filtersActive());

        // A chosen tag outliving its items empties the list.
        model.setQuery(QString());
        model.setTag("personal");
        QCOMPARE(model.visibleDomains(), QStringList{"blog.net"});
        // The fetched pointers are the same items the model shows, so clearing their tags and
        // saving reaches the open list.
        for (OwnedDomain *item : context.fetch<OwnedDomain>())
            item->setTags({});
        QVERIFY(context.save());
        QCOMPARE(model.visibleDomains(), QStringList());
        QCOMPARE(model.allTags(), QStringList());
        // The model does not drop the chosen tag when its last item loses it, so the empty list
        // has to be reported as no match and not as an empty portfolio.
        QCOMPARE(model.tag(), QStringLiteral("personal"));
        QCOMPARE(model.emptyKind(), EmptyKind::noMatch);
    }

    void ownableDomains()
    {
        TempSettings settings;
        TempStore store;
        QVERIFY(store.isValid());
        PortfolioModel model(&store.context());
        // Scheme, "www", path and query fall away and the case is lowered. The name keeps three
        // labels because co.uk is itself a public suffix.
        QCOMPARE(model.ownableDomain("https://www.Shop.CO.uk/path?q=1"), QStringLiteral("shop.co.uk"));
        QCOMPARE(model.ownableDomain("  shop.co.uk  "), QStringLiteral("shop.co.uk"));
        // A single label has no suffix under it to register, so the answer is empty.
        QCOMPARE(model.ownableDomain("example"), QString());
        QCOMPARE(model.ownableDomain(""), QString());
    }

    // After the store failed to read, the portfolio says it could not be read, not that the user
    // owns nothing.
    void unreadableListSaysSo()
    {
        TempSettings settings;
        FixedClock clock(now);
        TempStore store;
        QVERIFY(store.isValid());
        owned(store.context(), "mine.com", 100);
        QVERIFY(store.context().save());
        // Renaming the table makes the next read fail while the row itself survives, so the second
        // half of the test can bring it back.
        QVERIFY(store.context().store().exec(QStringLiteral("ALTER TABLE owned_domain RENAME TO owned_gone")));
        PortfolioModel model(&store.context());
        QAbstractItemModelTester tester(&model);
        QCOMPARE(model.emptyKind(), EmptyKind::unreadable);
        QCOMPARE(model.subtitle(), QStringLiteral("Couldn't read the portfolio"));
        QVERIFY(model.unreadable());
        QCOMPARE(model.attentionCaption(), QStringLiteral("couldn't be read"));

        QVERIFY(store.context().store().exec(QStringLiteral("ALTER TABLE owned_gone RENAME TO owned_domain")));
        // The rename went straight to the database and past the context, so nothing told the
        // model; it has to be asked to read again.
        model.refresh();
        QCOMPARE(model.emptyKind(), EmptyKind::notEmpty);
        QCOMPARE(model.subtitle(), QStringLiteral("1 domain you own"));
        QVERIFY(!model.unreadable());
    }

    // A card and the page show the monitor's check of their own domain while it runs, and only
    // then.
    void checkingFollowsTheMonitor()
    {
        AppFixture app;
        QVERIFY(app.start());
        OwnedDomain *mine = owned(app.context(), "mine.com", 100);
        owned(app.context(), "other.com", 100);
        QVERIFY(app.context().save());

        PortfolioModel model(&app.context(), app.state->monitor());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        OwnedDetailModel detail(&app.context(), app.state->monitor());
        detail.setDomain("mine.com");
        const auto cardChecking = [&](const QString &domain) {
            // indexOf gives -1 for a domain that is not listed, so use this for shown domains;
            // otherwise "not checking" would say nothing.
            const int row = int(model.visibleDomains().indexOf(domain));
            return model.index(row).data(PortfolioModel::CheckingRole).toBool();
        };
        QVERIFY(!detail.checking());
        QVERIFY(!cardChecking("mine.com"));

        QSignalSpy cards(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy page(&detail, &OwnedDetailModel::checkingChanged);
        // A QCoro task starts running at the call and goes on until its first suspension, so the
        // check is already under way on the next line. The task is kept in order to be awaited
        // later.
        QCoro::Task<> check = app.state->monitor()->checkOwned(mine);
        QVERIFY(detail.checking());
        QVERIFY(cardChecking("mine.com"));
        QVERIFY(!cardChecking("other.com"));
        QVERIFY(!cards.isEmpty());
        // The third argument of dataChanged is the list of roles. Naming the checking role alone
        // spares views from reloading the rest of the card.
        QCOMPARE(cards.last().at(2).value<QList<int>>(), QList<int>{PortfolioModel::CheckingRole});
        QCOMPARE(page.count(), 1);

        // Runs an event loop until the check is done. The task is moved in because it cannot be
        // copied.
        QCoro::waitFor(std::move(check));
        QVERIFY(!detail.checking());
        QVERIFY(!cardChecking("mine.com"));
        // At least one signal for the start and one for the end; the test leaves room for more in
        // between.
        QVERIFY(page.count() >= 2);

        // Without a monitor nothing is ever being checked.
        OwnedDetailModel alone(&app.context());
        alone.setDomain("mine.com");
        QVERIFY(!alone.checking());
    }

    void figuresAndCards()
    {
        TempSettings settings;
        FixedClock clock(now);
        TempStore store;
        QVERIFY(store.isValid());
        ModelContext &context = store.context();
        // Made before any item exists, so the first two comparisons see an empty portfolio and the
        // later ones see what the save brought in.
        PortfolioModel model(&context);
        QCOMPARE(model.emptyKind(), EmptyKind::nothingYet);
        QCOMPARE(model.attentionCaption(), QStringLiteral("all healthy"));

        OwnedDomain *warned = owned(context, "warned.com", {}, {"a", "b", "c"});
        warned->setSnapshot(snapshotOf({{Kind::ssl, HealthState::warning}}));
        warned->setRenewalCost(12.5);
        OwnedDomain *broken = owned(context, "broken.com");
        // Text that is not JSON stands for a damaged snapshot. The domain must then look
        // unchecked, not broken, and its other data must still count.
        broken->setSnapshotData(QByteArray("{not json"));
        broken->setRenewalCost(10);
        QVERIFY(context.save());

        QCOMPARE(model.totalCount(), 2);
        // warned.com alone has a health issue. broken.com adds none, but its cost is still part of
        // the sum: 12.5 + 10 = 22.5.
        QCOMPARE(model.healthIssueCount(), 1);
        QCOMPARE(model.attentionCount(), 1);
        QCOMPARE(model.attentionCaption(), QStringLiteral("1 with DNS or SSL issues"));
        QCOMPARE(model.annualCost(), 22.5);
        QCOMPARE(model.subtitle(), QStringLiteral("2 domains you own"));
        model.setFilter(Filter::issues);
        QCOMPARE(model.visibleDomains(), QStringList{"warned.com"});
        const QModelIndex card = model.index(0);
        // A card shows the first two tags; the third is left off.
        QCOMPARE(card.data(PortfolioModel::ShownTagsRole).toStringList(), (QStringList{"a", "b"}));
        QCOMPARE(card.data(PortfolioModel::HealthToneRole).toString(), QStringLiteral("orange"));
        // The snapshot holds a single check, a warning, so the ring reads 0 of 1. Kinds without a
        // check are not added to the total.
        QCOMPARE(card.data(PortfolioModel::RingLabelRole).toString(), QStringLiteral("0/1"));
        QCOMPARE(card.data(PortfolioModel::CostTextRole).toString(), costText(12.5));
        QCOMPARE(card.data(PortfolioModel::RegistrarRole).toString(), QStringLiteral("Registrar unknown"));

        model.setFilter(Filter::all);
        // The filter change rebuilt the list, so the index is taken again. Both domains are
        // undated, and by name broken.com comes first although it was inserted second.
        const QModelIndex unreadable = model.index(0);
        QCOMPARE(unreadable.data(PortfolioModel::DomainRole).toString(), QStringLiteral("broken.com"));
        QCOMPARE(unreadable.data(PortfolioModel::RingLabelRole).toString(), QStringLiteral("—"));
        QCOMPARE(unreadable.data(PortfolioModel::HealthToneRole).toString(), QStringLiteral("neutral"));
        // No pill text, in contrast to "Couldn't check" for a domain whose checks ran without an
        // answer.
        QCOMPARE(unreadable.data(PortfolioModel::PillTextRole).toString(), QString());
    }
};

// Runs the tests under a QCoreApplication, so nothing here may need a window or a display. The moc
// include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPortfolioModel)
#include "tst_portfoliomodel.moc"
