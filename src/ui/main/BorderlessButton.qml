import QtQuick
import QtQuick.Templates as T
import Quillomere.Kit

// A text button without chrome, in the accent colour: the header actions of the activity feed.
T.AbstractButton {
    id: control

    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: 24
    leftPadding: 6
    rightPadding: 6
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.pixelSize: Theme.fontBody
    Accessible.name: text
    Keys.onReturnPressed: clicked()

    background: Rectangle {
        radius: 5
        color: Kit.withOpacity(Theme.appAccent, control.enabled && control.hovered ? 0.08 : 0)

        FocusRing {
            control: control
            inset: -1
        }
    }
    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: Text { // qmllint disable deferred-property-id
        id: label
        text: control.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.enabled ? Theme.appAccentText : Theme.tertiaryText
        font: control.font
    }
}
