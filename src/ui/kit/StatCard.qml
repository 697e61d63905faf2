import QtQuick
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

    // Placed by hand, not by layouts: the cards are made with every opening of their screen.
    Item {
        width: parent.width
        height: captionRow.y + captionRow.height

        Row {
            id: titleRow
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
            id: valueText
            y: titleRow.height + 8
            width: parent.width
            text: root.value
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.primaryText
            font.pixelSize: Theme.fontFigure
            font.weight: Font.DemiBold
        }

        Item {
            id: captionRow
            y: valueText.y + valueText.height + 8
            width: parent.width
            height: Math.max(dot.height, captionText.height)

            StatusDot {
                id: dot
                y: Math.round((captionRow.height - height) / 2)
                size: 6
                color: root.tone.text
            }
            Text {
                id: captionText
                x: dot.width + 5
                y: Math.round((captionRow.height - height) / 2)
                width: Math.max(0, captionRow.width - x)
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
