import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.Kit

// The filter menu of the list screens: "Filter" with a funnel-lines symbol that turns into a
// filled circle while a filter or sort differs from its default. The children of a FilterMenu are
// the menu's items.
T.AbstractButton {
    id: control

    property bool isActive: false
    default property alias content: menu.contentData
    readonly property string symbolName: isActive ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease"
    readonly property alias menu: menu

    hoverEnabled: true
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    implicitHeight: 28
    leftPadding: 8
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    font.pixelSize: Theme.fontBody
    text: qsTr("Filter")
    Accessible.role: Accessible.ButtonMenu

    ToolTip.visible: hovered && !menu.visible
    ToolTip.delay: 700
    ToolTip.text: qsTr("Filter and sort")

    onClicked: menu.visible ? menu.close() : menu.popup(control, 0, control.height)

    background: Rectangle {
        radius: 6
        color: control.hovered || control.menu.visible ? Kit.withOpacity(Theme.primaryText, 0.06) : "transparent"
    }

    contentItem: Row {
        spacing: 5

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: control.symbolName
            size: 15
            color: Theme.primaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            color: Theme.primaryText
            font: control.font
        }
    }

    Menu {
        id: menu
    }
}
