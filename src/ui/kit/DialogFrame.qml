import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.Kit

// The frame of every modal sheet and dialog in a window: centred over the window, the app
// surface in a card with a deep shadow, the window dimmed behind it. Escape closes
// it. Its children are the content (usually a SheetLayout, which brings its own padding).
T.Dialog {
    id: control

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 0

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
        NumberAnimation { property: "scale"; from: 0.97; to: 1; duration: 120; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }

    background: Item {
        BoxShadow {
            anchors.fill: parent
            radius: 6
            blur: 24
            offsetY: 10
            color: Qt.rgba(0, 0, 0, Theme.dark ? 0.5 : 0.22)
        }
        Rectangle {
            anchors.fill: parent
            radius: 6
            color: Theme.floatingSurface
            border.width: 0.5
            border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(0, 0, 0, 0.12)
        }
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.4 : 0.2)
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
}
