import QtQuick
import Quillomere.Kit

// The kit's stand-in for one of the desktop's standard symbols ("magnifyingglass", "checkmark",
// "xmark.circle.fill", …), fitted into a `size` square and drawn in `color`. An unknown name draws
// nothing but still takes the square.
Item {
    id: root

    property string name
    property real size: 16
    property color color: Theme.primaryText

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        anchors.fill: parent
        visible: root.size > 0
        source: root.size > 0 ? Kit.symbolSource(root.name, root.color) : ""
        sourceSize.width: Math.ceil(root.size * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.size * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
