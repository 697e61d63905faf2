import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.Kit

// The import preview sheet: reads the chosen file, lets the user pick the target list and
// imports it.
//
// Host contract: the root view shows it inside a kit DialogFrame while AppState.navigation.pendingImport
// holds a file, a fresh ImportSheet per file. It receives `url`: the chosen file's address.
// Emit `finished()` when the sheet is done (imported or cancelled); the host closes the frame
// and clears AppState.navigation.pendingImport. Escape closes the frame the same way.
//
// A placeholder until the import sheet is built.
SheetLayout {
    id: root

    property url url
    signal finished()

    title: qsTr("Import")
    subtitle: root.url.toString() !== "" ? decodeURIComponent(root.url.toString().replace(/^.*\//, "")) : ""

    buttons: [
        PillButton {
            text: qsTr("Cancel")
            onClicked: root.finished()
        }
    ]
}
