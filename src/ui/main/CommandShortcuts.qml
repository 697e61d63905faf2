import QtQuick
import Quillomere.App

// The keyboard shortcuts of the menu commands, placed in every window of the application so that
// they work whichever window has the keyboard. The main window's menus only show them.
Item {
    id: root

    Shortcut {
        sequence: "Ctrl+N"
        onActivated: AppCommands.newIdea()
    }
    Shortcut {
        sequence: "Ctrl+Shift+I"
        onActivated: AppCommands.importFile()
    }
    Shortcut {
        sequence: "Ctrl+1"
        onActivated: AppCommands.goTo(0)
    }
    Shortcut {
        sequence: "Ctrl+2"
        onActivated: AppCommands.goTo(1)
    }
    Shortcut {
        sequence: "Ctrl+3"
        onActivated: AppCommands.goTo(2)
    }
    Shortcut {
        sequence: "Ctrl+4"
        onActivated: AppCommands.goTo(3)
    }
    Shortcut {
        sequence: "Ctrl+F"
        onActivated: AppCommands.captureDomain()
    }
    Shortcut {
        sequence: "Ctrl+Shift+R"
        onActivated: AppCommands.refreshEverything()
    }
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: Qt.quit()
    }
}
