import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.Kit

// The help text shown under the pointer: a small floating label on the appearance's surface.
// Attached tool tips (`ToolTip.text` on any item) use the stock one, which the application
// palette themes; this is for a tool tip placed by hand.
T.ToolTip {
    id: control

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: parent ? parent.height + 6 : 0

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    margins: 6
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    delay: 700
    font.pixelSize: Theme.fontCallout

    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        wrapMode: Text.Wrap
        color: Theme.primaryText
    }

    background: Rectangle {
        radius: 5
        color: Theme.floatingSurface
        border.width: 0.5
        border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.16)
    }
}
