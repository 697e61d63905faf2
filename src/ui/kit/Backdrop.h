#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The window backdrop as one opaque picture: a base colour, a vertical wash of up to three stops
// from the top (top, middle, bottom) and a radial glow from the bottom-leading corner.
//
// Every frame of a scrolling list repaints the backdrop beneath it. Drawn as a solid colour,
// a translucent gradient and a translucent glow, that is three blended layers per pixel in the
// software renderer; drawn as opaque images it is one copy. The wash varies only from top to
// bottom, so it is one column of pixels stretched across the width; only the glow's corner is a
// picture of its own. Both are shared by every backdrop of the same height and colours.
class Backdrop : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor base READ base WRITE setBase NOTIFY changed FINAL)
    Q_PROPERTY(QColor washTop READ washTop WRITE setWashTop NOTIFY changed FINAL)
    Q_PROPERTY(QColor washMiddle READ washMiddle WRITE setWashMiddle NOTIFY changed FINAL)
    Q_PROPERTY(QColor washBottom READ washBottom WRITE setWashBottom NOTIFY changed FINAL)
    Q_PROPERTY(QColor glow READ glow WRITE setGlow NOTIFY changed FINAL)
    // How far the glow reaches from the corner, in logical pixels.
    Q_PROPERTY(qreal glowRadius READ glowRadius WRITE setGlowRadius NOTIFY changed FINAL)

public:
    explicit Backdrop(QQuickItem *parent = nullptr);

    QColor base() const { return m_base; }
    void setBase(const QColor &value);
    QColor washTop() const { return m_washTop; }
    void setWashTop(const QColor &value);
    QColor washMiddle() const { return m_washMiddle; }
    void setWashMiddle(const QColor &value);
    QColor washBottom() const { return m_washBottom; }
    void setWashBottom(const QColor &value);
    QColor glow() const { return m_glow; }
    void setGlow(const QColor &value);
    qreal glowRadius() const { return m_glowRadius; }
    void setGlowRadius(qreal value);

    struct Look
    {
        QColor base;
        QColor washTop;
        QColor washMiddle;
        QColor washBottom;
        QColor glow;
        qreal glowRadius = 0; // device pixels
    };
    // The whole backdrop of `size` device pixels, as the two pictures draw it (for the tests).
    static QImage render(const QSize &size, const Look &look);
    // The column of the wash for a backdrop `height` device pixels high, and the glow's corner of
    // `corner` device pixels at the bottom of it. Shared; made once per height and look.
    static QImage washColumn(int height, const Look &look);
    static QImage glowCorner(const QSize &corner, int height, const Look &look);

signals:
    void changed();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_base = Qt::white;
    QColor m_washTop = Qt::transparent;
    QColor m_washMiddle = Qt::transparent;
    QColor m_washBottom = Qt::transparent;
    QColor m_glow = Qt::transparent;
    qreal m_glowRadius = 0;
};
