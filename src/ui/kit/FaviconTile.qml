import QtQuick
import Quillomere.Kit

// A domain's own site icon in a rounded square, or the letter tile of its label while there is
// none. A light icon gets a dark backing so that it stays visible.
Item {
    id: root

    property string domain
    property projectColor fallback: Theme.neutralProjectColor
    property real size: 40

    readonly property alias hasIcon: icon.hasImage
    readonly property alias isLight: icon.isLight

    implicitWidth: size
    implicitHeight: size
    visible: size > 0

    LetterTile {
        anchors.fill: parent
        visible: !icon.hasImage
        text: Kit.domainLabel(root.domain)
        color: root.fallback
        size: root.size
    }

    Rectangle {
        anchors.fill: parent
        visible: icon.hasImage
        radius: root.size * 0.27
        color: icon.isLight ? Theme.faviconTileDark : Theme.faviconTile
        border.width: 0.5
        border.color: Theme.hairline
    }

    FaviconImage {
        id: icon
        anchors.fill: parent
        anchors.margins: root.size * 0.16
        domain: root.domain
    }
}
