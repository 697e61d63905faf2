import QtQuick
import QtQuick.Templates as T
import Quillomere.Kit

// The capsule button of an action that removes something: red, with white text.
T.Button {
    id: control

    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    implicitHeight: 32
    leftPadding: 16
    rightPadding: 16
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    font.pixelSize: Theme.fontBody
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: height / 2
        color: control.down ? Qt.darker(Theme.systemRed, 1.15) : control.hovered ? Qt.lighter(Theme.systemRed, 1.08) : Theme.systemRed

        FocusRing {
            control: control
            radius: height / 2
        }
    }
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "white"
        font: control.font
    }
}
