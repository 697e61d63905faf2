import QtQuick
import Quillomere.Kit

// A domain written the standard way: the label, then the extension either as strong as the label
// (semibold) or in the secondary colour. One line, selectable.
TextEdit {
    id: root

    property string domain
    property real size: 13
    property int weight: Font.Normal
    property bool emphasizesExtension: false

    readOnly: true
    selectByMouse: true
    activeFocusOnPress: true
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
