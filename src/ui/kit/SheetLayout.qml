import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The frame of every add and edit sheet: title and optional subtitle, the fields (the children of
// a SheetLayout), and the buttons at the trailing edge; 400 wide, on the app backdrop.
Item {
    id: root

    property string title
    property string subtitle
    default property alias content: contentColumn.data
    property alias buttons: buttonRow.data

    implicitWidth: 400
    implicitHeight: column.implicitHeight + 44
    width: 400

    AppBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: root.width - 44
        spacing: 18

        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true

            Text {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.primaryText
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                visible: root.subtitle !== ""
                text: root.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.secondaryText
                font.pixelSize: 12
            }
        }

        ColumnLayout {
            id: contentColumn
            Layout.fillWidth: true
            spacing: 18
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8

            Item {
                Layout.fillWidth: true
            }
            RowLayout {
                id: buttonRow
                spacing: 8
            }
        }
    }
}
