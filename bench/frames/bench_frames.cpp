// Frames benchmark: what a person waits for in the main window over bench_store's store (10,000
// ideas, 1,000 watched, 1,000 owned, 100,000 events). Every figure runs from the event that
// asks for the change to the frame that shows it (QQuickWindow::frameSwapped), so it holds the
// model's work, the list view's (delegates made, bound or dropped) and the paint:
// - opening each list by its shortcut (Ctrl+2, Ctrl+3, Ctrl+4), the first time and again;
// - each key of a word typed into the list's search field, and each Backspace taking it away;
// - each sort and each filter of the list, set as its menu item sets it;
// Goals: every one under 50 ms. Then each list is scrolled by a fixed step on every frame for
// 600 frames (the gaps between swaps hold the whole cost of a frame: Xvfb has no vsync), goal
// a 95th percentile within 16.7 ms.
//
// Run under Xvfb for figures that mean something (offscreen draws with the software renderer):
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb build/bench/frames/bench_frames [store]
// Options: --section ideas|watchlist|portfolio (that list alone), --scroll (the scrolling alone),
// --as-launched (the three lists read ahead first, as the application does while its first screen shows).
// The store file is built when it does not exist yet (bench_store's file serves as well). The
// load average of the machine is printed at the start and the end: the figures mean little on a
// busy machine.

#include "AppState.h"
#include "BenchApp.h"
#include "BenchSupport.h"
#include "ideas/IdeasListModel.h"
#include "ModelContext.h"
#include "portfolio/PortfolioModel.h"
#include "SeededStore.h"
#include "Settings.h"
#include "watchlist/WatchlistModel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

using BenchSupport::median;
using BenchSupport::ms;

constexpr double frameGoalMs = 50;
constexpr double scrollGoalMs = 16.7;
constexpr int scrollFrames = 600;

struct Section
{
    const char *name;
    Qt::Key shortcut;
    QString screen;
    QString list;
    QString search;
    QString word;
};

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll().trimmed());
}

// Lets what the last change left behind (delegates made for the cache buffer, animations) run
// out: returns once no frame came for 150 ms, or after 3 s.
void settle(QQuickWindow *window)
{
    QElapsedTimer quiet, total;
    quiet.start();
    total.start();
    const auto swaps = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&quiet] { quiet.restart(); },
                                        Qt::DirectConnection);
    while (quiet.elapsed() < 150 && total.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QObject::disconnect(swaps);
}

// Runs `change` and returns the time from its start to the end of the first frame swapped after
// it for which `shown` holds (a frame that does not show the change yet does not count); -1 when
// none came within 5 s.
double toFrame(QQuickWindow *window, const std::function<void()> &change,
               const std::function<bool()> &shown = [] { return true; })
{
    QElapsedTimer timer;
    double at = -1;
    const auto swaps = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (at < 0 && shown())
            at = ms(timer);
    }, Qt::DirectConnection);
    timer.start();
    change();
    while (at < 0 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(swaps);
    return at;
}

// What the first rows of a list model show, every role of each: equal before and after a change
// when the change leaves the top of the list as it was.
QString shownRows(QObject *object)
{
    const auto *model = qobject_cast<QAbstractItemModel *>(object);
    if (!model)
        return {};
    const QList<int> roles = model->roleNames().keys();
    QStringList values;
    for (int row = 0; row < std::min(40, model->rowCount()); ++row) {
        for (int role : roles)
            values.append(model->index(row, 0).data(role).toString());
    }
    return values.join(QLatin1Char('\x1f'));
}

void reportSpread(const char *what, const QList<double> &times, double goal)
{
    if (times.isEmpty() || times.contains(-1)) {
        std::printf("%-44s     no frame\n", what);
        return;
    }
    const double worst = *std::max_element(times.cbegin(), times.cend());
    std::printf("%-44s %8.1f ms median, %6.1f ms worst  (goal < %.0f ms)%s\n", what, median(times), worst, goal,
                worst < goal ? "" : median(times) < goal ? "  WORST OVER TARGET" : "  OVER TARGET");
}

QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// Items are found by the visual tree: the QML tree of objects is not the items' parent chain.
QQuickItem *findItem(QQuickWindow *window, const QString &name)
{
    return findIn(window->contentItem(), name);
}

