// Ideas benchmark: a store of 10,000 ideas, each with 8 stored lookups (3 of them available), a
// third of them in one of 20 collections, a fifth tagged. Measures how long the ideas list takes
// from the store to its first rows, how long each change of filter, sort, tag and search takes to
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
#include "AppWindows.h"
#include "Idea.h"
#include "IdeasListModel.h"
#include "ModelContext.h"
#include "Project.h"
#include "QmlPlugins.h"
#include "Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>

namespace {

using BenchSupport::median;
using BenchSupport::ms;
using BenchSupport::percentile;
using BenchSupport::report;

constexpr int ideaCount = 10000;
constexpr int projectCount = 20;
constexpr double changeGoalMs = 50;
constexpr double frameGoalMs = 16.7;
constexpr int frames = 600;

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Under Xvfb the threaded render loop deadlocks here on the window's first resize (the render
    // thread waits for window events the GUI thread, itself waiting for a sync, never delivers):
    // the basic loop renders on the GUI thread, which the step drive measures just as well.
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::instance()->useFile(dir.filePath(QStringLiteral("settings.ini")));
    const QString path = BenchSupport::preparedStore(app.arguments(), dir.path(), QStringLiteral("ideas.sqlite"), seed);
    if (path.isEmpty())
        return 1;

    auto windowHost = std::make_unique<AppWindows>(AppWindows::Environment{});
    AppWindows &windows = *windowHost;
    AppState::Environment environment;
    environment.storePath = path;
    environment.windows = &windows;
    QString error;
    std::unique_ptr<AppState> state = AppState::start(environment, &error);
    if (!state) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    state->navigation()->openWindowAction = [&windows](const QString &id) { windows.openWindow(id); };
    state->context()->setAutosaveEnabled(false);

    QElapsedTimer timer;
    timer.start();
    const qsizetype stored = state->context()->fetch<Idea>().size();
    const double fetchMs = ms(timer);
    std::printf("%-44s %8.1f ms  (%lld ideas, part of the first load)\n", "the store's first fetch", fetchMs,
                qint64(stored));
    timer.restart();
    auto model = std::make_unique<IdeasListModel>(state.get());
    const double deriveMs = ms(timer);
    report("list model: fetched ideas to rows", deriveMs, changeGoalMs);
    report("first load: store to rows", fetchMs + deriveMs, changeGoalMs);
    std::printf("rows: %d\n", model->rowCount());

    using Filter = IdeasListModel::IdeaFilter;
    using Sort = IdeasListModel::IdeaSort;
    const auto measure = [&](const char *what, const std::function<void(int)> &change) {
        QList<double> times;
        for (int i = 0; i < 9; ++i) {
            timer.restart();
            change(i);
            times.append(ms(timer));
        }
        report(what, median(times), changeGoalMs);
    };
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
    QQuickWindow *window = windows.openWindow(AppWindows::mainId);
    if (!window) {
        std::fprintf(stderr, "the main window did not open\n");
        return 1;
    }
    window->resize(1240, 820);
    state->navigation()->selectSection(SidebarSection::ideas);
    QQuickItem *list = nullptr;
    QElapsedTimer waiting;
    waiting.start();
    while (!list && waiting.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        list = window->findChild<QQuickItem *>(QStringLiteral("ideasList"));
    }
    if (!list) {
        std::fprintf(stderr, "the ideas list did not appear\n");
        return 1;
    }
    std::printf("renderer: %d\n", int(window->rendererInterface()->graphicsApi()));
    QList<double> gaps;
    QElapsedTimer frame;
    int step = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (step > 0)
            gaps.append(ms(frame));
        frame.restart();
        if (++step > frames) {
            QCoreApplication::quit();
            return;
        }
        // The swap may come from the render thread: the step and the next frame are asked for on
        // the GUI thread.
        QMetaObject::invokeMethod(
            list,
            [list, window] {
                list->setProperty("contentY", list->property("contentY").toReal() + 37);
                window->update();
            },
            Qt::QueuedConnection);
    }, Qt::DirectConnection);
    window->update();
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    app.exec();
    if (gaps.isEmpty()) {
        std::fprintf(stderr, "no frames\n");
        return 1;
    }
    const auto over = std::count_if(gaps.cbegin(), gaps.cend(), [](double gap) { return gap > 20; });
    std::printf("frames: %lld, p50 %.1f ms, p95 %.1f ms, over 20 ms: %.1f %%\n", qint64(gaps.size()),
                percentile(gaps, 0.5), percentile(gaps, 0.95), 100.0 * double(over) / double(gaps.size()));
    report("scrolling: 95th percentile frame", percentile(gaps, 0.95), frameGoalMs);
    // The windows bind to the state: they go first.
    windowHost.reset();
    return 0;
}
