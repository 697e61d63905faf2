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
    // Quit works whatever holds the keyboard: an open sheet, menu or popover (which keep a
    // window's own shortcuts from firing) or a window without these shortcuts. Every window
    // that holds this list adds one, so more than one may match at once; they all mean the same.
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
        onActivatedAmbiguously: Qt.quit()
    }
}
