/*
 * Paints a progress ring from four properties that share one change signal. A setter that sees a
 * real change stores the value and emits the signal, which the constructor ties to a repaint
 * request, so setters need not call update() themselves.
 */
#include "RingArc.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

RingArc::RingArc(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &RingArc::changed, this, [this] { update(); });
}

void RingArc::setFraction(qreal value)
{
    // NaN and infinities become 0, since clamp would let NaN through to the painter.
    value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    // qFuzzyCompare is relative and unsuited to values at 0, so both sides are shifted by 1.
    if (qFuzzyCompare(1 + m_fraction, 1 + value))
        return;
    m_fraction = value;
    emit changed();
}

void RingArc::setColor(const QColor &value)
{
    if (m_color == value)
        return;
    m_color = value;
    emit changed();
}

void RingArc::setTrackColor(const QColor &value)
{
    if (m_trackColor == value)
        return;
    m_trackColor = value;
    emit changed();
}

void RingArc::setLineWidth(qreal value)
{
    if (qFuzzyCompare(m_lineWidth, value))
        return;
    m_lineWidth = value;
    emit changed();
}

void RingArc::paint(QPainter *painter)
{
    const qreal side = std::min(width(), height());
    // The stroke is centred on the circle, so half its width is taken off: side 40 and line width
    // 4 give radius 18, with the outer edge at 20.
    const qreal radius = (side - m_lineWidth) / 2;
    if (radius <= 0)
        return;
    const QRectF circle(width() / 2 - radius, height() / 2 - radius, 2 * radius, 2 * radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    if (m_trackColor.alpha() > 0) {
        painter->setPen(QPen(m_trackColor, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
        painter->drawEllipse(circle);
    }
    // A zero share is skipped because the round cap could leave a dot. A fraction of 0.25 sweeps
    // -1440 sixteenths, clockwise from twelve to three o'clock.
    if (m_fraction > 0) {
        painter->setPen(QPen(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap));
        // QPainter counts sixteenths of a degree from three o'clock, anticlockwise.
        painter->drawArc(circle, 90 * 16, -int(std::lround(m_fraction * 360 * 16)));
    }
}
