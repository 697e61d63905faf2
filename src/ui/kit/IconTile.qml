import QtQuick
import Quillomere.Kit

// A square tile with a tinted picture on a soft gradient of the same colour.
Item {
    id: root

    property string icon
    property color color: Theme.appAccent
    property real size: 36

    implicitWidth: size
    implicitHeight: size
    visible: size > 0

    GradientBox {
        anchors.fill: parent
        radius: root.size * 0.3
        colors: [Kit.withOpacity(root.color, 0.24), Kit.withOpacity(root.color, 0.10)]
        start: Qt.point(0, 0)
        end: Qt.point(1, 1)
        borderColor: Kit.withOpacity(root.color, 0.18)
        borderWidth: 0.5
    }

    Icon {
        anchors.centerIn: parent
        icon: root.icon
        size: root.size * 0.54
        color: root.color
    }
}
