import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The capture screen (section "capture"), hosted by the main window's root view.
//
// Host contract: the root view makes a new CaptureScreen each time the section changes to
// capture (so its view state starts afresh) and keeps it while the section stays; it fills the
// detail column under the window's toolbar strip (anchors.fill), and it receives nothing else:
// the shared state comes from the Quillomere.App singletons. The activity bell is the root
// view's, not the screen's. Focus the input when AppState.navigation.focusCaptureToken changes.
//
// A placeholder until the capture screen is built.
Item {
    id: root

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 20

        PageHeader {
            Layout.fillWidth: true
            title: qsTr("Capture")
            subtitle: qsTr("Check and save domain names")
            icon: "capture"
            color: Theme.appAccent
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
