pragma ComponentBehavior: Bound

import QtQuick
import Quillomere.App

// The keyboard shortcuts of the menu commands, placed in every window of the application so that
// they work whichever window has the keyboard. The main window's menus only show them.
Item {
    id: root

    readonly property AppCommands commands: AppState.commands

    Shortcut {
        sequence: "Ctrl+N"
        onActivated: root.commands.newIdea()
    }
    Shortcut {
        sequence: "Ctrl+Shift+I"
        onActivated: root.commands.presentImportPanel()
    }
    // Ctrl+1 to Ctrl+4: the sections.
    Repeater {
        model: root.commands.goItems

        Item {
            id: goItem
            required property var modelData
            Shortcut {
                sequence: goItem.modelData.shortcut
                onActivated: root.commands.runGoItem(goItem.modelData.index)
            }
        }
    }
    Shortcut {
        sequence: "Ctrl+F"
        onActivated: root.commands.captureADomain()
    }
    Shortcut {
        sequence: "Ctrl+Shift+R"
        onActivated: root.commands.refreshEverything()
    }
    Shortcut {
        sequence: "Ctrl+,"
        onActivated: AppState.navigation.openWindow("settings")
    }
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: Qt.quit()
    }
}
