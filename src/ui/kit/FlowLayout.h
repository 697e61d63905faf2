#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The wrapping layout: items left to right at their ideal sizes, a new row when the next item
// would not fit. The arithmetic is plain functions; FlowLayoutItem applies it to child items.
namespace Flow {

struct Row
{
    QList<int> indices;
    qreal width = 0;
    qreal height = 0;

    friend bool operator==(const Row &, const Row &) = default;
};

// Rows for a proposed width; no width means no limit. An item never waits for a later row while
// the current one is empty, so an item wider than the limit gets a row of its own.
QList<Row> rows(const QList<QSizeF> &sizes, qreal spacing, std::optional<qreal> proposedWidth);

// The size the layout asks for: the proposed width when there is one, else the widest row.
QSizeF sizeThatFits(const QList<QSizeF> &sizes, qreal spacing, std::optional<qreal> proposedWidth);

// Top-leading corners of the items, rows flush with the leading edge and items top-aligned.
QList<QPointF> placements(const QList<QSizeF> &sizes, qreal spacing, std::optional<qreal> proposedWidth,
                          QPointF origin = {});

} // namespace Flow

class FlowLayoutItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FlowLayout)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged FINAL)

public:
    explicit FlowLayoutItem(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

signals:
    void spacingChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QList<QQuickItem *> laidOutChildren() const;

    qreal m_spacing = 0;
};
