/*
 * Paints a rounded box with a plain or gradient fill and an optional border drawn inside its edge.
 * Every setter goes through assign(), which emits the one shared changed() signal on a real
 * change; the constructor ties that signal to update(), so paint() later draws from the stored
 * values. Gradient points are fractions of the box, while radii and border width are in the item's
 * own units.
 */
#include "GradientBox.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

GradientBox::GradientBox(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &GradientBox::changed, this, [this] { update(); });
}

// The value is stored before the signal, so handlers read the new one. An equal value emits
// nothing and causes no repaint.
template<typename T>
void GradientBox::assign(T &member, const T &value)
{
    if (member == value)
        return;
    member = value;
    emit changed();
}

// The setters store values as given; paint() and its helpers bring radii and stop positions into
// range.
void GradientBox::setRadius(qreal value) { assign(m_radius, value); }
void GradientBox::setColor(const QColor &value) { assign(m_color, value); }
void GradientBox::setColors(const QList<QColor> &value) { assign(m_colors, value); }
void GradientBox::setPositions(const QList<qreal> &value) { assign(m_positions, value); }
void GradientBox::setRadial(bool value) { assign(m_radial, value); }
void GradientBox::setStart(QPointF value) { assign(m_start, value); }
void GradientBox::setEnd(QPointF value) { assign(m_end, value); }
void GradientBox::setCenter(QPointF value) { assign(m_center, value); }
void GradientBox::setGradientRadius(qreal value) { assign(m_gradientRadius, value); }
void GradientBox::setBorderColor(const QColor &value) { assign(m_borderColor, value); }
void GradientBox::setBorderWidth(qreal value) { assign(m_borderWidth, value); }
void GradientBox::setBorderColors(const QList<QColor> &value) { assign(m_borderColors, value); }

namespace {

QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    // At most half the shorter side: a radius of 30 on a 100×40 box becomes 20, which gives fully
    // round ends.
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

void addStops(QGradient &gradient, const QList<QColor> &colors, const QList<qreal> &positions)
{
    const qsizetype n = colors.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Positions count only when there is one for each colour; otherwise the stops are spread
        // evenly, three colours at 0, 0.5 and 1. A single colour sits at 0, which avoids dividing
        // by zero.
        const qreal at = positions.size() == n ? positions[i] : (n == 1 ? 0.0 : qreal(i) / qreal(n - 1));
        // QGradient ignores a stop outside 0 to 1, so the position is clamped to keep the colour.
        gradient.setColorAt(std::clamp(at, 0.0, 1.0), colors[i]);
    }
}

} // namespace

void GradientBox::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);

    const QPainterPath shape = roundedPath(box, m_radius);
    // Gradient colours take precedence; the plain colour is used only when the list is empty.
    if (!m_colors.isEmpty()) {
        if (m_radial) {
            // A centre of (0.5, 0.5) in a 200×100 box lies at (100, 50). The small minimum keeps
            // the radius above zero.
            QRadialGradient gradient(QPointF(m_center.x() * box.width(), m_center.y() * box.height()),
                                     std::max<qreal>(m_gradientRadius, 0.001));
            addStops(gradient, m_colors, m_positions);
            painter->fillPath(shape, gradient);
        } else {
            QLinearGradient gradient(QPointF(m_start.x() * box.width(), m_start.y() * box.height()),
                                     QPointF(m_end.x() * box.width(), m_end.y() * box.height()));
            addStops(gradient, m_colors, m_positions);
            painter->fillPath(shape, gradient);
        }
    } else if (m_color.alpha() > 0) {
        painter->fillPath(shape, m_color);
    }

    if (m_borderWidth <= 0)
        return;
    QBrush brush(m_borderColor);
    if (!m_borderColors.isEmpty()) {
        // Runs from top to bottom of the whole box, not of the inset stroke rectangle. The empty
        // position list spreads the colours evenly.
        QLinearGradient gradient(QPointF(0, 0), QPointF(0, box.height()));
        addStops(gradient, m_borderColors, {});
        brush = QBrush(gradient);
    }
    // A stroke inside the edge is a stroke centred half a width in. (A stroke centred on a shape's
    // edge is drawn by a box that much larger.)
    const qreal inset = m_borderWidth / 2;
    const QRectF strokeRect = box.adjusted(inset, inset, -inset, -inset);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(brush, m_borderWidth));
    // The corner radius shrinks with the inset so that the stroke's outer edge follows the fill's
    // corner: radius 12 with a border of 2 strokes along radius 11 and reaches out to 12. It stops
    // at 0 when the inset is larger than the radius.
    painter->drawPath(roundedPath(strokeRect, std::max<qreal>(0, m_radius - inset)));
}
