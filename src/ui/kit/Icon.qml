import QtQuick
import Quillomere.Kit

// One of the application's own pictures, fitted into a `size` square and drawn in `color`.
// An unknown key draws nothing but still takes the square.
Item {
    id: root

    property string icon
    property real size: 16
    property color color: Theme.primaryText

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        anchors.fill: parent
        visible: root.size > 0
        source: root.size > 0 ? Kit.iconSource(root.icon, root.color) : ""
        sourceSize.width: Math.ceil(root.size * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.size * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: false
    }
}
