/*
 * Prepares a launch and bounds its end: it names the application to the desktop, picks the
 * renderer, decides which store file to open and forces the process to finish after a grace
 * period. The renderer choice is split into gathering facts and a pure decision on them, so the
 * decision can be run on made-up facts. The timing reports share one environment switch and may be
 * written from the render thread.
 */
#include "Launch.h"

#include "InterfaceFont.h"
#include "Store.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <thread>

#include <time.h>

void Launch::presentToDesktop()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("quillomere"));
    QGuiApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("quillomere"), QIcon(QStringLiteral(":/icons/app-icon.svg"))));
    InterfaceFont::apply();
}

// A named backend wins over both other facts. Otherwise either one is enough: no render node gives
// software even when Mesa was not told so.
bool Launch::wantsSoftwareScene(const GraphicsFacts &facts)
{
    if (facts.backendNamed)
        return false;
    return facts.mesaAlwaysSoftware || facts.renderNodes.isEmpty();
}

Launch::GraphicsFacts Launch::graphicsFacts()
{
    GraphicsFacts facts;
    facts.backendNamed = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
    const QByteArray software = qgetenv("LIBGL_ALWAYS_SOFTWARE").trimmed().toLower();
    // Unset, "0" and "false" in any case count as off; " False " is trimmed and lowered first.
    // Other text, such as "1", counts as on.
    facts.mesaAlwaysSoftware = !software.isEmpty() && software != "0" && software != "false";
    // Render nodes are device files, which QDir lists only with the System filter; without it the
    // list would be empty and software would be chosen on machines with a GPU.
    facts.renderNodes = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System);
    return facts;
}

void Launch::chooseSceneGraph()
{
    if (wantsSoftwareScene(graphicsFacts()))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

QString Launch::storePath(bool onlyInstance)
{
    const QString legacy = Store::legacyDefaultPath();
    const QString current = Store::defaultPath();
    QString error;
    // The test of onlyInstance comes first, so a second process does not touch a store that
    // another may have open.
    if (onlyInstance && Store::moveStore(legacy, current, &error))
        return current;
    if (!error.isEmpty())
        std::fprintf(stderr, "The store stays at its old place: %s\n", qPrintable(error));
    // The old place is used only when it alone exists. With both files or neither, the current
    // path is returned.
    return QFileInfo::exists(legacy) && !QFileInfo::exists(current) ? legacy : current;
}

Launch::ExitDeadline::~ExitDeadline()
{
    reportStep("state-closed");
    // A detached thread: when the rest of the teardown is quick, the process ends first and
    // takes the sleeping thread with it.
    std::thread([grace = m_grace, status = m_status] {
        // Grace and status were copied into the thread, because the ExitDeadline is gone by the
        // time it wakes.
        std::this_thread::sleep_for(grace);
        // _Exit() writes out no buffered output, so the streams are flushed first. It also skips
        // exit handlers and static destructors, which could otherwise wait on running work.
        std::fflush(nullptr);
        std::_Exit(status);
    }).detach();
}

namespace {
bool reporting()
{
    // Read once; the initialisation of a local static is thread-safe, which matters as frames may
    // be reported from the render thread.
    static const bool on = qEnvironmentVariableIsSet("QUILLOMERE_LAUNCH_REPORT");
    return on;
}

// Searches depth first through the visual children, the item itself before its descendants, and
// returns the first match.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The sidebar's rows are there and the section's screen is loaded; a screen with a list shows
// its first rows (an empty list shows its empty state, which counts as shown).
bool showsRows(QQuickWindow *window)
{
    QQuickItem *root = window->contentItem();
    if (!findItem(root, QStringLiteral("sectionRow-0")))
        return false;
    QQuickItem *host = findItem(root, QStringLiteral("screenHost"));
    QQuickItem *screen = host ? host->property("item").value<QQuickItem *>() : nullptr;
    if (!screen)
        return false;
    // The first of these lists found in the screen decides; a screen with none of them counts as
    // shown.
    for (const QString &list : {QStringLiteral("ideasList"), QStringLiteral("watchList"), QStringLiteral("portfolioGrid")}) {
        if (QQuickItem *view = findItem(screen, list)) {
            if (view->property("count").toInt() > 0)
                return true;
            // A view without delegates passes only if its model is really empty. If the model has
            // rows, the view has yet to take them up, and a later frame is awaited.
            const auto *model = view->property("model").value<QAbstractItemModel *>();
            return model && model->rowCount() == 0;
        }
    }
    return true;
}
} // namespace

void Launch::reportStep(const char *step)
{
    if (!reporting())
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds join into one number: 12 s and 34 ns print as 12000000034.
    std::fprintf(stderr, "launch: %s %lld\n", step, qint64(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
}

void Launch::reportFirstFrames(QQuickWindow *window)
{
    if (!reporting() || !window)
        return;
    // The items are read while the scene is synchronised (the GUI thread waits then), and the
    // frame counts once it is swapped onto the screen, on whichever thread renders.
    struct State
    {
        std::atomic<bool> rowsInFrame{false};
        std::atomic<bool> firstDone{false};
        std::atomic<bool> rowsDone{false};
    };
    auto state = std::make_shared<State>();
    // A direct connection runs the check inside the synchronisation itself. Queued to the window's
    // thread, it would run later and no longer describe the frame being drawn.
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [window, state] {
            if (!state->rowsDone && showsRows(window))
                state->rowsInFrame = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [state] {
            // exchange() returns the former value, so each step is printed once however many
            // frames follow.
            if (!state->firstDone.exchange(true))
                reportStep("first-frame");
            if (state->rowsInFrame && !state->rowsDone.exchange(true))
                reportStep("first-frame-with-rows");
        },
        Qt::DirectConnection);
}
