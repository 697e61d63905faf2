import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.Kit

// The small cross that removes a chip, with its help text.
T.AbstractButton {
    id: control

    property string tip

    implicitWidth: 14
    implicitHeight: 14
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: tip
    ToolTip.visible: hovered
    ToolTip.delay: 700
    ToolTip.text: tip

    background: Rectangle {
        radius: width / 2
        color: control.hovered ? Kit.withOpacity(Theme.primaryText, 0.08) : "transparent"
        border.width: control.activeFocus ? 1.5 : 0
        border.color: Kit.withOpacity(Theme.appAccent, 0.7)
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: "xmark"
            size: 8
            color: Theme.tertiaryText
        }
    }
}
