pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// The main window's menus. Every item only calls a command; the shortcuts written beside the
// items are those of CommandShortcuts, which every window carries, so they are not bound here
// a second time.
MenuBar {
    id: bar

    readonly property AppCommands commands: AppState.commands

    delegate: MenuBarItem {
        id: item

        leftPadding: 10
        rightPadding: 10
        topPadding: 4
        bottomPadding: 4
        font.pixelSize: Theme.fontBody

        contentItem: Text {
            text: item.text.replace("&", "")
            textFormat: Text.PlainText
            color: Theme.primaryText
            font: item.font
        }
        background: Rectangle {
            radius: 5
            color: item.highlighted || item.menu && item.menu.visible ? Kit.withOpacity(Theme.primaryText, 0.08) : "transparent"

            FocusRing {
                control: item
                inset: 0
                radius: 5
            }
        }
    }

    background: Rectangle {
        implicitHeight: 28
        color: Theme.windowBackground

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.08)
        }
    }

    Menu {
        objectName: "fileMenu"
        title: qsTr("&File")

        MenuItem {
            text: qsTr("New Idea…")
            shortcutText: "Ctrl+N"
            onTriggered: bar.commands.newIdea()
        }
        MenuItem {
            text: qsTr("Import…")
            shortcutText: "Ctrl+Shift+I"
            onTriggered: bar.commands.presentImportPanel()
        }
        Menu {
            id: exportMenu
            objectName: "exportMenu"
            title: qsTr("Export")

            // The items and the divider, in the order of the command list.
            Component.onCompleted: {
                for (const command of bar.commands.exportItems) {
                    if (command.isDivider)
                        exportMenu.addItem(exportDivider.createObject(exportMenu.contentItem))
                    else
                        exportMenu.addItem(exportItem.createObject(exportMenu.contentItem, { text: command.title, index: command.index }))
                }
            }
        }
        MenuSeparator {}
        MenuItem {
            text: qsTr("Settings…")
            shortcutText: "Ctrl+,"
            onTriggered: AppState.navigation.openWindow("settings")
        }
        MenuSeparator {}
        MenuItem {
            text: qsTr("Quit")
            shortcutText: "Ctrl+Q"
            onTriggered: Qt.quit()
        }
    }

    Menu {
        id: goMenu
        objectName: "goMenu"
        title: qsTr("&Go")

        Instantiator {
            model: bar.commands.goItems
            delegate: MenuItem {
                required property var modelData
                text: modelData.title
                shortcutText: modelData.shortcut
                onTriggered: bar.commands.runGoItem(modelData.index)
            }
            onObjectAdded: (index, object) => goMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => goMenu.removeItem(object)
        }
        MenuSeparator {}
        MenuItem {
            text: qsTr("Capture a Domain")
            shortcutText: "Ctrl+F"
            onTriggered: bar.commands.captureADomain()
        }
        MenuItem {
            text: qsTr("Refresh Everything")
            shortcutText: "Ctrl+Shift+R"
            onTriggered: bar.commands.refreshEverything()
        }
    }

    Menu {
        objectName: "helpMenu"
        title: qsTr("&Help")

        MenuItem {
            text: qsTr("Welcome to Quillomere")
            onTriggered: bar.commands.showWelcome()
        }
        MenuSeparator {}
        MenuItem {
            objectName: "checkForUpdatesItem"
            text: qsTr("Check for Updates…")
            enabled: bar.commands.canCheckForUpdates
            onTriggered: bar.commands.checkForUpdates()
        }
        MenuItem {
            text: qsTr("About Quillomere")
            onTriggered: bar.commands.showAboutPanel()
        }
    }

    Component {
        id: exportItem
        MenuItem {
            property int index: -1
            onTriggered: bar.commands.runExportItem(index)
        }
    }
    Component {
        id: exportDivider
        MenuSeparator {}
    }
}
