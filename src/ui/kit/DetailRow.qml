import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// One label and value line of a detail section. The value is selectable and, when it wraps,
// right-aligned, with the label on its first baseline.
RowLayout {
    id: root

    property string label
    property string value

    spacing: 8
    Layout.fillWidth: true

    Text {
        Layout.alignment: Qt.AlignBaseline
        text: root.label
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: Theme.fontBody
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 16 - 2 * root.spacing
        Layout.preferredWidth: 0
    }

    // A layout only shrinks items that fill; the maximum keeps the value at its own width when
    // there is room, so the gap takes the rest.
    TextEdit {
        id: valueText
        Layout.alignment: Qt.AlignBaseline
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        // Whole pixels, so that a layout's rounding never wraps a value that fits.
        Layout.preferredWidth: Math.ceil(implicitWidth)
        Layout.maximumWidth: Math.ceil(implicitWidth)
        text: root.value
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        horizontalAlignment: TextEdit.AlignRight
        color: Theme.primaryText
        selectionColor: Kit.withOpacity(Theme.appAccent, 0.35)
        selectedTextColor: Theme.primaryText
        font.pixelSize: Theme.fontBody
    }
}
