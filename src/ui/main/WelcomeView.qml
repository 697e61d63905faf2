import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The content of the welcome window: the first-run tour.
//
// Host contract: the welcome window (WelcomeWindow.qml) holds one WelcomeView, made afresh each
// time the window opens, and sizes itself to the view's implicit size; it receives nothing.
// Emit `finished()` when the user is done with the tour: the window then closes, and closing
// the window in any way completes onboarding and shows the main window.
//
// A placeholder until the tour is built.
Item {
    id: root

    signal finished()

    implicitWidth: 560
    implicitHeight: 420

    AppBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 24

        AppIconMark {
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Welcome to Quillomere")
            textFormat: Text.PlainText
            color: Theme.primaryText
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        PillButton {
            Layout.alignment: Qt.AlignHCenter
            kind: PillButton.Primary
            text: qsTr("Get Started")
            focus: true
            onClicked: root.finished()
        }
    }
}
