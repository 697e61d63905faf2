import QtQuick
import QtQuick.Templates as T
import Quillomere.Kit

// A borderless footer command of the tray window: an optional picture, then the text.
T.AbstractButton {
    id: control

    property string iconKey: ""

    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    implicitHeight: 26
    leftPadding: 6
    rightPadding: 6
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.pixelSize: Theme.fontCallout
    Accessible.name: text
    Keys.onReturnPressed: clicked()

    background: Rectangle {
        radius: 5
        color: control.pressed ? Kit.withOpacity(Theme.primaryText, 0.1)
             : control.hovered ? Kit.withOpacity(Theme.primaryText, 0.06) : "transparent"

        FocusRing {
            control: control
            inset: -1
        }
    }
    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconKey !== ""
                icon: control.iconKey
                size: 14
                color: Theme.secondaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                color: Theme.primaryText
                font: control.font
            }
        }
    }
}
