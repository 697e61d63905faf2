import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// A caption above a field; the children of a FieldLabel stand under it.
ColumnLayout {
    id: root

    property string title

    spacing: 6

    Text {
        text: root.title
        textFormat: Text.PlainText
        color: Theme.fieldLabel
        font.pixelSize: Theme.fontSubheadline
        font.weight: Font.DemiBold
    }
}
