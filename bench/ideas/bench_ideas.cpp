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
#include "AppWindows.h"
#include "Idea.h"
#include "IdeasListModel.h"
#include "ModelContext.h"
#include "Project.h"
#include "QmlPlugins.h"
#include "Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int ideaCount = 10000;
constexpr int projectCount = 20;
constexpr double changeGoalMs = 50;
constexpr double frameGoalMs = 16.7;
constexpr int frames = 600;

const QDateTime base(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char *what, double figure, double goal)
{
    std::printf("%-44s %8.1f ms  (goal < %.0f ms)%s\n", what, figure, goal, figure < goal ? "" : "  OVER TARGET");
}

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.at(qMin(values.size() - 1, qsizetype(values.size() * p)));
}

bool build(const QString &path)
{
    QString error;
    auto context = ModelContext::open(path, &error);
    if (!context) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    context->setAutosaveEnabled(false);
    QList<Project *> projects;
    for (int p = 0; p < projectCount; ++p)
        projects.append(context->insert(new Project(QStringLiteral("Collection %1").arg(p), {}, p % 12)));
    const QStringList extensions{"com", "co", "ai", "io", "dev", "app", "net", "org"};
    for (int i = 0; i < ideaCount; ++i) {
        const QString label = QStringLiteral("idea%1").arg(i);
        auto *idea = context->insert(new Idea(label + QStringLiteral(".com"), QStringLiteral("Notes of idea %1").arg(i),
                                              i % 5 == 0 ? QStringList{QStringLiteral("tag%1").arg(i % 7)} : QStringList{}));
        idea->setCreatedAt(base.addSecs(i * 60));
        idea->setIsArchived(i % 10 == 0);
        idea->setIsFavorite(i % 4 == 0);
        if (i % 3 == 0)
            idea->setCollections({projects.at(i % projectCount)});
        QMap<QString, DomainLookup> lookups;
        for (int e = 0; e < extensions.size(); ++e) {
            DomainLookup lookup;
            lookup.domain = label + QLatin1Char('.') + extensions.at(e);
            lookup.availability = (e + i) % 3 == 0 ? Availability::available : Availability::registered;
            lookup.source = QStringLiteral("RDAP");
            lookup.checkedAt = base;
            lookups.insert(lookup.domain, lookup);
        }
        idea->setLookups(lookups);
        idea->setLastCheckedAt(base);
    }
    if (!context->save()) {
        std::fprintf(stderr, "building failed: %s\n", qPrintable(context->lastError()));
        return false;
    }
    return true;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::instance()->useFile(dir.filePath(QStringLiteral("settings.ini")));
    const QStringList args = app.arguments();
    const QString path = args.size() > 1 ? args.at(1) : dir.filePath(QStringLiteral("ideas.sqlite"));
    if (!QFile::exists(path)) {
        QElapsedTimer building;
        building.start();
        if (!build(path))
            return 1;
        std::printf("built the store in %.0f ms\n", ms(building));
    }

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
