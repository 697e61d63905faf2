import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The title row of a page: a tile, the title with an optional subtitle, and the page's own
// controls at the trailing end (the children of a PageHeader go there).
RowLayout {
    id: root

    property string title
    property string subtitle
    property string icon
    property color color: Theme.appAccent
    default property alias trailing: trailingRow.data

    spacing: 16

    IconTile {
        icon: root.icon
        color: root.color
        size: 36
    }

    // Fills (so a narrow row can shrink it and cut the title) but never grows past its text.
    ColumnLayout {
        spacing: 1
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.preferredWidth: naturalWidth
        Layout.maximumWidth: naturalWidth

        // Measured apart from the laid-out texts: an eliding Text's implicit width stays at the
        // width it was first given, so a later, longer subtitle would be cut with room to spare.
        // Rounded up: layouts give whole points, and a fractional width rounded down elides the
        // last letters.
        readonly property real naturalWidth: Math.ceil(Math.max(titleMetrics.advanceWidth, subtitleText.visible ? subtitleMetrics.advanceWidth : 0))

        TextMetrics {
            id: titleMetrics
            font: titleText.font
            text: root.title
        }
        TextMetrics {
            id: subtitleMetrics
            font: subtitleText.font
            text: root.subtitle
        }

        Text {
            id: titleText
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Theme.primaryText
            font.pixelSize: Theme.fontPageTitle
            font.weight: Font.DemiBold
        }
        Text {
            id: subtitleText
            Layout.fillWidth: true
            visible: root.subtitle !== ""
            text: root.subtitle
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Theme.secondaryText
            font.pixelSize: Theme.fontSubheadline
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 12
        Layout.preferredWidth: 12
    }

    RowLayout {
        id: trailingRow
        spacing: 8
    }
}
