/*
 * Computes equal-width grid cells and applies them to an item's children. The item's work happens
 * in updatePolish: setters, child changes and width changes merely request a polish, so several
 * changes settle in one pass. That pass measures the children through a callback, places them,
 * then publishes the implicit size and column count.
 */
#include "StatGridLayout.h"

#include "KitLayoutSupport.h"

#include <algorithm>

namespace StatGridMath {

int columnCount(int count, qreal width, qreal minWidth, qreal spacing)
{
    if (count <= 0)
        return 1;
    const double n = count;
    // Four cards of at least 170 with spacing 12 need 4 * 170 + 3 * 12 = 716 to share a row; below
    // that, two columns need 352.
    if (width >= n * minWidth + (n - 1) * spacing)
        return count;
    // Without this, a single card too wide for the grid could be given two columns.
    if (count == 1)
        return 1;
    if (width >= 2 * minWidth + spacing)
        return 2;
    return 1;
}

QList<QRectF> frames(int count, const HeightForWidth &heightFor, qreal width, qreal minWidth, qreal spacing)
{
    QList<QRectF> result;
    if (count <= 0)
        return result;
    const int columns = columnCount(count, width, minWidth, spacing);
    // At width 400 with two columns and spacing 12, each column is (400 - 12) / 2 = 194 wide and
    // the second starts at 206. columnCount returns at least 1, so the division is defined and the
    // loop advances.
    const qreal columnWidth = (width - (columns - 1) * spacing) / columns;
    result.reserve(count);
    qreal y = 0;
    for (int first = 0; first < count; first += columns) {
        const int last = std::min(count, first + columns);
        qreal rowHeight = 0;
        // The tallest card sets the height of its whole row, so heights must be known before
        // frames are appended.
        for (int i = first; i < last; ++i)
            rowHeight = std::max(rowHeight, heightFor(i, columnWidth));
        for (int i = first; i < last; ++i)
            result.append(QRectF((i - first) * (columnWidth + spacing), y, columnWidth, rowHeight));
        y += rowHeight + spacing;
    }
    return result;
}

qreal unconstrainedWidth(int count, qreal minWidth, qreal spacing)
{
    return count * (minWidth + spacing);
}

QSizeF sizeThatFits(int count, const HeightForWidth &heightFor, std::optional<qreal> proposedWidth, qreal minWidth,
                    qreal spacing)
{
    const qreal width = proposedWidth.value_or(unconstrainedWidth(count, minWidth, spacing));
    qreal height = 0;
    // Taking the lowest bottom edge leaves out the spacing after the last row; no cards give
    // height 0.
    for (const QRectF &frame : frames(count, heightFor, width, minWidth, spacing))
        height = std::max(height, frame.bottom());
    return QSizeF(width, height);
}

} // namespace StatGridMath

StatGridLayoutItem::StatGridLayoutItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void StatGridLayoutItem::setMinWidth(qreal minWidth)
{
    if (qFuzzyCompare(m_minWidth, minWidth))
        return;
    m_minWidth = minWidth;
    emit minWidthChanged();
    polish();
}

void StatGridLayoutItem::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

QList<QQuickItem *> StatGridLayoutItem::laidOutChildren() const
{
    return KitLayoutSupport::laidOutChildren(this);
}

void StatGridLayoutItem::updatePolish()
{
    const QList<QQuickItem *> items = laidOutChildren();
    const int count = int(items.size());
    // A card's height may depend on its width (wrapping text), so it is measured at the width it
    // is offered.
    m_placing = true;
    // Measuring has a side effect: it sets the child's width first, so that the implicit height
    // read next reflects it.
    const StatGridMath::HeightForWidth heightFor = [&items](int index, qreal width) {
        items[index]->setWidth(width);
        return items[index]->implicitHeight();
    };
    // Only an explicitly set width counts as a proposal; otherwise the implicit width set below
    // would feed back into the layout.
    const std::optional<qreal> proposal = widthValid() ? std::optional<qreal>(width()) : std::nullopt;
    const qreal layoutWidth = proposal.value_or(StatGridMath::unconstrainedWidth(count, m_minWidth, m_spacing));
    const QList<QRectF> placed = StatGridMath::frames(count, heightFor, layoutWidth, m_minWidth, m_spacing);
    qreal height = 0;
    for (int i = 0; i < count; ++i) {
        items[i]->setPosition(placed[i].topLeft());
        items[i]->setSize(placed[i].size());
        height = std::max(height, placed[i].bottom());
    }
    m_placing = false;
    setImplicitSize(layoutWidth, height);
    const int columns = StatGridMath::columnCount(count, layoutWidth, m_minWidth, m_spacing);
    // Stored before the signal, so handlers read the new count.
    if (columns != m_columns) {
        m_columns = columns;
        emit columnsChanged();
    }
}

void StatGridLayoutItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange) {
        KitLayoutSupport::watchChild(this, data.item, change == ItemChildAddedChange, [this] {
            // Placing resizes the children itself; changes reported during that pass must not
            // request another.
            if (!m_placing)
                polish();
        });
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void StatGridLayoutItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height does not affect the layout, so a change of height alone requests nothing.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}
