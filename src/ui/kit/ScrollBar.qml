import QtQuick
import QtQuick.Templates as T
import Quillomere.Kit

// The overlay scroll bar of every scrolling list: a thin rounded thumb that shows while the
// view moves or the pointer is over it, and widens under the pointer. No track.
T.ScrollBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 2
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height
    visible: policy !== T.ScrollBar.AlwaysOff && size < 1.0
    hoverEnabled: true

    contentItem: Rectangle {
        implicitWidth: control.interactive ? (control.hovered || control.pressed ? 8 : 6) : 3
        implicitHeight: control.interactive ? (control.hovered || control.pressed ? 8 : 6) : 3
        radius: Math.min(width, height) / 2
        color: Theme.dark ? Qt.rgba(1, 1, 1, control.pressed ? 0.5 : 0.34)
                          : Qt.rgba(0, 0, 0, control.pressed ? 0.5 : 0.32)
        opacity: 0

        states: State {
            name: "active"
            when: control.policy === T.ScrollBar.AlwaysOn || (control.active && control.size < 1.0)
            PropertyChanges {
                target: control.contentItem
                opacity: 1
            }
        }
        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 600 }
                NumberAnimation { target: control.contentItem; property: "opacity"; duration: 250; to: 0 }
            }
        }
    }
}
