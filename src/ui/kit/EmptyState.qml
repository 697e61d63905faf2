import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The placeholder of an empty list: a tile, a headline and an explanation, centred in all the
// space the container offers.
Item {
    id: root

    property string icon
    property string title
    property string message
    property color color: Theme.appAccent

    // The message is at most 360 wide; the column is as wide as its widest part.
    readonly property real columnWidth: Math.max(48, titleMetrics.advanceWidth, Math.min(360, messageMetrics.advanceWidth))

    implicitWidth: columnWidth + 80
    implicitHeight: column.height + 80
    Layout.fillWidth: true
    Layout.fillHeight: true

    TextMetrics {
        id: titleMetrics
        font: titleText.font
        text: root.title
    }
    TextMetrics {
        id: messageMetrics
        font: messageText.font
        text: root.message
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(root.columnWidth, Math.max(0, root.width - 80))
        spacing: 10

        IconTile {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: root.icon
            color: root.color
            size: 48
        }
        Text {
            id: titleText
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: Theme.primaryText
            font.pixelSize: Theme.fontHeadline
            font.weight: Font.DemiBold
        }
        Text {
            id: messageText
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(360, parent.width)
            text: root.message
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: Theme.secondaryText
            font.pixelSize: Theme.fontCallout
        }
    }
}
