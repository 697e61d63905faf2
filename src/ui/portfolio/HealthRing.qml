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

    Canvas {
        id: canvas
        anchors.fill: parent
        antialiasing: true
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = (ring.size - 3.5) / 2
            ctx.lineWidth = 3.5
            ctx.strokeStyle = Kit.withOpacity(Theme.primaryText, 0.08)
            ctx.beginPath()
            ctx.arc(ring.size / 2, ring.size / 2, r, 0, 2 * Math.PI)
            ctx.stroke()
            if (ring.fraction > 0) {
                ctx.lineCap = "round"
                ctx.strokeStyle = ring.toneColor
                ctx.beginPath()
                ctx.arc(ring.size / 2, ring.size / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * ring.fraction)
                ctx.stroke()
            }
        }
    }
    onFractionChanged: canvas.requestPaint()
    onToneColorChanged: canvas.requestPaint()
    onSizeChanged: canvas.requestPaint()
    Connections {
        target: Theme
        function onDarkChanged() { canvas.requestPaint() }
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
