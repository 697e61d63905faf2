pragma ComponentBehavior: Bound

import QtQuick
import Quillomere.Kit

// The small indeterminate progress indicator: eight spokes turning.
Item {
    id: root

    property real size: 10
    property color color: Theme.secondaryText
    property bool running: visible

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Indicator
    Accessible.name: qsTr("In progress")

    Item {
        id: wheel
        anchors.fill: parent

        // No spokes while hidden: most spinners in a list wait hidden in their rows.
        Repeater {
            model: root.visible ? 8 : 0
            Rectangle {
                id: spoke
                required property int index
                width: Math.max(1, root.size * 0.14)
                height: root.size * 0.3
                radius: width / 2
                x: (root.size - width) / 2
                y: 0
                color: root.color
                opacity: 0.2 + 0.8 * (index / 7)
                transform: Rotation {
                    origin.x: spoke.width / 2
                    origin.y: root.size / 2
                    angle: spoke.index * 45
                }
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.running
        }
    }
}
