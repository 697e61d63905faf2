/*
 * Holds drawn pictures against a reference built for the same size and lets the largest difference
 * at a single pixel decide. A comparison renders both sides, scans them together, keeps the
 * greatest channel difference in `worst` and fails with that number as its message. Some
 * comparisons stay with plain images; others put an item in a real window, wait until it is
 * exposed and grab it, with lengths scaled by the window's device pixel ratio.
 */
#include <QtTest>

#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "Backdrop.h"
#include "BoxShadow.h"

// The shared nine-slice shadow images: one blur per shape, and stretched to any size they give
// what blurring the whole shape would. The software renderer draws a card's shadow whole and a
// wide panel's in nine parts; both must look like the whole blur. The window backdrop, drawn as a
// stretched column and a corner, must look like its layers painted one over the other.
class TestBoxShadow : public QObject
{
    Q_OBJECT

    // The nine parts of the image put together for a shape of `size` device pixels.
    static QImage assemble(const QImage &slices, int cell, const QSize &size, int margin, bool slicedX = true,
                           bool slicedY = true)
    {
        const QSize whole = size + QSize(2 * margin, 2 * margin);
        QImage out(whole, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const int w = slices.width();
        const int h = slices.height();
        // Four cuts bound three spans on each axis. With a width of 64 and a cell of 30 they are
        // 0, 30, 34, 64; an axis that is not sliced gets 0, 0, 64, 64, so its outer spans are
        // empty and skipped, and the middle one covers everything.
        const int xSource[4] = {0, slicedX ? cell : 0, slicedX ? w - cell : w, w};
        const int ySource[4] = {0, slicedY ? cell : 0, slicedY ? h - cell : h, h};
        // The outer spans keep their `cell` pixels in the target, so corners are copied one to one
        // and only the middle spans stretch.
        const int xCuts[4] = {0, slicedX ? cell : 0, slicedX ? whole.width() - cell : whole.width(), whole.width()};
        const int yCuts[4] = {0, slicedY ? cell : 0, slicedY ? whole.height() - cell : whole.height(), whole.height()};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                if (xCuts[column] == xCuts[column + 1] || yCuts[row] == yCuts[row + 1])
                    continue;
                // A QRect made from two points includes both, hence the minus one: cuts at 0 and
                // 30 give the pixels 0 to 29.
                const QRect source(QPoint(xSource[column], ySource[row]),
                                   QPoint(xSource[column + 1] - 1, ySource[row + 1] - 1));
                const QRect target(QPoint(xCuts[column], yCuts[row]), QPoint(xCuts[column + 1] - 1, yCuts[row + 1] - 1));
                painter.drawImage(target, slices, source);
            }
        }
        return out;
    }

