import QtQuick
import QtQuick.Controls
import Quillomere.App
import Quillomere.Kit

// The main window ("main"): the menus over the root view, whose content is at least 760 by 540; the window host
// places it (1240 by 820 centred the first time, then where the user left it).
ApplicationWindow {
    id: window

    title: "Quillomere"
    width: 1240
    height: 820
    minimumWidth: 760
    // The window's height holds the menu bar too: the content keeps its 540.
    minimumHeight: 540 + (menuBar ? menuBar.implicitHeight : 0)
    color: Theme.windowBackground

    menuBar: AppMenuBar {
        objectName: "menuBar"
    }

    RootView {
        id: root
        objectName: "rootView"
        anchors.fill: parent
    }

    AboutDialog {
        id: about
    }

    Connections {
        target: AppState.commands
        function onAboutPanelRequested() { about.open() }
    }

    CommandShortcuts {}
}
