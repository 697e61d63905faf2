import QtQuick
import Quillomere.Kit

// The floating capsule of a transient message: the toast's icon in its tint, then its message.
// `toast` is any object with `message`, `icon` (an icon key or HIcon) and `tint`.
Item {
    id: root

    property var toast
    readonly property string message: toast ? toast.message : ""
    readonly property string icon: toast ? Kit.iconKey(toast.icon) : ""
    readonly property color tint: toast && toast.tint !== undefined ? toast.tint : Theme.appAccent
    // A longer message wraps onto more lines instead of running past the window.
    property real maximumWidth: Infinity

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 18

    BoxShadow {
        anchors.fill: capsule
        radius: capsule.radius
        blur: 12
        offsetY: 4
        color: Qt.rgba(0, 0, 0, 0.08)
    }

    // Stands in for the desktop's translucent material.
    Rectangle {
        id: capsule
        anchors.fill: parent
        radius: Math.min(height / 2, 18)
        color: Kit.withOpacity(Theme.floatingSurface, 0.88)
        border.width: 0.5
        border.color: Theme.hairline
    }

    Row {
        id: row
        x: 14
        y: 9
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            icon: root.icon
            size: 15
            color: root.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.maximumWidth - 28 - 23)
            wrapMode: Text.Wrap
            text: root.message
            textFormat: Text.PlainText
            color: Theme.primaryText
            font.pixelSize: Theme.fontSubheadline
            font.weight: Font.Medium
        }
    }
}
