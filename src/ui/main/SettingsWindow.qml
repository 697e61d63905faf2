pragma ComponentBehavior: Bound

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
        // StandardKey is the key-sequence enumeration QtQuick registers; this linter has no type for it.
        sequence: StandardKey.Cancel // qmllint disable unqualified
        onActivated: window.close()
    }

    CommandShortcuts {}
}
