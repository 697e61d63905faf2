#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A rounded rectangle filled with a solid colour, a linear gradient in any direction or a radial
// gradient, with an optional outline drawn inside the edge. Painted on the CPU,
// so it looks the same under every scene-graph backend.
class GradientBox : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)
    // Gradient stops, evenly spaced unless `positions` gives one position per colour.
    Q_PROPERTY(QList<QColor> colors READ colors WRITE setColors NOTIFY changed FINAL)
    Q_PROPERTY(QList<qreal> positions READ positions WRITE setPositions NOTIFY changed FINAL)
    Q_PROPERTY(bool radial READ radial WRITE setRadial NOTIFY changed FINAL)
    // Linear: from `start` to `end`, in fractions of the box (0,0 top-left; 1,1 bottom-right).
    Q_PROPERTY(QPointF start READ start WRITE setStart NOTIFY changed FINAL)
    Q_PROPERTY(QPointF end READ end WRITE setEnd NOTIFY changed FINAL)
    // Radial: centre in fractions of the box, radius in pixels.
    Q_PROPERTY(QPointF center READ center WRITE setCenter NOTIFY changed FINAL)
    Q_PROPERTY(qreal gradientRadius READ gradientRadius WRITE setGradientRadius NOTIFY changed FINAL)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed FINAL)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed FINAL)
    // Outline colours from top to bottom (evenly spaced); when set they replace `borderColor`.
    Q_PROPERTY(QList<QColor> borderColors READ borderColors WRITE setBorderColors NOTIFY changed FINAL)

public:
    explicit GradientBox(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

    qreal radius() const { return m_radius; }
    void setRadius(qreal value);
    QColor color() const { return m_color; }
    void setColor(const QColor &value);
    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor> &value);
    QList<qreal> positions() const { return m_positions; }
    void setPositions(const QList<qreal> &value);
    bool radial() const { return m_radial; }
    void setRadial(bool value);
    QPointF start() const { return m_start; }
    void setStart(QPointF value);
    QPointF end() const { return m_end; }
    void setEnd(QPointF value);
    QPointF center() const { return m_center; }
    void setCenter(QPointF value);
    qreal gradientRadius() const { return m_gradientRadius; }
    void setGradientRadius(qreal value);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &value);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal value);
    QList<QColor> borderColors() const { return m_borderColors; }
    void setBorderColors(const QList<QColor> &value);

signals:
    void changed();

private:
    template<typename T>
    void assign(T &member, const T &value);

    qreal m_radius = 0;
    QColor m_color = Qt::transparent;
    QList<QColor> m_colors;
    QList<qreal> m_positions;
    bool m_radial = false;
    QPointF m_start{0, 0};
    QPointF m_end{0, 1};
    QPointF m_center{0.5, 0.5};
    qreal m_gradientRadius = 0;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    QList<QColor> m_borderColors;
};
