import QtQuick
import QtQuick.Controls
import Quillomere.Kit

// The settings window ("settings"); its size follows its content.
ApplicationWindow {
    id: window

    title: qsTr("Settings")
    // As wide as the form; as tall as it likes to be, but it may be made shorter, down to 480,
    // and it scrolls.
    width: view.implicitWidth
    height: view.implicitHeight
    minimumWidth: view.implicitWidth
    maximumWidth: view.implicitWidth
    minimumHeight: 480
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