private slots:
    void nineSliceMatchesAWholeBlur_data()
    {
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<QSize>("size");
        QTest::newRow("panel") << 14.0 << 4.0 << QSize(300, 120);
        QTest::newRow("highlighted panel") << 14.0 << 10.0 << QSize(181, 97);
        QTest::newRow("button") << 16.0 << 6.0 << QSize(200, 80);
        QTest::newRow("square corners") << 0.0 << 3.0 << QSize(64, 40);
        QTest::newRow("short card: height kept whole") << 14.0 << 4.0 << QSize(300, 44);
        QTest::newRow("narrow card: width kept whole") << 10.0 << 4.0 << QSize(30, 200);
    }

    void nineSliceMatchesAWholeBlur()
    {
        QFETCH(qreal, radius);
        QFETCH(qreal, blur);
        QFETCH(QSize, size);
        const QColor color(20, 20, 60, 90);
        const int margin = BoxShadow::margin(blur);
        // The image starts a margin outside the shape, the curve then takes one radius, and its
        // blur reaches one margin further. A margin of 8 and a radius of 14 would give 2 * 8 + 14
        // = 30.
        const int corner = 2 * margin + int(std::ceil(radius));
        // An axis is sliced only if both corners and four more pixels fit. With a margin of 8 and
        // a corner of 30 the image must span 64 pixels, so the shape itself at least 48.
        const bool slicedX = size.width() + 2 * margin >= 2 * corner + 4;
        const bool slicedY = size.height() + 2 * margin >= 2 * corner + 4;
        int cell = 0;
        // A length of 0 asks for the stretchable form on that axis; an axis too short for it
        // passes its real length and stays whole.
        const QImage slices = BoxShadow::sliceImage(radius, blur, color, slicedX ? 0 : size.width(),
                                                    slicedY ? 0 : size.height(), &cell);
        QCOMPARE(cell, corner);
        const QImage assembled = assemble(slices, cell, size, margin, slicedX, slicedY);
        const QImage whole = BoxShadow::render(QSizeF(size), radius, blur, color);
        QCOMPARE(assembled.size(), whole.size());
        // Alpha alone is compared: the shadow has one colour, and only its strength varies from
        // pixel to pixel.
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x)
                worst = std::max(worst, std::abs(qAlpha(assembled.pixel(x, y)) - qAlpha(whole.pixel(x, y))));
        }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }

    // Any number of sizes of one shape cost one blur.
    void oneBlurPerShape()
    {
        const QColor color(0, 0, 0, 30);
        int cell = 0;
        // Makes sure the shape is already rendered, so the baseline taken after it holds whether
        // or not it was known before.
        BoxShadow::nineSlice(12.0, 5.0, color, &cell);
        const int before = BoxShadow::renderCount();
        for (int i = 0; i < 20; ++i)
            BoxShadow::nineSlice(12.0, 5.0, color, &cell);
        QCOMPARE(BoxShadow::renderCount(), before);
        // The blur is part of what identifies a shape, so 5.5 instead of 5.0 must cost exactly one
        // more. That holds only while nothing earlier in the process has asked for this
        // combination.
        BoxShadow::nineSlice(12.0, 5.5, color, &cell);
        QCOMPARE(BoxShadow::renderCount(), before + 1);
    }

    void softwareRendererDrawsTheBlur_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("card: one image") << QSizeF(150, 70);
        QTest::newRow("panel: nine parts") << QSizeF(900, 600);
    }

    void softwareRendererDrawsTheBlur()
    {
        QFETCH(QSizeF, size);
        const qreal radius = 14;
        const qreal blur = 4;
        const QPointF at(24, 30);
        const QColor color(20, 20, 60, 120);
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(int(size.width() + 2 * at.x()), int(size.height() + 2 * at.y()));
        auto *shadow = new BoxShadow(window.contentItem());
        shadow->setPosition(at);
        shadow->setSize(size);
        shadow->setRadius(radius);
        shadow->setBlur(blur);
        shadow->setColor(color);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (window.rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
            QSKIP("Qt Quick does not draw in software here");
        const QImage shot = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
        const qreal dpr = window.effectiveDevicePixelRatio();
        // The grab is in device pixels, so every length is scaled before rendering: at a ratio of
        // 2 the card becomes 300 by 140 with a radius of 28 and a blur of 8.
        const QImage expected = BoxShadow::render(size * dpr, radius * dpr, blur * dpr, color);
        const int margin = BoxShadow::margin(blur * dpr);
        // The rendered image starts a margin above and to the left of the shape, so its origin
        // lies that far before the item's position.
        const QPoint origin = (at * dpr).toPoint() - QPoint(margin, margin);
        int worst = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QPoint p = origin + QPoint(x, y);
                if (!shot.rect().contains(p))
                    continue;
                // The premultiplied shadow over white.
                const QRgb s = reinterpret_cast<const QRgb *>(expected.constScanLine(y))[x];
                // White shows through by what the alpha leaves. At alpha 120 a red of 20 is stored
                // as 9, and 9 + 255 - 120 gives 144.
                const int want = qRed(s) + 255 - qAlpha(s);
                worst = std::max(worst, std::abs(qRed(shot.pixel(p)) - want));
            }
        }
        QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
    }

    void backdropLooksLikeItsLayers()
    {
        const QSize size(900, 640);
        const Backdrop::Look look{QColor(246, 245, 250), QColor::fromRgbF(0.725f, 0.733f, 1.0f, 0.16f),
                                  QColor::fromRgbF(0.863f, 0.784f, 1.0f, 0.12f),
                                  QColor::fromRgbF(0.863f, 0.784f, 1.0f, 0.0f),
                                  QColor::fromRgbF(1.0f, 0.8f, 0.88f, 0.14f), 700};
        QImage layers(size, QImage::Format_RGB32);
        layers.fill(look.base);
        {
            QPainter painter(&layers);
            QLinearGradient wash(QPointF(0, 0), QPointF(0, size.height()));
            wash.setColorAt(0, look.washTop);
            wash.setColorAt(0.5, look.washMiddle);
            wash.setColorAt(1, look.washBottom);
            painter.fillRect(layers.rect(), wash);
            // The glow is centred on the bottom-left corner. With a radius of 700 it still reaches
            // the top-left one, 640 pixels away, but nothing right of x = 700.
            QRadialGradient glow(QPointF(0, size.height()), look.glowRadius);
            glow.setColorAt(0, look.glow);
            glow.setColorAt(1, Qt::transparent);
            painter.fillRect(layers.rect(), glow);
        }
        const QImage drawn = Backdrop::render(size, look);
        int worst = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = layers.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));

        // In a window the two pictures land where they belong.
        QQuickWindow window;
        window.resize(size);
        auto *backdrop = new Backdrop(window.contentItem());
        backdrop->setSize(QSizeF(size));
        backdrop->setBase(look.base);
        backdrop->setWashTop(look.washTop);
        backdrop->setWashMiddle(look.washMiddle);
        backdrop->setWashBottom(look.washBottom);
        backdrop->setGlow(look.glow);
        backdrop->setGlowRadius(look.glowRadius);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const qreal dpr = window.effectiveDevicePixelRatio();
        // Of the whole look only the glow radius is a length, so it alone follows the device pixel
        // ratio; at 2 it becomes 1400.
        Backdrop::Look device = look;
        device.glowRadius = look.glowRadius * dpr;
        const QImage expected = Backdrop::render(size * dpr, device);
        const QImage shot = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), expected.size());
        worst = 0;
        // Samples every third pixel in both directions, 300 by 214 of them at a ratio of 1.
        for (int y = 0; y < shot.height(); y += 3) {
            for (int x = 0; x < shot.width(); x += 3) {
                const QRgb a = shot.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }
};

QTEST_MAIN(TestBoxShadow)
#include "tst_boxshadow.moc"
