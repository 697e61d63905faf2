// Ideas benchmark: a store of 10,000 ideas, each with 8 stored lookups (3 of them available), a
// third of them in one of 20 collections, a fifth tagged. Measures how long the ideas list takes
// from the store to its first rows (the rows a window shows read included), how long each change of filter, sort, tag and search takes to
// give the new rows, and how long one saved idea takes to reach the list again. Goals: each
// under 50 ms.
//
// Then it opens the real main window on the ideas section and scrolls the list by a fixed step on
// every frame for 600 frames, logging the frame times (the gaps between swaps, which hold the
// whole cost of a frame: Xvfb has no vsync). Goal: 95 % of frames within 16.7 ms (60 fps). Run
// under Xvfb with QT_QPA_PLATFORM=xcb for figures that mean something; offscreen draws with the
// software renderer.
//
// bench_ideas [store file]   builds the store when the file does not exist yet.

#include "AppState.h"
#include "BenchSupport.h"
#include "BenchApp.h"
#include "Idea.h"
#include "ideas/IdeasListModel.h"
#include "ModelContext.h"
#include "Project.h"
#include "QmlPlugins.h"
#include "Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <cstdio>

namespace {

using BenchSupport::median;
using BenchSupport::ms;
using BenchSupport::report;

constexpr int ideaCount = 10000;
constexpr int projectCount = 20;
constexpr double changeGoalMs = 50;
constexpr double frameGoalMs = 16.7;
constexpr int frames = 600;
constexpr int firstScreenRows = 60;

void seed(ModelContext &context)
{
    const QList<Project *> projects = BenchSupport::seedCollections(context, projectCount);
    const QStringList extensions{"com", "co", "ai", "io", "dev", "app", "net", "org"};
    BenchSupport::seedIdeas(context, ideaCount, projects, [&extensions](Idea *idea, int i) {
        const QString label = QStringLiteral("idea%1").arg(i);
        idea->setNotes(QStringLiteral("Notes of idea %1").arg(i));
        if (i % 5 == 0)
            idea->setTags({QStringLiteral("tag%1").arg(i % 7)});
        idea->setIsFavorite(i % 4 == 0);
        QMap<QString, DomainLookup> lookups;
        for (int e = 0; e < extensions.size(); ++e) {
            DomainLookup lookup;
            lookup.domain = label + QLatin1Char('.') + extensions.at(e);
            lookup.availability = (e + i) % 3 == 0 ? Availability::available : Availability::registered;
            lookup.source = QStringLiteral("RDAP");
            lookup.checkedAt = BenchSupport::base;
            lookups.insert(lookup.domain, lookup);
        }
        idea->setLookups(lookups);
        idea->setLastCheckedAt(BenchSupport::base);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSupport::prepareQuickPlatform();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::instance()->useFile(dir.filePath(QStringLiteral("settings.ini")));
    const QString path = BenchSupport::preparedStore(app.arguments(), dir.path(), QStringLiteral("ideas.sqlite"), seed);
    if (path.isEmpty())
        return 1;

    BenchSupport::BenchApp bench;
    if (!bench.start(path))
        return 1;
    AppState *state = bench.state();

    QElapsedTimer timer;
    timer.start();
    const qsizetype stored = state->context()->fetch<Idea>().size();
    const double fetchMs = ms(timer);
    std::printf("%-44s %8.1f ms  (%lld ideas, part of the first load)\n", "the store's first fetch", fetchMs,
                qint64(stored));
    timer.restart();
    auto model = std::make_unique<IdeasListModel>(state);
    const double deriveMs = ms(timer);
    // What the first screen of rows reads from the model: every role of the rows a tall window
    // shows at once, some of which are worked out only when asked.
    timer.restart();
    const QList<int> roles = model->roleNames().keys();
    for (int row = 0; row < std::min(model->rowCount(), firstScreenRows); ++row) {
        for (const int role : roles)
            model->data(model->index(row), role);
    }
    const double screenMs = ms(timer);
    report("list model: fetched ideas to rows", deriveMs, changeGoalMs);
    std::printf("%-44s %8.1f ms  (%d rows, every role)\n", "first screen of rows read", screenMs, firstScreenRows);
    report("first load: store to rows on screen", fetchMs + deriveMs + screenMs, changeGoalMs);
    std::printf("rows: %d\n", model->rowCount());

    using Filter = IdeasListModel::IdeaFilter;
    using Sort = IdeasListModel::IdeaSort;
    const auto measure = [](const char *what, const std::function<void(int)> &change) {
        BenchSupport::reportMedian(what, change, changeGoalMs);
    };
    // The first filter that looks at every idea's status reads every idea's stored lookups.
    timer.restart();
    model->setFilter(Filter::available);
    report("first change to the available filter", ms(timer), changeGoalMs);
    model->setFilter(Filter::active);
    measure("filter change (median)", [&](int i) {
        model->setFilter(i % 2 ? Filter::available : Filter::active);
    });
    measure("sort change (median)", [&](int i) {
        model->setSort(i % 3 == 0 ? Sort::name : i % 3 == 1 ? Sort::available : Sort::oldest);
    });
    model->setSort(Sort::newest);
    measure("tag change (median)", [&](int i) {
        model->setTag(i % 2 ? std::optional<QString>(QStringLiteral("tag%1").arg(i % 7)) : std::nullopt);
    });
    model->setTag(std::nullopt);
    measure("search keystroke (median)", [&](int i) {
        model->setQuery(QStringLiteral("idea12").left(1 + i % 6));
    });
    model->setQuery(QString());
    const QList<Idea *> ideas = model->ideas();
    measure("one idea saved (median)", [&](int i) {
        ideas.at(i * 7)->setIsFavorite(!ideas.at(i * 7)->isFavorite());
        state->context()->save();
    });
    model.reset();

    // Scrolling the real list.
    QQuickWindow *window = bench.openMain();
    QQuickItem *list = window ? bench.showSection(window, SidebarSection::ideas, QStringLiteral("ideasList")) : nullptr;
    if (!list)
        return 1;
    if (!BenchSupport::measureScrolling(window, list, frames, frameGoalMs))
        return 1;
    return 0;
}
