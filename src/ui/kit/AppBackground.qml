import QtQuick
import Quillomere.Kit

// The tinted window backdrop: the base colour, a lavender-to-lilac wash from the top that clears
// at the bottom, and a pink glow from the bottom-leading corner, clear beyond 700 points. Lay it
// under everything.
Backdrop {
    readonly property real lavenderOpacity: Theme.dark ? 0.10 : 0.16
    readonly property real lilacOpacity: Theme.dark ? 0.06 : 0.12
    readonly property real pinkOpacity: Theme.dark ? 0.05 : 0.14

    base: Theme.appBackgroundBase
    washTop: Qt.rgba(0.725, 0.733, 1.0, lavenderOpacity)
    washMiddle: Qt.rgba(0.863, 0.784, 1.0, lilacOpacity)
    washBottom: Qt.rgba(0.863, 0.784, 1.0, 0)
    glow: Qt.rgba(1.0, 0.8, 0.88, pinkOpacity)
    glowRadius: 700
}
