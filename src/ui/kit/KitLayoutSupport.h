#pragma once

#include <QList>
#include <QQuickItem>

#include <functional>

// What the kit's layout items share: which children take part, and re-layout when a child changes.
namespace KitLayoutSupport {

// Visible children, in order, leaving out Repeater-like helpers that only create siblings.
QList<QQuickItem *> laidOutChildren(const QQuickItem *layout);

// Connects (added) or disconnects (removed) the child's size and visibility changes to `relayout`.
void watchChild(QQuickItem *layout, QQuickItem *child, bool added, const std::function<void()> &relayout);

} // namespace KitLayoutSupport
