import QtQuick
import QtQuick.Controls
import Quillomere.App
import Quillomere.Kit

// The welcome window ("welcome"): the first-run tour. Its size follows its content, it always
// opens centred (its place is never restored), and leaving it in any way completes onboarding
// and shows the main window.
ApplicationWindow {
    id: window

    title: qsTr("Welcome to Quillomere")
    width: view.implicitWidth
    height: view.implicitHeight
    minimumWidth: view.implicitWidth
    minimumHeight: view.implicitHeight
    maximumWidth: view.implicitWidth
    maximumHeight: view.implicitHeight
    color: Theme.windowBackground

    WelcomeView {
        id: view
        anchors.fill: parent
        onFinished: window.close()
    }

    CommandShortcuts {}

    // However the tour is left, onboarding is complete and the main window comes.
    onClosing: view.leave()
}
