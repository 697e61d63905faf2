/*
 * Picks the children a layout has to place and ties their size and visibility changes to a
 * re-layout.
 */
#include "KitLayoutSupport.h"

namespace KitLayoutSupport {

QList<QQuickItem *> laidOutChildren(const QQuickItem *layout)
{
    QList<QQuickItem *> items;
    for (QQuickItem *child : layout->childItems()) {
        // The helpers are matched by class name, which needs no private Qt headers.
        if (!child->isVisible() || child->inherits("QQuickRepeater") || child->inherits("QQuickInstantiator"))
            continue;
        items.append(child);
    }
    return items;
}

void watchChild(QQuickItem *layout, QQuickItem *child, bool added, const std::function<void()> &relayout)
{
    if (!added) {
        // Drops all connections from the child to the layout, including ones made outside this
        // function.
        QObject::disconnect(child, nullptr, layout, nullptr);
        return;
    }
    QObject::connect(child, &QQuickItem::implicitWidthChanged, layout, relayout);
    QObject::connect(child, &QQuickItem::implicitHeightChanged, layout, relayout);
    QObject::connect(child, &QQuickItem::visibleChanged, layout, relayout);
}

} // namespace KitLayoutSupport
