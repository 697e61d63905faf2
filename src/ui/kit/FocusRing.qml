import QtQuick
import QtQuick.Templates as T
import Quillomere.Kit

// The keyboard focus ring of a control: an accent outline 2 points outside the control's edge,
// shown only while the control has focus from the keyboard (`visualFocus`), never after a
// click. Place it as a child of the control; `radius` follows the control's shape.
Rectangle {
    id: ring

    property T.Control control: parent as T.Control
    property real inset: -3

    anchors.fill: parent
    anchors.margins: inset
    radius: 6
    color: "transparent"
    border.width: 2
    border.color: Kit.withOpacity(Theme.appAccent, 0.6)
    visible: control !== null && control.visualFocus
    z: 10
}
