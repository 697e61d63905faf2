#pragma once

#include "common/SidebarSection.h"

#include <QString>

#include <functional>
#include <memory>

class AppState;
class AppWindows;
class QQuickItem;
class QQuickWindow;

// What the benchmarks of a screen share: the application over a big store, with its real windows,
// and the measures of its changes and of its scrolling.
namespace BenchSupport {

// Call before the application object: offscreen unless a platform was named, and under Xvfb the
// basic render loop. The threaded one deadlocks there on the window's first resize (the render
// thread waits for window events the GUI thread, itself waiting for a sync, never delivers); the
// basic loop renders on the GUI thread, which the step drive measures just as well. The scene
// graph is the one the application chooses on this machine.
void prepareQuickPlatform();

// The application's state over a store with its window host and autosave off. The windows go
// first at the end: they bind to the state.
class BenchApp
{
public:
    BenchApp();
    ~BenchApp();
    // False (and the reason printed) when the store does not open.
    bool start(const QString &storePath);
    AppState *state() const { return m_state.get(); }

    // The main window at 1240×820, or null (said) when it does not open.
    QQuickWindow *openMain();
    // Selects the section and waits up to 5 s for the item named `objectName` in `window`; null
    // (said) when it does not appear.
    QQuickItem *showSection(QQuickWindow *window, SidebarSection section, const QString &objectName);

private:
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<AppWindows> m_windows;
};

// Runs `change(i)` for i in 0..8 and reports the median time against `goalMs`.
void reportMedian(const char *what, const std::function<void(int)> &change, double goalMs);

// Scrolls `flickable` down by `step` on every frame of `window` for `frames` frames, then prints
// the frame times (the gaps between swaps, which hold the whole cost of a frame: Xvfb has no
// vsync) with the share of their rendering, and reports their 95th percentile against `goalMs`.
// False when no frame came.
bool measureScrolling(QQuickWindow *window, QQuickItem *flickable, int frames, double goalMs, double step = 37);

} // namespace BenchSupport
