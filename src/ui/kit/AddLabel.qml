import QtQuick
import Quillomere.Kit

// The label of add menus: a plus followed by " Add".
Row {
    id: root

    property color color: Theme.primaryText
    property int pixelSize: Theme.fontBody

    spacing: 0

    Symbol {
        anchors.verticalCenter: parent.verticalCenter
        name: "plus"
        size: root.pixelSize * 0.9
        color: root.color
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr(" Add")
        textFormat: Text.PlainText
        color: root.color
        font.pixelSize: root.pixelSize
    }
}
