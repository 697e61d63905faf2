import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.Kit

// The collection sheet: creates a collection or edits one.
//
// Host contract: the root view shows it inside a kit DialogFrame while AppState.navigation.projectSheet
// holds a request, a fresh ProjectSheet per request (so each request starts from the initial
// values). It receives `project`: the collection to edit, or null for a new one. Emit
// `finished()` when the sheet is done (saved or cancelled); the host closes the frame and clears
// AppState.navigation.projectSheet. Escape closes the frame the same way.
//
// A placeholder until the collection sheet is built.
SheetLayout {
    id: root

    property var project: null
    signal finished()

    title: root.project ? qsTr("Edit Collection") : qsTr("New Collection")

    buttons: [
        PillButton {
            text: qsTr("Close")
            onClicked: root.finished()
        }
    ]
}
