/*
 * Runs the application over a store, brings up one of its screens and times what happens there. A
 * benchmark prepares the platform, starts a BenchApp, opens the main window and selects a section,
 * then passes the item it gets back to the measures. The state that start makes must exist before
 * a section is selected, because the selection goes through its navigation.
 */
#include "BenchApp.h"

#include "AppState.h"
#include "AppWindows.h"
#include "BenchSupport.h"
#include "Launch.h"
#include "ModelContext.h"
#include "common/Navigation.h"
#include "NetworkUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace BenchSupport {

void prepareQuickPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Read back after the default above is set, so an unset platform counts as offscreen here. A
    // render loop already named in the environment is kept.
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    // The renderer the application itself would choose on this machine.
    Launch::chooseSceneGraph();
}

BenchApp::BenchApp()
    : m_windows(std::make_unique<AppWindows>(AppWindows::Environment{}))
{
}

BenchApp::~BenchApp()
{
    // Reverse order of declaration already destroys the windows first; the explicit reset keeps
    // that order even if the members are rearranged.
    m_windows.reset();
}

bool BenchApp::start(const QString &storePath)
{
    // As the application does at launch.
    NetworkUtil::loadTlsAside();
    AppState::Environment environment;
    environment.storePath = storePath;
    environment.windows = m_windows.get();
    QString error;
    m_state = AppState::start(environment, &error);
    if (!m_state) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    AppWindows *windows = m_windows.get();
    // The action keeps a plain pointer to the window host, so it must not run once the destructor
    // has reset the host.
    m_state->navigation()->openWindowAction = [windows](const QString &id) { windows->openWindow(id); };
    m_state->context()->setAutosaveEnabled(false);
    return true;
}

QQuickWindow *BenchApp::openMain()
{
    QQuickWindow *window = m_windows->openWindow(AppWindows::mainId);
    if (!window) {
        std::fprintf(stderr, "the main window did not open\n");
        return nullptr;
    }
    window->resize(1240, 820);
    return window;
}

QQuickItem *BenchApp::showSection(QQuickWindow *window, SidebarSection section, const QString &objectName)
{
    m_state->navigation()->selectSection(section);
    QQuickItem *item = nullptr;
    QElapsedTimer waiting;
    waiting.start();
    while (!item && waiting.elapsed() < 5000) {
        // Each pass gives the event loop up to 5 ms before the search, so an item that is made
        // only through events can appear.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        item = window->findChild<QQuickItem *>(objectName);
    }
    if (!item)
        std::fprintf(stderr, "%s did not appear\n", qPrintable(objectName));
    return item;
}

// The clock stops when `change` returns, so work it leaves to the event loop is not counted. Of
// the nine times, the fifth smallest is reported.
void reportMedian(const char *what, const std::function<void(int)> &change, double goalMs)
{
    QList<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < 9; ++i) {
        timer.restart();
        change(i);
        times.append(ms(timer));
    }
    report(what, median(times), goalMs);
}

bool measureScrolling(QQuickWindow *window, QQuickItem *flickable, int frames, double goalMs, double step)
{
    std::printf("renderer: %d\n", int(window->rendererInterface()->graphicsApi()));
    QList<double> gaps;
    // The part of each frame from the start of its rendering to its swap: what is left of the gap
    // is the GUI thread's share (the step, polish, delegates made, the scene synchronised).
    QList<double> renders;
    QElapsedTimer frame;
    QElapsedTimer render;
    QEventLoop loop;
    int count = 0;
    // Direct, so the clock starts on the emitting thread at that very moment. The lambdas refer to
    // locals of this function, so both connections must be cut before it returns.
    const QMetaObject::Connection rendering = QObject::connect(window, &QQuickWindow::beforeRendering, window, [&] {
        render.start();
    }, Qt::DirectConnection);
    const QMetaObject::Connection swaps = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        // The first swap only starts the clock: 100 frames take 101 swaps, and the last one adds
        // the hundredth gap and ends the loop.
        if (count > 0) {
            gaps.append(ms(frame));
            if (render.isValid())
                renders.append(ms(render));
        }
        render.invalidate();
        frame.restart();
        if (++count > frames) {
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            return;
        }
        // The swap may come from the render thread: the step and the next frame are asked for on
        // the GUI thread.
        QMetaObject::invokeMethod(
            flickable,
            [flickable, window, step] {
                // The position is not checked against the content's height: 100 frames at a step
                // of 37 move it by 3,700 pixels.
                flickable->setProperty("contentY", flickable->property("contentY").toReal() + step);
                window->update();
            },
            Qt::QueuedConnection);
    }, Qt::DirectConnection);
    window->update();
    // Ends the wait after a minute if the swaps stop coming; the gaps gathered until then are
    // still reported.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(swaps);
    QObject::disconnect(rendering);
    if (gaps.isEmpty()) {
        std::fprintf(stderr, "no frames\n");
        return false;
    }
    const auto over = std::count_if(gaps.cbegin(), gaps.cend(), [](double gap) { return gap > 20; });
    std::printf("frames: %lld, p50 %.1f ms, p95 %.1f ms, over 20 ms: %.1f %%; rendering p50 %.1f ms, p95 %.1f ms\n",
                qint64(gaps.size()), percentile(gaps, 0.5), percentile(gaps, 0.95),
                100.0 * double(over) / double(gaps.size()), percentile(renders, 0.5), percentile(renders, 0.95));
    report("scrolling: 95th percentile frame", percentile(gaps, 0.95), goalMs);
    return true;
}

} // namespace BenchSupport
