import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The content of the settings window.
//
// Host contract: the settings window (SettingsWindow.qml) holds one SettingsView, made afresh
// each time the window opens, and sizes itself to the view's implicit size (the window
// follows its content); it receives nothing: the shared state and the settings come from the
// Quillomere.App singletons.
//
// A placeholder until the settings are built.
Item {
    id: root

    implicitWidth: 560
    implicitHeight: 420

    AppBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28

        PageHeader {
            Layout.fillWidth: true
            title: qsTr("Settings")
            icon: "settings"
            color: Theme.systemGray
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
