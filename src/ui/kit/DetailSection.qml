import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// A titled panel of the detail screens; the children of a DetailSection stand under the title.
Panel {
    id: root

    property string title
    default property alias sectionContent: column.data

    padding: 16
    highlighted: false

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 10

        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.primaryText
            font.pixelSize: Theme.fontHeadline
            font.weight: Font.DemiBold
        }
    }
}
