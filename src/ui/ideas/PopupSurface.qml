import QtQuick
import Quillomere.Kit

// The floating surface of the panel's and sheets' popovers.
Item {
    implicitWidth: 220
    implicitHeight: 40

    BoxShadow {
        anchors.fill: parent
        radius: 10
        blur: 14
        offsetY: 5
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.45 : 0.16)
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.floatingSurface
        border.width: 0.5
        border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(0, 0, 0, 0.14)
    }
}
