import QtQuick
import Quillomere.Kit

// A title with one of the application's pictures before it, as one labelled item. The title is
// shown as plain text, unchanged.
Row {
    id: root

    property string title
    property string icon
    property real iconSize: 14
    property color color: Theme.primaryText
    property int pixelSize: Theme.fontBody

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: title

    Icon {
        anchors.verticalCenter: parent.verticalCenter
        icon: root.icon
        size: root.iconSize
        color: root.color
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.PlainText
        color: root.color
        font.pixelSize: root.pixelSize
    }
}
