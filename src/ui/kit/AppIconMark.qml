import QtQuick
import Quillomere.Kit

// The application's icon, drawn so that its artwork rather than its transparent margin fills
// `size`: the image is 1.243 times larger and overhangs the square on every side, unclipped.
Item {
    id: root

    property real size: 40

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        anchors.centerIn: parent
        anchors.alignWhenCentered: false
        width: root.size * 1.243
        height: width
        visible: root.size > 0
        source: Kit.appIconSource()
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
        smooth: true
    }
}
