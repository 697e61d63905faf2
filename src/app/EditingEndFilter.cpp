/*
 * Ends text editing when the left button is pressed outside the field that has the keyboard. The
 * filter acts on presses delivered to a window, works out the focused item's editing area and
 * drops the focus if the press missed it. It returns false on every path, so the press still
 * reaches what was clicked.
 */
#include "EditingEndFilter.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

bool EditingEndFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto *window = qobject_cast<QQuickWindow *>(watched);
    if (!window)
        return false; // the same press reaches the items afterwards; the window decides once
    const auto *press = static_cast<QMouseEvent *>(event);
    if (press->button() != Qt::LeftButton)
        return false;
    QQuickItem *focusItem = window->activeFocusItem();
    QQuickItem *area = editingArea(focusItem);
    if (!area)
        return false;
    // In the area's own coordinates its corner is (0, 0): with an unscaled area at (100, 50), a
    // press at (90, 60) becomes (-10, 10), outside.
    const QPointF point = area->mapFromScene(press->scenePosition());
    if (isOutside(QRectF(0, 0, area->width(), area->height()), point))
        focusItem->setFocus(false, Qt::MouseFocusReason);
    return false;
}

QQuickItem *EditingEndFilter::editingArea(QQuickItem *focusItem)
{
    if (!focusItem)
        return nullptr;
    if (focusItem->inherits("QQuickTextInput"))
        return focusItem;
    if (!focusItem->inherits("QQuickTextEdit"))
        return nullptr;
    // The nearest enclosing flickable counts as the area, so pressing the blank space below a
    // short text keeps the focus.
    for (QQuickItem *parent = focusItem->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->inherits("QQuickFlickable"))
            return parent;
    }
    return focusItem;
}

bool EditingEndFilter::isOutside(const QRectF &bounds, const QPointF &point)
{
    const bool inside = point.x() >= bounds.left() && point.x() < bounds.right() && point.y() >= bounds.top()
        && point.y() < bounds.bottom();
    return !inside;
}
