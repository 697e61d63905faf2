import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// One summary figure on a panel: a small titled label, the value, and a caption with a dot in
// the tone's colour (the caption itself in that colour too when `highlightsCaption`).
Panel {
    id: root

    property string title
    property string value
    property string caption
    // A desktop symbol name (see Symbol).
    property string icon
    property badgeTone tone: Theme.toneNeutral
    property bool highlightsCaption: false

    padding: 16
    highlighted: false

    ColumnLayout {
        width: parent.width
        spacing: 8

        Row {
            spacing: 5

            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.icon !== ""
                name: root.icon
                size: 12
                color: Theme.secondaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: Theme.fontCallout
            }
        }

        Text {
            Layout.fillWidth: true
            text: root.value
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.primaryText
            font.pixelSize: Theme.fontFigure
            font.weight: Font.DemiBold
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 5

            StatusDot {
                size: 6
                color: root.tone.text
            }
            Text {
                Layout.fillWidth: true
                text: root.caption
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: root.highlightsCaption ? root.tone.text : Theme.secondaryText
                font.pixelSize: Theme.fontCallout
            }
        }
    }
}
