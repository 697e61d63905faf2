import QtQuick
import Quillomere.Kit

// How many health checks pass: a faint full circle, an arc from the top for the passing share in
// the health state's tone, and "3/8" (or "—" before any check) in the centre.
Item {
    id: ring

    property int good: 0
    property int total: 0
    property color toneColor: Theme.neutralText
    property real size: 38
    // The help text the card shows on hover.
    property string help

    readonly property real fraction: total > 0 ? good / total : 0

    implicitWidth: size
    implicitHeight: size

    RingArc {
        anchors.fill: parent
        fraction: ring.fraction
        color: ring.toneColor
        trackColor: Kit.withOpacity(Theme.primaryText, 0.08)
        lineWidth: 3.5
    }

    Text {
        anchors.centerIn: parent
        text: ring.total < 1 ? "—" : ring.good + "/" + ring.total
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: ring.size * 0.27
        font.weight: Font.DemiBold
    }
}
