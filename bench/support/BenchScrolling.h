#pragma once

class QQuickItem;
class QQuickWindow;

namespace BenchSupport {

// Scrolls `flickable` down by `step` on every frame of `window` for `frames` frames, then prints
// the frame times (the gaps between swaps, which hold the whole cost of a frame: Xvfb has no
// vsync) and reports their 95th percentile against `goalMs`. False when no frame came.
bool measureScrolling(QQuickWindow *window, QQuickItem *flickable, int frames, double goalMs, double step = 37);

} // namespace BenchSupport
