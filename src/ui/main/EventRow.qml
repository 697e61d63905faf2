import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// One alert of the activity feed: the kind's tile, the title (two lines at most) with an accent
// dot while unread, the detail (three lines at most, left out when empty) and the date relative
// to now. Every text is shown as plain text.
RowLayout {
    id: root

    property string title
    property string detail
    property string dateText
    property string icon
    property color color: Theme.secondaryText
    property bool unread: false

    spacing: 10

    IconTile {
        Layout.alignment: Qt.AlignTop
        icon: root.icon
        color: root.color
        size: 26
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 3

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Text {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.primaryText
                font.pixelSize: Theme.fontSubheadline
                font.weight: Font.Medium
            }
            StatusDot {
                objectName: "eventUnreadDot"
                visible: root.unread
                size: 7
                color: Theme.appAccent
            }
        }
        Text {
            Layout.fillWidth: true
            visible: root.detail !== ""
            text: root.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: Theme.secondaryText
            font.pixelSize: Theme.fontCaption
        }
        Text {
            Layout.fillWidth: true
            text: root.dateText
            textFormat: Text.PlainText
            color: Theme.tertiaryText
            font.pixelSize: Theme.fontCaption - 1
        }
    }
}
