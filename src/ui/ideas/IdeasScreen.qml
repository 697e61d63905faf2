import QtQuick
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The ideas screen (section "ideas"), hosted by the main window's root view.
//
// Host contract: the root view makes a new IdeasScreen each time the section changes to ideas
// and keeps it while the section stays (choosing a collection in the sidebar while the ideas
// are shown keeps the screen: follow AppState.navigation.selectedProject, which filters the list to that
// collection); it fills the detail column (anchors.fill) and receives nothing else: the
// shared state comes from the Quillomere.App singletons.
//
// A placeholder until the ideas screen is built.
Item {
    id: root

    readonly property var collection: AppState.navigation.selectedProject

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 20

        PageHeader {
            Layout.fillWidth: true
            title: root.collection ? root.collection.name : qsTr("Ideas")
            subtitle: root.collection ? qsTr("Collection") : qsTr("Every saved idea")
            icon: "idea"
            color: Theme.ideasTint
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
