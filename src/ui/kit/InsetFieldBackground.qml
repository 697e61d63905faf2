import QtQuick
import Quillomere.Kit

// The inset look of text and search fields: a filled rounded rectangle with a hairline, which
// turns into an accent border with a soft accent ring while the field has focus.
Item {
    id: root

    property bool focused: false
    property real cornerRadius: 10

    // The ring is the outer half of a 6-point stroke on the field's edge.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: root.cornerRadius + 3
        color: "transparent"
        border.width: 3
        border.color: root.focused ? Kit.withOpacity(Theme.appAccent, 0.15) : Kit.withOpacity(Theme.appAccent, 0)
        Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: Theme.controlFill
        border.width: root.focused ? 1 : 0.5
        border.color: root.focused ? Kit.withOpacity(Theme.appAccent, 0.55) : Theme.hairline
        Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
}
