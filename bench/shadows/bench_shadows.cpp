// bench_shadows: what resizing a window of cards costs now that shadows are shared nine-slice
// images. Sixty kit panels in a flow fill a window whose width changes by 7 points on every
// frame (so every panel changes size every frame, as in a live resize); the figures are the
// times between swapped frames (median, 95th percentile, worst) and how many blurs were made
// in all. A blur per panel per frame would show as frames × 60 blurs; shared images keep it at
// a handful, whatever the number of frames.
//
// Usage: bench_shadows [--frames N]   (offscreen or under Xvfb; the figures are the renderer's)

#include "BoxShadow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(Quillomere_KitPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    int frames = 240;
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--frames")));
    if (at >= 0 && at + 1 < args.size())
        frames = std::max(10, args.at(at + 1).toInt());

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QTemporaryFile page(QDir::tempPath() + QStringLiteral("/bench_shadows_XXXXXX.qml"));
    page.open();
    page.write(QByteArrayLiteral(R"(
import QtQuick
import Quillomere.Kit
Item {
    Flow {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        Repeater {
            model: 60
            Panel {
                width: (parent.width - 5 * 16) / 6
                highlighted: index % 7 === 0
                Text { text: "Card " + (index + 1); font.pixelSize: 13 }
            }
        }
    }
})"));
    page.close();
    view.setSource(QUrl::fromLocalFile(page.fileName()));
    if (view.status() != QQuickView::Ready) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    view.resize(1200, 900);
    view.show();

    std::vector<double> gaps;
    QElapsedTimer clock;
    int frame = 0;
    const int blursBefore = BoxShadow::renderCount();
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (frame > 0)
            gaps.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        if (++frame > frames) {
            app.quit();
            return;
        }
        // Back and forth between 900 and 1500 points wide.
        const int step = frame % 172;
        view.resize(900 + 7 * (step < 86 ? step : 172 - step), 900);
        view.update();
    }, Qt::QueuedConnection);
    view.update();
    app.exec();

    std::sort(gaps.begin(), gaps.end());
    const auto percentile = [&](double p) { return gaps.empty() ? 0.0 : gaps[size_t(p * double(gaps.size() - 1))]; };
    double total = 0;
    for (double gap : gaps)
        total += gap;
    std::printf("frames %zu  mean %.2f ms  median %.2f ms  p95 %.2f ms  worst %.2f ms  blurs %d\n", gaps.size(),
                gaps.empty() ? 0.0 : total / double(gaps.size()), percentile(0.5),
                percentile(0.95), gaps.empty() ? 0.0 : gaps.back(), BoxShadow::renderCount() - blursBefore);
    return 0;
}
