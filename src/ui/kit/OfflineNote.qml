import QtQuick
import Quillomere.Kit

// The one line above a list of result rows that says the checks found no network, so that the
// rows themselves need only their own reasons. Hidden while `text` is empty.
Row {
    id: root

    // The notice, or "" for none (LookupListModel.offlineNotice).
    property string text
    // The width the line may take; the text wraps within it.
    property real room: implicitWidth

    visible: text !== ""
    spacing: 6

    Icon {
        id: icon
        // Centred on the first line of the text.
        y: Math.max(0, (note.lineHeight - size) / 2)
        icon: "error"
        size: 14
        color: Theme.toneNeutral.text
    }
    Text {
        id: note
        readonly property real lineHeight: fontMetrics.height
        width: Math.min(implicitWidth, Math.max(0, root.room - icon.width - root.spacing))
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontCallout
        font.weight: Font.Medium
        color: Theme.secondaryText
        FontMetrics { id: fontMetrics; font: note.font }
    }
}
