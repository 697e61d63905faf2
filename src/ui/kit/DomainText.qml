import QtQuick
import Quillomere.Kit

// A domain written the standard way: the label, then the extension either as strong as the label
// (semibold) or in the secondary colour. One line. Selectable only where `selectable` asks for
// it: otherwise a press passes through to what lies below (a clickable row, a list delegate).
TextEdit {
    id: root

    property string domain
    property real size: 13
    property int weight: Font.Normal
    property bool emphasizesExtension: false
    property bool selectable: false

    readOnly: true
    selectByMouse: selectable
    activeFocusOnPress: selectable
    // A disabled item takes no pointer events, so they reach the item below.
    enabled: selectable
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.NoWrap
    clip: width < implicitWidth
    color: Theme.primaryText
    selectionColor: Kit.withOpacity(Theme.appAccent, 0.35)
    selectedTextColor: Theme.primaryText
    font.pixelSize: size
    font.weight: weight
    // The parts are escaped before they become rich text, so a domain is never read as markup.
    text: Kit.domainTextHtml(domain, emphasizesExtension, Theme.primaryText, Theme.secondaryText)
}
