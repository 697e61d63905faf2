// bench_watchlist: how long the watchlist takes to show the result of one change of its filter,
// its sort or its search text, over a store of 10,000 watched domains (every stage, estimates
// spread over a year, a stored lookup each). A change runs the filter, the search and the
// stable sort over the entries read at the last store change and hands the new rows to the
// list, as the screen sees it; the goal is under 50 ms per change. The first fetch (decoding
// 10,000 stored lookups) is reported apart: it happens once per store change, not per choice.
//
// Usage: bench_watchlist [--items N] [--runs N]

#include "ModelContext.h"
#include "WatchedDomain.h"
#include "watchlist/WatchlistModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

int argument(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int items = argument(args, QStringLiteral("--items"), 10000);
    const int runs = argument(args, QStringLiteral("--runs"), 5);

    QTemporaryDir dir;
    QString error;
    std::unique_ptr<ModelContext> context = ModelContext::open(dir.filePath(QStringLiteral("store.sqlite")), &error);
    if (!context) {
        std::fprintf(stderr, "store: %s\n", qPrintable(error));
        return 1;
    }
    const QStringList stages{"active", "expired", "redemption", "pendingDelete", "released", "unknown"};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < items; ++i) {
        const QString domain = QStringLiteral("name%1.%2").arg(i * 7919 % items).arg(i % 3 ? "com" : "io");
        auto *item = new WatchedDomain(domain);
        item->setStageRaw(stages.at(i % stages.size()));
        item->setAddedAt(now.addSecs(-i * 600));
        if (i % 5)
            item->setEstimatedAvailableAt(now.addDays(i % 365 - 30));
        DomainLookup lookup;
        lookup.domain = domain;
        lookup.availability = Availability::registered;
        lookup.registrar = QStringLiteral("Example Registrar, Inc.");
        if (i % 7)
            lookup.expiresAt = now.addDays(i % 400 - 60);
        item->setLookup(lookup);
        context->insert(item);
    }
    context->save();

    QElapsedTimer timer;
    timer.start();
    WatchlistModel model(context.get(), nullptr);
    std::printf("%d watched domains; first fetch and list: %.1f ms\n", items, timer.nsecsElapsed() / 1e6);

    struct Change
    {
        const char *name;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    const QList<Change> changes{
        {"filter Available", [&] { model.setFilter(WatchlistModel::Available); }, [&] { model.setFilter(WatchlistModel::All); }},
        {"filter Within 30 Days", [&] { model.setFilter(WatchlistModel::Soon); }, [&] { model.setFilter(WatchlistModel::All); }},
        {"filter Dropping", [&] { model.setFilter(WatchlistModel::Dropping); }, [&] { model.setFilter(WatchlistModel::All); }},
        {"sort Expiry Date", [&] { model.setSort(WatchlistModel::Expiry); }, [&] { model.setSort(WatchlistModel::Drop); }},
        {"sort Name", [&] { model.setSort(WatchlistModel::Name); }, [&] { model.setSort(WatchlistModel::Drop); }},
        {"sort Recently Added", [&] { model.setSort(WatchlistModel::Added); }, [&] { model.setSort(WatchlistModel::Drop); }},
        {"search \"name1\"", [&] { model.setQuery(QStringLiteral("name1")); }, [&] { model.setQuery(QString()); }},
        {"search \"name12\"", [&] { model.setQuery(QStringLiteral("name12")); }, [&] { model.setQuery(QString()); }},
    };
    bool allUnder = true;
    for (const Change &change : changes) {
        QList<double> there;
        QList<double> back;
        for (int run = 0; run < runs; ++run) {
            timer.restart();
            change.apply();
            there.append(timer.nsecsElapsed() / 1e6);
            timer.restart();
            change.undo();
            back.append(timer.nsecsElapsed() / 1e6);
        }
        const double worst = std::max(*std::max_element(there.begin(), there.end()), *std::max_element(back.begin(), back.end()));
        allUnder = allUnder && worst < 50;
        std::printf("%-24s median %6.2f ms, back %6.2f ms, worst %6.2f ms\n", change.name, median(there), median(back), worst);
    }
    std::printf("%s\n", allUnder ? "every change under 50 ms" : "SOME CHANGE TOOK 50 ms OR MORE");
    return allUnder ? 0 : 2;
}
