import QtQuick
import QtQuick.Templates as T
import Quillomere.Kit

// The accent capsule that adds to a chip list: a plus and a short label.
T.AbstractButton {
    id: control

    implicitWidth: row.implicitWidth + 18
    implicitHeight: 24
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    background: Rectangle {
        radius: height / 2
        color: Kit.withOpacity(Theme.appAccent, control.hovered ? 0.16 : 0.1)
        border.width: control.activeFocus ? 1.5 : 0
        border.color: Kit.withOpacity(Theme.appAccent, 0.7)
    }
    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: Item { // qmllint disable deferred-property-id
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "plus"
                size: 10
                color: Theme.appAccent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                color: Theme.appAccent
                font.pixelSize: Theme.fontCallout
                font.weight: Font.Medium
            }
        }
    }
}
