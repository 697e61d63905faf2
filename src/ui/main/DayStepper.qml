pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Quillomere.Kit

// A count of days changed one step at a time: a minus and a plus half of one small capsule, and
// the Up and Down keys while it has the focus. It never leaves `from`..`to`; it only asks for
// the new value through `stepped`, the owner stores it.
T.Control {
    id: control

    property int value: 0
    property int from: 0
    property int to: 100
    property string title

    signal stepped(int value)

    function increase() { if (value < to) stepped(value + 1) }
    function decrease() { if (value > from) stepped(value - 1) }

    implicitWidth: 54
    implicitHeight: 22
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.SpinBox
    Accessible.name: title
    Accessible.description: value

    Keys.onUpPressed: increase()
    Keys.onDownPressed: decrease()
    Keys.onRightPressed: increase()
    Keys.onLeftPressed: decrease()

    background: Rectangle {
        radius: 6
        color: Theme.controlFill
        border.width: 0.5
        border.color: Theme.hairline
    }

    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: Row { // qmllint disable deferred-property-id
        Repeater {
            model: [ { sign: "\u2212", up: false }, { sign: "+", up: true } ]

            delegate: T.AbstractButton {
                id: half
                required property var modelData
                width: control.width / 2
                height: control.height
                focusPolicy: Qt.NoFocus
                enabled: modelData.up ? control.value < control.to : control.value > control.from
                autoRepeat: true
                onClicked: modelData.up ? control.increase() : control.decrease()
                Accessible.name: modelData.up ? qsTr("More") : qsTr("Fewer")

                background: Rectangle {
                    radius: 6
                    color: half.pressed ? Kit.withOpacity(Theme.primaryText, 0.12) : "transparent"
                }
                contentItem: Text {
                    text: half.modelData.sign
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.primaryText
                    opacity: half.enabled ? 1 : 0.3
                    font.pixelSize: Theme.fontBodyLarge
                    font.weight: Font.Medium
                }
            }
        }
    }

    Rectangle {
        x: control.width / 2
        y: 4
        width: 0.5
        height: control.height - 8
        color: Theme.hairline
    }

    FocusRing {
        radius: 9
    }
}
