/*
 * Drives a scroll from the window's own frames and reports how long they took. Each swap records
 * the gap since the one before and posts the next step, which asks for another frame, so the chain
 * keeps itself going until enough gaps are in. The caller is held in a local event loop meanwhile.
 */
#include "BenchScrolling.h"

#include "BenchSupport.h"

#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace BenchSupport {

bool measureScrolling(QQuickWindow *window, QQuickItem *flickable, int frames, double goalMs, double step)
{
    std::printf("renderer: %d\n", int(window->rendererInterface()->graphicsApi()));
    QList<double> gaps;
    QElapsedTimer frame;
    QEventLoop loop;
    int count = 0;
    const QMetaObject::Connection swaps = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (count > 0)
            gaps.append(ms(frame));
        frame.restart();
        if (++count > frames) {
            // Queued, because this may run on the render thread while the loop belongs to the
            // thread that called the function.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            return;
        }
        // The swap may come from the render thread: the step and the next frame are asked for on
        // the GUI thread.
        QMetaObject::invokeMethod(
            flickable,
            [flickable, window, step] {
                flickable->setProperty("contentY", flickable->property("contentY").toReal() + step);
                window->update();
            },
            Qt::QueuedConnection);
    }, Qt::DirectConnection);
    // Asks for the first frame; without it an idle window might never swap and the chain would not
    // start.
    window->update();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(swaps);
    // Also reached when the time limit ended the loop before a second swap, as one swap alone
    // gives no gap.
    if (gaps.isEmpty()) {
        std::fprintf(stderr, "no frames\n");
        return false;
    }
    const auto over = std::count_if(gaps.cbegin(), gaps.cend(), [](double gap) { return gap > 20; });
    std::printf("frames: %lld, p50 %.1f ms, p95 %.1f ms, over 20 ms: %.1f %%\n", qint64(gaps.size()),
                percentile(gaps, 0.5), percentile(gaps, 0.95), 100.0 * double(over) / double(gaps.size()));
    report("scrolling: 95th percentile frame", percentile(gaps, 0.95), goalMs);
    return true;
}

} // namespace BenchSupport
