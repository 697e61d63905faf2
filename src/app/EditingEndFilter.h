#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>

class QQuickItem;

// Ends text editing when the left mouse button goes down outside the text field or text area
// being edited, as a click on the window's background or on a button would on other desktops.
// Installed on the application; the press itself is always delivered, so a click on a button
// both ends editing and presses the button.
class EditingEndFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The item whose bounds decide whether a press ends editing: a single-line field itself, a
    // multi-line editor's enclosing scroll view when it has one (so its scroll bar keeps
    // editing), else the editor. Null when `focusItem` edits no text.
    static QQuickItem *editingArea(QQuickItem *focusItem);
    // Whether `point` lies outside `bounds`, with the minimum edges inside and the maximum edges
    // outside.
    static bool isOutside(const QRectF &bounds, const QPointF &point);
};
