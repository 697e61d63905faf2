#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A circular track with an arc over it from twelve o'clock, clockwise, for a share between 0
// and 1. Painted by C++ rather than a Canvas: a card grid makes one per card, and a Canvas costs
// a script context and a paint per card.
class RingArc : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal fraction READ fraction WRITE setFraction NOTIFY changed FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY changed FINAL)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed FINAL)

public:
    explicit RingArc(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

    qreal fraction() const { return m_fraction; }
    void setFraction(qreal value);
    QColor color() const { return m_color; }
    void setColor(const QColor &value);
    QColor trackColor() const { return m_trackColor; }
    void setTrackColor(const QColor &value);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal value);

signals:
    void changed();

private:
    qreal m_fraction = 0;
    QColor m_color = Qt::black;
    QColor m_trackColor = Qt::transparent;
    qreal m_lineWidth = 3.5;
};
