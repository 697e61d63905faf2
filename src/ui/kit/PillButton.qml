import QtQuick
import QtQuick.Templates as T
import Quillomere.Kit

// The capsule action button in its two kinds: `primary` (filled accent) and `secondary` (quiet).
// Hovering lifts an enabled button a point and deepens its shadow; pressing shrinks it a little;
// a disabled button is drawn at 0.45 opacity.
T.Button {
    id: control

    enum Kind { Primary, Secondary }

    property int kind: PillButton.Secondary
    // An optional picture before the text.
    property string iconKey: ""

    readonly property bool primary: kind === PillButton.Primary
    // Tracked apart from the button so that the pointer is followed even while it is disabled:
    // the shadow follows the hover flag whatever the enabled state.
    readonly property bool hovering: hoverTracker.hovered
    readonly property pillButtonLook look: Kit.pillButtonLook(hovering, pressed, enabled)

    // The animated values, which follow `look`.
    property real currentScale: look.scale
    property real currentLift: look.lift
    property real shadowRadius: look.shadowRadius
    property real shadowOffset: look.shadowOffset

    Behavior on currentScale { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    Behavior on currentLift { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    Behavior on shadowRadius { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    Behavior on shadowOffset { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    implicitHeight: 32
    height: 32
    leftPadding: 16
    rightPadding: 16
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.pixelSize: Theme.fontBody
    font.weight: Font.Medium

    scale: currentScale
    opacity: look.opacity
    transform: Translate { y: -control.currentLift }

    HoverHandler {
        id: hoverTracker
        enabled: true
    }

    // Clicks land on the capsule, not on the corners outside it.
    containmentMask: QtObject {
        function contains(point: point): bool {
            const r = control.height / 2
            const nearest = Math.max(r, Math.min(control.width - r, point.x))
            const dx = point.x - nearest
            const dy = point.y - r
            return dx * dx + dy * dy <= r * r
        }
    }

    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: labelRow.implicitWidth
        implicitHeight: labelRow.implicitHeight

        Row {
            id: labelRow
            anchors.centerIn: parent
            spacing: 6

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconKey !== ""
                icon: control.iconKey
                size: 14
                color: label.color
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.primary ? "white" : Theme.primaryText
            }
        }
    }

    background: Item {
        implicitHeight: 32

        BoxShadow {
            anchors.fill: parent
            radius: height / 2
            blur: control.shadowRadius
            offsetY: control.shadowOffset
            color: control.primary ? Kit.withOpacity(Theme.appAccent, 0.3) : Qt.rgba(0.08, 0.08, 0.16, 0.08)
        }

        GradientBox {
            anchors.fill: parent
            radius: height / 2
            color: Theme.controlFill
            colors: control.primary ? Theme.primaryButtonGradient : []
            start: Qt.point(0, 0)
            end: Qt.point(0, 1)
            borderWidth: 0.5
            borderColor: control.primary ? Kit.withOpacity(Theme.primaryButtonBorder, 0.6) : Theme.hairline
        }

        // The upper rim: a white outline on the capsule's edge that fades out by the middle.
        GradientBox {
            x: -0.5
            y: -0.5
            width: parent.width + 1
            height: parent.height + 1
            radius: height / 2
            borderWidth: 1
            borderColors: [Qt.rgba(1, 1, 1, control.primary ? 0.18 : 0.8), Qt.rgba(1, 1, 1, 0), Qt.rgba(1, 1, 1, 0)]
        }

        FocusRing {
            control: control
            radius: height / 2
        }
    }
}
