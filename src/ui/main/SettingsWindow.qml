import QtQuick
import QtQuick.Controls
import Quillomere.Kit

// The settings window ("settings"); its size follows its content.
ApplicationWindow {
    id: window

    title: qsTr("Settings")
    width: view.implicitWidth
    height: view.implicitHeight
    minimumWidth: view.implicitWidth
    minimumHeight: view.implicitHeight
    color: Theme.windowBackground

    SettingsView {
        id: view
        anchors.fill: parent
    }

    Shortcut {
        sequence: StandardKey.Cancel
        onActivated: window.close()
    }

    CommandShortcuts {}
}
