import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The rounded translucent card that grouped blocks sit on. It takes the full width it is given;
// its children sit inside `padding`, at the leading edge.
Item {
    id: root

    property real padding: 16
    property bool highlighted: false
    default property alias content: container.data

    // The content's own widths, not the widths it was given: a child that follows the panel's
    // width would otherwise keep the panel as wide as it once was.
    implicitWidth: contentImplicitWidth() + 2 * padding
    implicitHeight: container.childrenRect.height + 2 * padding
    Layout.fillWidth: true

    BoxShadow {
        anchors.fill: surface
        radius: surface.radius
        blur: root.highlighted ? 10 : 4
        offsetY: root.highlighted ? 4 : 1
        color: Qt.rgba(0.12, 0.12, 0.3, root.highlighted ? 0.1 : 0.04)
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: 14
        color: Kit.withOpacity(Theme.panelSurface, root.highlighted ? 0.85 : 0.6)
        border.width: root.highlighted ? 1 : 0.5
        border.color: root.highlighted ? Kit.withOpacity(Theme.appAccent, 0.35) : Theme.hairline
    }

    function contentImplicitWidth() {
        let widest = 0
        for (let i = 0; i < container.children.length; ++i) {
            const child = container.children[i]
            if (child.visible)
                widest = Math.max(widest, child.x + child.implicitWidth)
        }
        return widest
    }

    Item {
        id: container
        x: root.padding
        y: root.padding
        width: Math.max(0, root.width - 2 * root.padding)
        height: childrenRect.height
    }
}
