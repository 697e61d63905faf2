pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// One section of the settings form: its name above, its rows on one rounded surface with
// hairlines between them, and an optional footer below.
ColumnLayout {
    id: section

    property string title
    property string footer
    default property alias rows: box.data

    Layout.fillWidth: true
    spacing: 6

    Text {
        Layout.leftMargin: 4
        text: section.title
        textFormat: Text.PlainText
        color: Theme.primaryText
        font.pixelSize: Theme.fontHeadline
        font.weight: Font.DemiBold
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight
        radius: 10
        color: Kit.withOpacity(Theme.panelSurface, 0.75)
        border.width: 0.5
        border.color: Theme.hairline

        ColumnLayout {
            id: box
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
        }

        // The hairlines between visible rows.
        Repeater {
            model: box.children.length
            delegate: Rectangle {
                required property int index
                readonly property Item rowItem: box.children[index]
                visible: index > 0 && rowItem && rowItem.visible && rowItem.y > 0
                x: 14
                y: rowItem ? rowItem.y : 0
                width: parent.width - 28
                height: 0.5
                color: Theme.hairline
            }
        }
    }

    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        visible: section.footer !== ""
        text: section.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.secondaryText
        font.pixelSize: Theme.fontSubheadline
    }
}
