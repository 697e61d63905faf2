pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.Kit

// The filter menu of the list screens: "Filter" with a funnel-lines symbol that turns into a
// filled circle while a filter or sort differs from its default. With a `model`, the menu's items
// are its rows, written anew each time the menu opens: items that repeaters add to a menu land in
// creation order, not in the order of the rows, and the tags change with the store. Without one,
// the children of a FilterMenu are the menu's items.
T.AbstractButton {
    id: control

    property bool isActive: false
    property FilterMenuModel model: null
    default property alias content: menu.contentData
    // Section titles in the small bold type; plain, they look like disabled options.
    property bool boldSections: true
    readonly property string symbolName: isActive ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease"
    readonly property alias menu: menu

    function rebuild() {
        if (!control.model)
            return
        while (menu.count > 0) {
            const old = menu.takeItem(0)
            if (old)
                old.destroy()
        }
        control.model.refresh()
        const rows = control.model
        for (let row = 0; row < rows.count; ++row) {
            const index = rows.index(row, 0)
            const kind = rows.data(index, FilterMenuModel.KindRole)
            const label = rows.data(index, FilterMenuModel.LabelRole)
            if (kind === FilterMenuModel.Separator)
                menu.addItem(separatorComponent.createObject(menu.contentItem))
            else if (kind === FilterMenuModel.Section)
                menu.addItem(sectionComponent.createObject(menu.contentItem, { text: label }))
            else
                menu.addItem(optionComponent.createObject(menu.contentItem, {
                    text: label, row: row, checkable: kind === FilterMenuModel.Option,
                    checked: rows.data(index, FilterMenuModel.CheckedRole),
                    objectName: rows.data(index, FilterMenuModel.NameRole) }))
        }
    }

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
        onAboutToShow: control.rebuild()
    }
    Component {
        id: sectionComponent
        MenuItem {
            enabled: false
            font.pixelSize: control.boldSections ? Theme.fontSubheadline : Theme.fontBody
            font.weight: control.boldSections ? Font.DemiBold : Font.Normal
        }
    }
    Component {
        id: optionComponent
        MenuItem {
            id: option
            // The model's row this option chooses.
            property int row: -1
            onTriggered: if (control.model) control.model.choose(option.row)
        }
    }
    Component {
        id: separatorComponent
        MenuSeparator {}
    }
}
