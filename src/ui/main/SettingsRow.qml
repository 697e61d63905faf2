import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// One labelled row of a settings section: a symbol (or an icon), the title and an optional second line
// under it, then the row's controls (the children) at the trailing edge.
Item {
    id: row

    property string title
    property string symbol
    // One of the application's own pictures in place of the symbol, in its colour.
    property string icon
    property color iconColor: Theme.secondaryText
    property string subtitle
    property color subtitleColor: Theme.secondaryText
    default property alias controls: trailing.data

    Layout.fillWidth: true
    implicitHeight: Math.max(36, content.implicitHeight + 14)

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 10

        Symbol {
            Layout.alignment: Qt.AlignVCenter
            name: row.symbol
            size: 15
            color: Theme.secondaryText
            visible: row.symbol !== "" && row.icon === ""
        }
        Icon {
            Layout.alignment: Qt.AlignVCenter
            icon: row.icon
            size: 15
            color: row.iconColor
            visible: row.icon !== ""
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.primaryText
                font.pixelSize: Theme.fontBody
            }
            Text {
                objectName: "subtitle"
                Layout.fillWidth: true
                visible: row.subtitle !== ""
                text: row.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: row.subtitleColor
                font.pixelSize: Theme.fontSubheadline
            }
        }
        RowLayout {
            id: trailing
            Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
            spacing: 8
        }
    }
}
