import QtQuick
import Quillomere.Kit

// How close the renewal is: a faint capsule over the full width, filled from the leading edge
// by `fraction`, in orange once the renewal falls within the warning window.
Item {
    id: bar

    property real fraction: 0
    property bool urgent: false

    implicitHeight: 5
    implicitWidth: 100

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Kit.withOpacity(Theme.primaryText, 0.07)
    }
    Rectangle {
        width: parent.width * bar.fraction
        height: parent.height
        radius: height / 2
        visible: bar.fraction > 0
        color: bar.urgent ? Theme.toneOrange.text : Theme.appAccent
    }
}
