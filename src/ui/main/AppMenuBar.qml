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

    // Asks the window for the About dialog.
    signal aboutRequested()

    delegate: MenuBarItem {
        id: item

        leftPadding: 10
        rightPadding: 10
        topPadding: 4
        bottomPadding: 4
        font.pixelSize: 13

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
            onTriggered: AppCommands.newIdea()
        }
        MenuItem {
            text: qsTr("Import…")
            shortcutText: "Ctrl+Shift+I"
            onTriggered: AppCommands.importFile()
        }
        Menu {
            objectName: "exportMenu"
            title: qsTr("Export")

            MenuItem { text: qsTr("Ideas as CSV…"); onTriggered: AppCommands.exportDataset(0, false) }
            MenuItem { text: qsTr("Ideas as Excel…"); onTriggered: AppCommands.exportDataset(0, true) }
            MenuItem { text: qsTr("Watchlist as CSV…"); onTriggered: AppCommands.exportDataset(1, false) }
            MenuItem { text: qsTr("Watchlist as Excel…"); onTriggered: AppCommands.exportDataset(1, true) }
            MenuItem { text: qsTr("Portfolio as CSV…"); onTriggered: AppCommands.exportDataset(2, false) }
            MenuItem { text: qsTr("Portfolio as Excel…"); onTriggered: AppCommands.exportDataset(2, true) }
            MenuSeparator {}
            MenuItem { text: qsTr("Everything as Excel Workbook…"); onTriggered: AppCommands.exportAll() }
        }
        MenuSeparator {}
        MenuItem {
            text: qsTr("Settings…")
            onTriggered: AppCommands.openSettings()
        }
        MenuSeparator {}
        MenuItem {
            text: qsTr("Quit")
            shortcutText: "Ctrl+Q"
            onTriggered: Qt.quit()
        }
    }

    Menu {
        objectName: "goMenu"
        title: qsTr("&Go")

        MenuItem { text: "Capture"; shortcutText: "Ctrl+1"; onTriggered: AppCommands.goTo(0) }
        MenuItem { text: "Ideas"; shortcutText: "Ctrl+2"; onTriggered: AppCommands.goTo(1) }
        MenuItem { text: "Watchlist"; shortcutText: "Ctrl+3"; onTriggered: AppCommands.goTo(2) }
        MenuItem { text: "Portfolio"; shortcutText: "Ctrl+4"; onTriggered: AppCommands.goTo(3) }
        MenuSeparator {}
        MenuItem {
            text: qsTr("Capture a Domain")
            shortcutText: "Ctrl+F"
            onTriggered: AppCommands.captureDomain()
        }
        MenuItem {
            text: qsTr("Refresh Everything")
            shortcutText: "Ctrl+Shift+R"
            onTriggered: AppCommands.refreshEverything()
        }
    }

    Menu {
        objectName: "helpMenu"
        title: qsTr("&Help")

        MenuItem {
            text: qsTr("Welcome to Quillomere")
            onTriggered: AppCommands.openWelcome()
        }
        MenuSeparator {}
        MenuItem {
            text: qsTr("Check for Updates…")
            enabled: AppCommands.canCheckForUpdates
            onTriggered: AppCommands.checkForUpdates()
        }
        MenuItem {
            text: qsTr("About Quillomere")
            onTriggered: bar.aboutRequested()
        }
    }
}
