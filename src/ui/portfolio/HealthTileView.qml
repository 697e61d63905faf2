import QtQuick
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// One tile of the health grid: the kind's icon and a dot in the state's tone, the title, and the
// check's sentence on two lines. A bad check takes the orange fill and border.
Rectangle {
    id: tile

    property ownedHealthTile tile

    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: tile.tile.bad ? Theme.toneOrange.fill : Kit.withOpacity(Theme.primaryText, 0.03)
    border.width: 0.5
    border.color: tile.tile.bad ? Theme.toneOrange.stroke : Theme.hairline

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            Icon {
                icon: tile.tile.icon
                size: 15
                color: Theme.secondaryText
            }
            Item { Layout.fillWidth: true }
            StatusDot {
                size: 7
                color: Theme.tones[tile.tile.tone].text
            }
        }
        Text {
            text: tile.tile.title
            textFormat: Text.PlainText
            color: Theme.primaryText
            font.pixelSize: Theme.fontBody
            font.weight: Font.Medium
        }
        Text {
            Layout.fillWidth: true
            Layout.preferredHeight: detailMetrics.height * 2
            text: tile.tile.detail
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.secondaryText
            font.pixelSize: Theme.fontSubheadline
            FontMetrics {
                id: detailMetrics
                font.pixelSize: Theme.fontSubheadline
            }
        }
    }
}
