pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Quillomere.App
import Quillomere.Kit

// One idea of the ideas list: letter tile, domain and checking spinner, the collections cell, the
// status, the time of the last check and the favourite star, with the idea's context menu on a
// secondary click. Every value comes from the list model's roles; clicks go back to the model.
Item {
    id: root

    required property int index
    required property string domain
    required property string label
    required property var firstCollection
    required property string collectionName
    required property string collectionMore
    required property string collectionsHelp
    required property string availability
    required property var lastCheckedAt
    required property bool favorite
    required property bool archived
    required property bool checking
    required property bool selected
    required property bool dividerBelow

    property IdeasListModel listModel: null
    property bool showsCollections: true
    property bool showsChecked: true
    readonly property bool hovering: hover.hovered
    property Menu menu: null

    implicitHeight: 44

    // A row the list gives another idea closes the menu it opened for the one before: its
    // actions go to the row's place.
    onDomainChanged: if (menu) menu.close()

    function openMenu() {
        if (menu)
            menu.destroy()
        menu = menuComponent.createObject(root, { entries: root.listModel.menuEntries(root.index) })
        menu.popup()
    }

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: root.selected ? Kit.withOpacity(Theme.appAccent, 0.1)
                             : root.hovering ? Kit.withOpacity(Theme.primaryText, 0.035) : "transparent"
        border.width: root.selected ? 0.5 : 0
        border.color: Kit.withOpacity(Theme.appAccent, 0.18)
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: root.listModel.tap(root.index)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.openMenu()
    }

    Row {
        id: cells
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 12

        readonly property real domainWidth: width - (root.showsCollections ? 160 + spacing : 0) - 110 - spacing
                                            - (root.showsChecked ? 96 + spacing : 0) - 22 - spacing

        Item {
            width: Math.max(0, cells.domainWidth)
            height: parent.height

            LetterTile {
                id: tile
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                color: Theme.projectColorOf(root.firstCollection, Theme.dark)
                size: 26
            }
            Text {
                id: domainText
                anchors.verticalCenter: parent.verticalCenter
                x: tile.width + 10
                width: Math.min(implicitWidth, parent.width - x - (spinner.visible ? spinner.width + 10 : 0))
                text: Kit.displayDomain(root.domain)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.archived ? Theme.secondaryText : Theme.primaryText
                font.pixelSize: Theme.fontBodyLarge
            }
            Spinner {
                id: spinner
                objectName: "checkingSpinner"
                anchors.verticalCenter: parent.verticalCenter
                x: domainText.x + domainText.width + 10
                visible: root.checking
                size: 12
            }
        }

        Item {
            visible: root.showsCollections
            width: 160
            height: parent.height

            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.collectionName === ""
                text: "\u2014"
                textFormat: Text.PlainText
                color: Theme.tertiaryText
                font.pointSize: Kit.pointSizeForPixels(13.5)
            }
            Row {
                id: collectionRow
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                visible: root.collectionName !== ""
                spacing: 6

                StatusDot {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 7
                    color: Theme.projectColorOf(root.firstCollection, Theme.dark).bottom
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, collectionRow.width - 13 - (more.visible ? more.implicitWidth + 6 : 0))
                    text: root.collectionName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.secondaryText
                    font.pointSize: Kit.pointSizeForPixels(13.5)
                }
                Text {
                    id: more
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.collectionMore !== ""
                    text: root.collectionMore
                    textFormat: Text.PlainText
                    color: Theme.tertiaryText
                    font.pointSize: Kit.pointSizeForPixels(13.5)
                }
            }
            HoverHandler {
                id: collectionsHover
            }
            ToolTip.visible: collectionsHover.hovered && root.collectionsHelp !== ""
            ToolTip.delay: 700
            ToolTip.text: root.collectionsHelp
        }

        Item {
            width: 110
            height: parent.height

            StatusBadge {
                anchors.verticalCenter: parent.verticalCenter
                availability: root.availability
            }
        }

        Item {
            visible: root.showsChecked
            width: 96
            height: parent.height

            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: Presentation.tick >= 0 && root.listModel ? root.listModel.checkedText(root.lastCheckedAt) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.secondaryText
                font.pointSize: Kit.pointSizeForPixels(12.5)
            }
        }

        AbstractButton {
            id: star
            objectName: "starButton"
            width: 22
            height: parent.height
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            onClicked: root.listModel.toggleFavorite(root.index)
            ToolTip.visible: hovered
            ToolTip.delay: 700
            ToolTip.text: root.favorite ? qsTr("Unfavorite") : qsTr("Favorite")
            Accessible.name: ToolTip.text

            contentItem: Symbol {
                name: root.favorite ? "star.fill" : "star"
                size: 12
                color: root.favorite ? Theme.appGold
                                     : Kit.withOpacity(Theme.secondaryText, root.hovering ? 0.7 : 0.35)
            }
            background: Rectangle {
                radius: 5
                color: "transparent"
                border.width: star.activeFocus ? 1.5 : 0
                border.color: Kit.withOpacity(Theme.appAccent, 0.7)
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.top: parent.bottom
        height: 1
        visible: root.dividerBelow
        color: Theme.hairline
    }

    Component {
        id: menuComponent

        Menu {
            id: menu
            property var entries: []
            objectName: "ideaRowMenu"

            Component.onCompleted: {
                for (let i = 0; i < entries.length; ++i) {
                    const entry = entries[i]
                    if (entry.kind === "divider") {
                        menu.addItem(separator.createObject(menu.contentItem))
                    } else if (entry.kind === "collections") {
                        const sub = subMenu.createObject(menu, { title: entry.title })
                        for (let j = 0; j < entry.toggles.length; ++j) {
                            const toggle = entry.toggles[j]
                            sub.addItem(toggleItem.createObject(sub.contentItem, { text: toggle.title, checked: toggle.checked,
                                                                         project: toggle.project }))
                        }
                        menu.addMenu(sub)
                    } else {
                        menu.addItem(actionItem.createObject(menu.contentItem, { text: entry.title, actionName: entry.action,
                                                                      destructive: entry.destructive }))
                    }
                }
            }
            // Qt.callLater is a function; this linter sees only the type of the property that holds it.
            onClosed: Qt.callLater(function() { if (root.menu === menu) { root.menu = null; menu.destroy() } }) // qmllint disable type
        }
    }
    Component {
        id: separator
        MenuSeparator {}
    }
    Component {
        id: subMenu
        Menu {}
    }
    Component {
        id: actionItem
        MenuItem {
            property string actionName
            objectName: "ideaMenu-" + actionName
            onTriggered: root.listModel.runAction(root.index, actionName)
        }
    }
    Component {
        id: toggleItem
        MenuItem {
            property var project
            checkable: true
            onTriggered: root.listModel.toggleCollection(root.index, project)
        }
    }
}
