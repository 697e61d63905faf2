#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The soft shadow of a rounded rectangle, drawn as a blurred image rather than a shader effect, so
// that it shows under every scene-graph backend. The item is laid over the shape that casts the
// shadow (same geometry); the shadow spreads outside it by about three blur radii.
//
// Blurring is the costly part, so it is done once per shape: a shadow of a given corner radius,
// blur and colour is one small nine-slice image (corners, one-pixel edges and centre) shared by
// every item and stretched to any size, so resizing a window of cards costs no blur at all. An
// axis too short for two corner cells is kept whole in the image (one image per such length).
// Qt Quick's software renderer is the exception: each node it draws costs more than the pixels
// of a card-sized image, so there a shadow up to a card's size is one image of its own size.
class BoxShadow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed FINAL)
    // The blur radius of the shadow, as a design tool gives it.
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY changed FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY changed FINAL)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY changed FINAL)

public:
    explicit BoxShadow(QQuickItem *parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal value);
    qreal blur() const { return m_blur; }
    void setBlur(qreal value);
    QColor color() const { return m_color; }
    void setColor(const QColor &value);
    qreal offsetX() const { return m_offsetX; }
    void setOffsetX(qreal value);
    qreal offsetY() const { return m_offsetY; }
    void setOffsetY(qreal value);

    // The shadow image of a rounded rectangle of `size` (device pixels): the shape blurred with
    // a Gaussian of `blur` (device pixels), in `color`, with `margin()` pixels on every side.
    static QImage render(const QSizeF &size, qreal radius, qreal blur, const QColor &color);
    static int margin(qreal blur);
    // The shared nine-slice image of a shadow shape, and the side of its corner cells: the cells
    // of `corner` pixels at each corner are drawn as they are, the rows and columns between them
    // are all alike and are stretched.
    static QImage nineSlice(qreal radius, qreal blur, const QColor &color, int *corner);
    // The same with one or both axes left whole: a shape too short (or too narrow) for two corner
    // cells gets an image of its own height (or width), sliced along the other axis only, so a
    // row of short cards resized in width still costs one blur. A length of 0 slices that axis.
    static QImage sliceImage(qreal radius, qreal blur, const QColor &color, int wholeWidth, int wholeHeight,
                             int *corner);
    // How many blurs have been made since the program started (for the benchmark and the tests).
    static int renderCount();

signals:
    void changed();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    qreal m_radius = 0;
    qreal m_blur = 0;
    QColor m_color = Qt::transparent;
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
};
