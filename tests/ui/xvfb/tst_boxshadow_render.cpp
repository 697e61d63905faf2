#include <QtTest>

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <atomic>

#include "BoxShadow.h"

// Shadows drawn by the real renderer on its own thread while their pictures change: a change of
// colour, corner or size gives a shadow a new texture, and the renderer must never meet the old
// one after it is gone (it compares the materials of the parts batched together).
class TestBoxShadowRender : public QObject
{
    Q_OBJECT

private slots:
    void picturesSwappedWhileRendering()
    {
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(360, 240);
        // A row of shadows beside each other, as under the buttons of a sheet: their parts share
        // batches.
        QList<BoxShadow *> shadows;
        for (int i = 0; i < 6; ++i) {
            auto *shadow = new BoxShadow(window.contentItem());
            shadow->setPosition(QPointF(20 + (i % 3) * 110, 30 + (i / 3) * 100));
            shadow->setSize(QSizeF(90, 60));
            shadow->setRadius(8);
            shadow->setBlur(4);
            shadow->setOffsetY(2);
            shadow->setColor(QColor(0, 0, 0, 60));
            shadows.append(shadow);
        }
        std::atomic<int> frames{0};
        connect(&window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; }, Qt::DirectConnection);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(frames.load() > 0, 30000);
        const QSGRendererInterface::GraphicsApi api = window.rendererInterface()->graphicsApi();
        if (api == QSGRendererInterface::Software)
            QSKIP("Qt Quick draws in software here: no textures are batched");

        // Two colours, a corner and a size: four pictures, each blurred once and then taken from
        // the shared images, so every frame swaps textures without new blurs.
        const QColor colours[2] = {QColor(0, 0, 0, 60), QColor(20, 20, 80, 90)};
        for (int round = 0; round < 60; ++round) {
            const int before = frames.load();
            for (int i = 0; i < shadows.size(); ++i) {
                BoxShadow *shadow = shadows[i];
                // Each shadow changes every round (an equal value would ask for no frame).
                switch ((round + i) % 3) {
                case 0:
                    shadow->setColor(shadow->color() == colours[0] ? colours[1] : colours[0]);
                    break;
                case 1:
                    shadow->setRadius(shadow->radius() == 8 ? 12 : 8);
                    break;
                default:
                    // Short enough to keep its height whole: a picture of its own size.
                    shadow->setHeight(shadow->height() == 60 ? 30 : 60);
                    break;
                }
            }
            QTRY_VERIFY_WITH_TIMEOUT(frames.load() > before, 30000);
        }
        // The window is still drawing: the render thread survived.
        const int before = frames.load();
        shadows.first()->setColor(Qt::black);
        QTRY_VERIFY_WITH_TIMEOUT(frames.load() > before, 30000);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestBoxShadowRender test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boxshadow_render.moc"