void clickItem(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

bool measureSection(QQuickWindow *window, const Section &section, bool scrollOnly)
{
    std::printf("\n[%s]\n", section.name);
    QQuickItem *list = nullptr;
    // The list is there and has made its first rows.
    const auto listShown = [&] {
        list = findItem(window, section.list);
        return list && list->property("count").toInt() > 0
            && !list->property("contentItem").value<QQuickItem *>()->childItems().isEmpty();
    };
    const auto open = [&] {
        return toFrame(window, [&] { QTest::keyClick(window, Qt::Key(section.shortcut), Qt::ControlModifier); },
                       listShown);
    };
    const auto leave = [&] {
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        settle(window);
    };
    if (scrollOnly) {
        open();
        settle(window);
        return list && BenchSupport::measureScrolling(window, list, scrollFrames, scrollGoalMs);
    }
    // The first opening reads the store; later ones find the objects in memory.
    const double first = open();
    std::printf("%-44s %8.1f ms  (goal < %.0f ms)%s\n", "open: shortcut to the first rows on screen", first,
                frameGoalMs, first >= 0 && first < frameGoalMs ? "" : "  OVER TARGET");
    settle(window);
    QList<double> again;
    for (int i = 0; i < 4; ++i) {
        leave();
        again.append(open());
        settle(window);
    }
    reportSpread("open again", again, frameGoalMs);
    if (!list)
        return false;

    QObject *screen = findItem(window, section.screen);
    QObject *model = screen ? screen->property("model").value<QObject *>() : nullptr;
    QQuickItem *search = findItem(window, section.search);
    if (!model || !search) {
        std::fprintf(stderr, "%s: no model or search field\n", section.name);
        return false;
    }
    std::printf("rows: %d\n", list->property("count").toInt());

    // The search, key by key, then taken away key by key.
    clickItem(window, search);
    settle(window);
    if (!search->property("focused").toBool()) {
        std::fprintf(stderr, "%s: the search field did not take the keyboard\n", section.name);
        return false;
    }
    QList<double> narrowing, widening;
    QList<int> counts;
    for (const QChar c : section.word) {
        const QString before = model->property("query").toString();
        narrowing.append(toFrame(window, [&] { QTest::keyClick(window, c.toLatin1()); }));
        if (model->property("query").toString() == before)
            std::fprintf(stderr, "%s: the key did not reach the search\n", section.name);
        counts.append(list->property("count").toInt());
        settle(window);
    }
    for (qsizetype i = 0; i < section.word.size(); ++i) {
        widening.append(toFrame(window, [&] { QTest::keyClick(window, Qt::Key_Backspace); }));
        settle(window);
    }
    QStringList shownCounts;
    for (qsizetype i = 0; i < counts.size(); ++i)
        shownCounts.append(QStringLiteral("%1 ms (%2)").arg(narrowing.at(i), 0, 'f', 1).arg(counts.at(i)));
    QStringList shownBack;
    for (double time : std::as_const(widening))
        shownBack.append(QString::number(time, 'f', 1));
    std::printf("search \"%s\", each key (rows after it): %s\nBackspaces: %s ms\n", qPrintable(section.word),
                qPrintable(shownCounts.join(QStringLiteral(", "))), qPrintable(shownBack.join(QStringLiteral(", "))));
    reportSpread("search: a key typed to its frame", narrowing, frameGoalMs);
    reportSpread("search: a Backspace to its frame", widening, frameGoalMs);
    if (!search->property("focused").toBool())
        std::fprintf(stderr, "%s: the search field lost the keyboard\n", section.name);

    // Every value of the property, as the menu items set it: the enum case at the label's place.
    const auto cycle = [&](const char *property, const char *labels, const char *what) {
        const QVariant start = model->property(property);
        const QStringList texts = model->property(labels).toStringList();
        QVariantList values;
        for (int i = 0; i < texts.size(); ++i)
            values.append(QVariant(i));
        QList<double> times;
        QStringList each;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < values.size(); ++i) {
                // An enum property reads back as its enum type, which compares unequal to an int.
                const QVariant current = model->property(property);
                if (current.toInt() == values.at(i).toInt())
                    continue;
                // A choice that leaves an empty list empty, or the top of the list as it was (an
                // order that ties everywhere keeps the order before it), shows nothing new and
                // makes no frame of its own: the next frame comes from something else.
                const bool wasEmpty = list->property("count").toInt() == 0;
                const QString rowsBefore = shownRows(model);
                times.append(toFrame(window, [&] { QQmlProperty::write(model, QString::fromLatin1(property), values.at(i)); }));
                if (wasEmpty && list->property("count").toInt() == 0) {
                    times.removeLast();
                    each.append(texts.at(i) + QStringLiteral(" (still empty, not counted)"));
                } else if (shownRows(model) == rowsBefore) {
                    times.removeLast();
                    each.append(texts.at(i) + QStringLiteral(" (the same rows on top, not counted)"));
                } else {
                    each.append(QStringLiteral("%1 %2 ms (%3 rows)").arg(texts.at(i)).arg(times.last(), 0, 'f', 1)
                                    .arg(list->property("count").toInt()));
                }
                settle(window);
            }
        }
        std::printf("%s: %s\n", property, qPrintable(each.join(QStringLiteral(", "))));
        QQmlProperty::write(model, QString::fromLatin1(property), start);
        settle(window);
        reportSpread(what, times, frameGoalMs);
    };
    cycle("sort", "sortLabels", "sort: a choice to its frame");
    cycle("filter", "filterLabels", "filter: a choice to its frame");

    // Scrolling from the top of the whole list.
    list->setProperty("contentY", list->property("originY").toReal() - list->property("topMargin").toReal());
    settle(window);
    return BenchSupport::measureScrolling(window, list, scrollFrames, scrollGoalMs);
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSupport::prepareQuickPlatform();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::instance()->useFile(dir.filePath(QStringLiteral("settings.ini")));
    std::printf("load average at the start: %s\n", qPrintable(loadAverage()));

    QStringList arguments = app.arguments().mid(1);
    QString only;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--section")); at >= 0 && at + 1 < arguments.size()) {
        only = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    const bool scrollOnly = arguments.removeAll(QStringLiteral("--scroll")) > 0;
    // As the application runs: the lists read ahead while the first screen shows.
    const bool asLaunched = arguments.removeAll(QStringLiteral("--as-launched")) > 0;
    QString path = arguments.value(0);
    if (path.isEmpty())
        path = dir.filePath(QStringLiteral("frames.sqlite"));
    if (!QFile::exists(path)) {
        QElapsedTimer building;
        building.start();
        QString error;
        if (!SeededStore::build(path, SeededStore::Shape{}, &error)) {
            std::fprintf(stderr, "building the store failed: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("built the store in %.0f ms\n", ms(building));
    }

    BenchSupport::BenchApp bench;
    if (!bench.start(path))
        return 1;
    QQuickWindow *window = bench.openMain();
    if (!window)
        return 1;
    // Shortcuts go to the active window.
    window->requestActivate();
    QElapsedTimer activating;
    activating.start();
    while (!window->isActive() && activating.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle(window);
    if (asLaunched) {
        IdeasListModel::readAhead(bench.state()->context());
        WatchlistModel::readAhead(bench.state()->context());
        PortfolioModel::readAhead(bench.state()->context());
        settle(window);
    }
    std::printf("renderer: %d, window %dx%d\n", int(window->rendererInterface()->graphicsApi()), window->width(),
                window->height());

    const QList<Section> sections{
        {"ideas", Qt::Key_2, QStringLiteral("ideasScreen"), QStringLiteral("ideasList"),
         QStringLiteral("ideasSearch"), QStringLiteral("idea12")},
        {"watchlist", Qt::Key_3, QStringLiteral("watchlistScreen"),
         QStringLiteral("watchList"), QStringLiteral("watchSearch"), QStringLiteral("watched12")},
        {"portfolio", Qt::Key_4, QStringLiteral("portfolioScreen"),
         QStringLiteral("portfolioGrid"), QStringLiteral("portfolioSearch"), QStringLiteral("owned12")},
    };
    bool ok = true;
    for (const Section &section : sections) {
        if (only.isEmpty() || only == QLatin1String(section.name))
            ok = measureSection(window, section, scrollOnly) && ok;
    }
    std::printf("\nload average at the end: %s\n", qPrintable(loadAverage()));
    return ok ? 0 : 1;
}
