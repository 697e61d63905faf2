import QtQuick
import QtQuick.Templates as T
import Quillomere.Kit

// The on/off switch of the settings window and the tour: a capsule track with a round knob,
// the accent colour when on. Its label is for assistive technology only; the row shows its own.
T.Switch {
    id: control

    // Small: the tour's compact rows.
    property bool small: false

    implicitWidth: small ? 32 : 38
    implicitHeight: small ? 18 : 22
    padding: 0
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text

    indicator: Rectangle {
        width: control.width
        height: control.height
        radius: height / 2
        color: control.checked ? Theme.appAccent : Kit.withOpacity(Theme.primaryText, 0.16)
        opacity: control.enabled ? 1 : 0.45
        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            readonly property real inset: 2
            width: parent.height - 2 * inset
            height: width
            radius: width / 2
            y: inset
            x: control.checked ? parent.width - width - inset : inset
            color: "white"
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, 0.12)
            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
    }
    contentItem: Item {}

    FocusRing {
        radius: control.height / 2 + 3
    }
}
