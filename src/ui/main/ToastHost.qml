pragma ComponentBehavior: Bound

import QtQuick
import Quillomere.Kit

// Shows the current toast at the bottom centre, 28 above the edge. Each toast is its own view,
// known by its id: a new toast slides in from the bottom edge with a fade even when its text
// repeats, and the one it replaces slides out.
Item {
    id: host

    // A toast (with `id`, `message`, `icon`, `tint`), or null.
    property var toast: null
    readonly property string toastId: toast ? toast.id : ""
    property Item current: null

    // The toast shown before leaves on its own once it is no longer the current one.
    onToastIdChanged: current = toastId !== "" ? toastComponent.createObject(host, { toast: host.toast }) : null

    Component {
        id: toastComponent

        ToastView {
            id: view

            objectName: "toastView"
            maximumWidth: host.width - 40
            x: (host.width - width) / 2
            y: host.height
            opacity: 0

            readonly property bool isCurrent: host.current === view
            onIsCurrentChanged: {
                if (!isCurrent) {
                    enter.stop()
                    exit.start()
                }
            }

            Component.onCompleted: enter.start()

            SequentialAnimation {
                id: enter
                ParallelAnimation {
                    NumberAnimation { target: view; property: "y"; to: host.height - view.height - 28; duration: 320; easing.type: Easing.OutBack; easing.overshoot: 0.9 }
                    NumberAnimation { target: view; property: "opacity"; to: 1; duration: 200 }
                }
                // Settled: it follows the window's height from now on.
                ScriptAction { script: view.y = Qt.binding(function() { return host.height - view.height - 28 }) }
            }
            SequentialAnimation {
                id: exit
                ParallelAnimation {
                    NumberAnimation { target: view; property: "y"; to: host.height; duration: 260; easing.type: Easing.InCubic }
                    NumberAnimation { target: view; property: "opacity"; to: 0; duration: 220 }
                }
                ScriptAction { script: view.destroy() }
            }
        }
    }
}
