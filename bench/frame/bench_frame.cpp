// Frame benchmark: a store of 10,000 ideas (in 20 collections), 1,000 watched domains, 1,000
// owned domains (each with a health snapshot) and 100,000 events, 30 % of them alerts. Measures
// how long the application state takes from an open store to a ready sidebar (counts, banner,
// collection rows) and activity feed (100 newest alerts, unread dot), and how long one saved
// change takes to reach them again. Goals: ready < 300 ms, a re-derive < 50 ms.
//
// bench_frame [store file]   builds the store when the file does not exist yet.

#include "AppState.h"
#include "BenchSupport.h"
#include "DomainEvent.h"
#include "Idea.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "Settings.h"
#include "WatchedDomain.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using BenchSupport::median;
using BenchSupport::ms;
using BenchSupport::report;

// Times the application state without a window: main has a store built or reused, clocks the start
// of AppState over it, then reads the sidebar and feed it owns. After that come 15 rounds of four
// edits, each followed by its own timed save, and each kind of edit is reported by its median. The
// setup, fetches and edits stay outside the clock, so their order around the timer decides what a
// figure means.
constexpr int ideaCount = 10000;
constexpr int projectCount = 20;
constexpr int watchedCount = 1000;
constexpr int ownedCount = 1000;
constexpr int eventCount = 100000;
constexpr double readyGoalMs = 300;
constexpr double rederiveGoalMs = 50;

// Passed to preparedStore as the callback that fills a new store. It only inserts and sets values;
// saving is left to the caller.
void seed(ModelContext &context)
{
    const QList<Project *> projects = BenchSupport::seedCollections(context, projectCount);
    BenchSupport::seedIdeas(context, ideaCount, projects,
                            [](Idea *idea, int) { idea->setNotes(QStringLiteral("notes")); });
    for (int w = 0; w < watchedCount; ++w) {
        auto *watched = context.insert(new WatchedDomain(QStringLiteral("watched%1.com").arg(w)));
        watched->setStage(w % 100 == 0 ? LifecycleStage::released : LifecycleStage::active);
    }
    for (int o = 0; o < ownedCount; ++o) {
        auto *owned = context.insert(new OwnedDomain(QStringLiteral("owned%1.com").arg(o)));
        // Spreads renewals from today to 399 days ahead, counted from the day of seeding, so a
        // store kept for later runs has dates that draw nearer or pass.
        owned->setRenewalDate(QDateTime::currentDateTimeUtc().addDays(o % 400));
        HealthSnapshot snapshot;
        snapshot.checkedAt = BenchSupport::base;
        for (HealthCheck::Kind kind : HealthCheck::allKinds())
            snapshot.checks.append(HealthCheck{kind, HealthState::good, QStringLiteral("All good")});
        owned->setSnapshot(snapshot);
    }
    for (int e = 0; e < eventCount; ++e) {
        const bool alert = e % 10 < 3;
        // Gives each watched name 100 events. As 1,000 is a multiple of 10, a name's events are
        // either all alerts or none: watched12 gets events 12, 1012, 2012 and so on, all alerts.
        auto *event = context.insert(new DomainEvent(QStringLiteral("watched%1.com").arg(e % watchedCount),
                                                     EventKind::dns, EventSource::watch,
                                                     QStringLiteral("Nameservers changed"), QString(), alert));
        // Five minutes apart, so a higher e is newer and the whole set spans about 347 days.
        event->setDate(BenchSupport::base.addSecs(qint64(e) * 300));
        // Leaves unread only the alerts whose number divides by 3, such as 0, 12 and 21 in the
        // first 30: 10,000 in all.
        event->setIsRead(!alert || e % 3 != 0);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the application object, which picks its platform when constructed. A
    // platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::instance()->useFile(dir.filePath(QStringLiteral("settings.ini")));
    const QString path = BenchSupport::preparedStore(app.arguments(), dir.path(), QStringLiteral("frame.sqlite"), seed);
    if (path.isEmpty())
        return 1;

    AppState::Environment environment;
    environment.storePath = path;
    QElapsedTimer timer;
    // Starts once the store exists, so building it is never counted.
    timer.start();
    QString error;
    std::unique_ptr<AppState> state = AppState::start(environment, &error);
    if (!state) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double readyMs = ms(timer);
    ModelContext &context = *state->context();
    // Keeps an autosave from writing an edit before the timed save does.
    context.setAutosaveEnabled(false);
    SidebarModel &sidebar = *state->sidebar();
    ActivityModel &feed = *state->activity();
    std::printf("sidebar: ideas %s, watchlist %s, portfolio %s, %d collections, banner \"%s\"\n",
                qPrintable(sidebar.figures().ideas.text), qPrintable(sidebar.figures().watchlist.text),
                qPrintable(sidebar.figures().portfolio.text), sidebar.collections()->rowCount(),
                qPrintable(sidebar.bannerText()));
    std::printf("feed: %d rows, unread dot %s\n", feed.rowCount(), feed.hasUnread() ? "on" : "off");
    report("start to a ready sidebar and feed", readyMs, readyGoalMs);

    // One change each, saved: what the frame derives again before the next paint.
    const QList<WatchedDomain *> watched = context.fetch<WatchedDomain>();
    const QList<OwnedDomain *> owned = context.fetch<OwnedDomain>();
    FetchDescriptor someIdeas;
    // The rounds reach index 28 at most (14 * 2).
    someIdeas.limit = 40;
    const QList<Idea *> ideas = context.fetch<Idea>(someIdeas);
    QList<double> stage, renewal, archive, alert;
    for (int i = 0; i < 15; ++i) {
        watched.at(i + 1)->setStage(i % 2 ? LifecycleStage::active : LifecycleStage::released);
        // Restarted after the setter, so the figure holds the save and what it triggers before
        // returning.
        timer.restart();
        context.save();
        stage.append(ms(timer));

        owned.at(i)->setRenewalDate(owned.at(i)->renewalDate().addDays(1));
        timer.restart();
        context.save();
        renewal.append(ms(timer));

        ideas.at(i * 2)->setIsArchived(!ideas.at(i * 2)->isArchived());
        timer.restart();
        context.save();
        archive.append(ms(timer));

        // Saved to the store, so each run on a kept file leaves 15 more events in it.
        context.insert(new DomainEvent(QStringLiteral("watched1.com"), EventKind::available, EventSource::watch,
                                       QStringLiteral("Available"), QString(), true));
        timer.restart();
        context.save();
        alert.append(ms(timer));
    }
    report("re-derive: a watched stage (median)", median(stage), rederiveGoalMs);
    report("re-derive: an owned renewal date (median)", median(renewal), rederiveGoalMs);
    report("re-derive: an idea archived (median)", median(archive), rederiveGoalMs);
    report("re-derive: a new alert (median)", median(alert), rederiveGoalMs);

    // Comes last because it clears the unread state the earlier saves were measured with.
    timer.restart();
    feed.markAllRead();
    std::printf("%-44s %8.1f ms\n", "Mark All Read over every alert", ms(timer));
    // A missed goal does not change the exit code; only a failed setup returns 1.
    return 0;
}
