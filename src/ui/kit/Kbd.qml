import QtQuick
import Quillomere.Kit

// A key cap showing one keyboard key: at least 20 wide, exactly 20 high, with 2 points either side.
Item {
    id: root

    property string key

    implicitWidth: Math.max(20, label.implicitWidth) + 4
    implicitHeight: 20
    height: 20

    // A crisp one-point lower edge.
    Rectangle {
        x: 0
        y: 1
        width: parent.width
        height: parent.height
        radius: 6
        color: Qt.rgba(0, 0, 0, 0.07)
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Kit.withOpacity(Theme.keyCapFill, 0.75)
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.08)
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: root.key
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: Theme.fontSubheadline
        font.weight: Font.Medium
    }
}
