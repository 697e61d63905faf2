import QtQuick
import Quillomere.Kit

// A rounded square with the first letter of a name in white on a collection gradient. Every
// measure follows `size`.
Item {
    id: root

    property string text
    property projectColor color: Theme.neutralProjectColor
    property real size: 40

    implicitWidth: size
    implicitHeight: size
    visible: size > 0

    BoxShadow {
        anchors.fill: face
        radius: face.radius
        blur: 1
        offsetY: 1
        color: Qt.rgba(0, 0, 0, 0.12)
    }

    GradientBox {
        id: face
        anchors.fill: parent
        radius: root.size * 0.27
        colors: [root.color.top, root.color.bottom]
        start: Qt.point(0, 0)
        end: Qt.point(1, 1)
        borderColor: Qt.rgba(1, 1, 1, 0.3)
        borderWidth: 0.5
    }

    Text {
        anchors.centerIn: parent
        text: Kit.leadingLetter(root.text)
        textFormat: Text.PlainText
        color: "white"
        font.pointSize: Kit.pointSizeForPixels(Math.max(1, root.size * 0.46))
        font.weight: Font.DemiBold
    }
}
