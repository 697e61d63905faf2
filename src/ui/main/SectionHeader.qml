import QtQuick
import Quillomere.Kit

// A group title of the sidebar ("Library", "Collections").
Text {
    leftPadding: 8
    rightPadding: 8
    topPadding: 14
    bottomPadding: 4
    textFormat: Text.PlainText
    color: Theme.tertiaryText
    font.pixelSize: Theme.fontSubheadline
    font.weight: Font.DemiBold
}
