pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.Kit

// A pop-up picker of the settings window: the chosen option's text with a chevron; a click or
// Space opens the options as a menu with the current one checked, and Up and Down step through
// them without opening it. It only asks for a new index through `picked`.
T.Button {
    id: control

    property var options: []
    property int currentIndex: 0
    property string title

    signal picked(int index)

    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    implicitHeight: 24
    leftPadding: 10
    rightPadding: 8
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    font.pixelSize: Theme.fontBody
    Accessible.role: Accessible.ComboBox
    Accessible.name: title
    Accessible.description: options[currentIndex] || ""

    Keys.onUpPressed: if (currentIndex > 0) picked(currentIndex - 1)
    Keys.onDownPressed: if (currentIndex < options.length - 1) picked(currentIndex + 1)
    onClicked: menu.popup(control, 0, control.height + 2)

    background: Rectangle {
        radius: 6
        color: control.hovered || menu.opened ? Kit.withOpacity(Theme.primaryText, 0.08) : Theme.controlFill
        border.width: 0.5
        border.color: Theme.hairline
    }

    contentItem: Row {
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.options[control.currentIndex] || ""
            textFormat: Text.PlainText
            color: Theme.primaryText
            font: control.font
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 9
            color: Theme.secondaryText
        }
    }

    FocusRing {}

    Menu {
        id: menu
        objectName: control.objectName + "Menu"

        Repeater {
            model: control.options
            delegate: MenuItem {
                required property int index
                required property string modelData
                text: modelData
                checkable: true
                checked: index === control.currentIndex
                onTriggered: control.picked(index)
            }
        }
    }
}
