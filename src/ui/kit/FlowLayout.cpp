/*
 * Breaks item sizes into rows and turns the rows into a total size and positions. rows() makes
 * every wrapping decision; sizeThatFits() and placements() both call it, so they agree when given
 * the same arguments. The item feeds them its children's implicit sizes in updatePolish(), and
 * changes to spacing, children or width only schedule that pass through polish().
 */
#include "FlowLayout.h"

#include "KitLayoutSupport.h"

#include <algorithm>
#include <limits>

namespace Flow {

QList<Row> rows(const QList<QSizeF> &sizes, qreal spacing, std::optional<qreal> proposedWidth)
{
    const qreal limit = proposedWidth.value_or(std::numeric_limits<qreal>::infinity());
    // Starting with one empty row keeps last() valid throughout.
    QList<Row> result{Row{}};
    for (int i = 0; i < sizes.size(); ++i) {
        const qreal w = sizes[i].width();
        const qreal h = sizes[i].height();
        // With spacing 10 and limit 100, widths 40, 40 and 30 give a first row of 90; the third
        // would need 130 and wraps. A row that meets the limit exactly still fits.
        if (!result.last().indices.isEmpty() && result.last().width + spacing + w > limit)
            result.append(Row{});
        // Taken after the append, which may move the rows in memory.
        Row &row = result.last();
        row.width += row.indices.isEmpty() ? w : spacing + w;
        row.height = std::max(row.height, h);
        row.indices.append(i);
    }
    // Only an empty `sizes` leaves an empty row here; the result is then no rows and a height of
    // 0.
    result.removeIf([](const Row &row) { return row.indices.isEmpty(); });
    return result;
}

QSizeF sizeThatFits(const QList<QSizeF> &sizes, qreal spacing, std::optional<qreal> proposedWidth)
{
    const QList<Row> laidOut = rows(sizes, spacing, proposedWidth);
    qreal width = 0;
    qreal height = 0;
    for (const Row &row : laidOut) {
        width = std::max(width, row.width);
        height += row.height;
    }
    // Spacing goes between rows only: two rows of 20 with spacing 10 make 50.
    if (!laidOut.isEmpty())
        height += spacing * qreal(laidOut.size() - 1);
    return QSizeF(proposedWidth.value_or(width), height);
}

QList<QPointF> placements(const QList<QSizeF> &sizes, qreal spacing, std::optional<qreal> proposedWidth,
                          QPointF origin)
{
    QList<QPointF> points(sizes.size());
    qreal y = origin.y();
    for (const Row &row : rows(sizes, spacing, proposedWidth)) {
        qreal x = origin.x();
        for (int index : row.indices) {
            points[index] = QPointF(x, y);
            x += sizes[index].width() + spacing;
        }
        y += row.height + spacing;
    }
    return points;
}

} // namespace Flow

FlowLayoutItem::FlowLayoutItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void FlowLayoutItem::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

QList<QQuickItem *> FlowLayoutItem::laidOutChildren() const
{
    return KitLayoutSupport::laidOutChildren(this);
}

void FlowLayoutItem::updatePolish()
{
    const QList<QQuickItem *> items = laidOutChildren();
    QList<QSizeF> sizes;
    sizes.reserve(items.size());
    // Implicit sizes are the input because the loop below overwrites the actual ones; reading
    // those would feed the layout its own output.
    for (QQuickItem *child : items)
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));

    // A width given from outside (a binding, anchors, a parent layout) is the proposal; without
    // one the layout is unconstrained and takes the width of its widest row.
    const std::optional<qreal> proposal = widthValid() ? std::optional<qreal>(width()) : std::nullopt;
    const QSizeF fitted = Flow::sizeThatFits(sizes, m_spacing, proposal);
    const QList<QPointF> points = Flow::placements(sizes, m_spacing, proposal);
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setPosition(points[i]);
        items[i]->setSize(sizes[i]);
    }
    // Without a given width this can change the item's width and so polish again. That pass
    // ignores the width, gets the same size and settles.
    setImplicitSize(fitted.width(), fitted.height());
}

void FlowLayoutItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange) {
        // The callback lets the helper ask for a new pass on account of a child; adding or
        // removing one asks for it directly below.
        KitLayoutSupport::watchChild(this, data.item, change == ItemChildAddedChange, [this] { polish(); });
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowLayoutItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height does not affect wrapping, so the height this layout sets itself causes no further
    // pass.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}
