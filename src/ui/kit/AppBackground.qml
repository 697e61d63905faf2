import QtQuick
import Quillomere.Kit

// The tinted window backdrop: the base colour, a lavender-to-lilac wash from the top that clears
// at the bottom, and a pink glow from the bottom-leading corner. Lay it under everything.
Item {
    id: root

    readonly property real lavenderOpacity: Theme.dark ? 0.10 : 0.16
    readonly property real lilacOpacity: Theme.dark ? 0.06 : 0.12
    readonly property real pinkOpacity: Theme.dark ? 0.05 : 0.14

    Rectangle {
        anchors.fill: parent
        color: Theme.appBackgroundBase
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0.725, 0.733, 1.0, root.lavenderOpacity) }
            GradientStop { position: 0.5; color: Qt.rgba(0.863, 0.784, 1.0, root.lilacOpacity) }
            GradientStop { position: 1.0; color: Qt.rgba(0.863, 0.784, 1.0, 0) }
        }
    }

    // The glow is clear beyond 700 points, so only that corner is painted.
    GradientBox {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: Math.min(700, parent.width)
        height: Math.min(700, parent.height)
        radial: true
        center: Qt.point(0, 1)
        gradientRadius: 700
        colors: [Qt.rgba(1.0, 0.8, 0.88, root.pinkOpacity), Qt.rgba(1.0, 0.8, 0.88, 0)]
    }
}
