import QtQuick
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The new-idea sheet: one exact domain and its collections; "Add Idea" saves it as every other
// way of saving does, selects it and closes. Return adds (when the text is usable), Escape
// cancels. Emits `finished()` when done.
SheetLayout {
    id: root

    // The sidebar's collection, chosen from the start; null for none.
    property var initialCollection: null
    readonly property alias sheet: sheet
    signal finished()

    title: qsTr("New Idea")
    subtitle: qsTr("Add the exact domain you want, including its extension.")
    focus: true

    NewIdeaSheetModel {
        id: sheet
        operations: AppState.operations
        navigation: AppState.navigation
        Component.onCompleted: if (root.initialCollection) sheet.setCollectionList([root.initialCollection])
    }

    Component.onCompleted: field.focusField()
    submitAction: () => sheet.add()
    onSubmitted: root.finished()

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        InsetTextField {
            id: field
            objectName: "newIdeaField"
            Layout.fillWidth: true
            title: qsTr("Domain")
            prompt: qsTr("lumenlabs.com")
            text: sheet.name
            onTextChanged: sheet.name = text
        }
        Text {
            objectName: "newIdeaHint"
            Layout.fillWidth: true
            text: sheet.hint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.secondaryText
            font.pixelSize: Theme.fontSubheadline
        }
    }

    FieldLabel {
        Layout.fillWidth: true
        title: qsTr("Collections")

        CollectionsPicker {
            objectName: "newIdeaCollections"
            Layout.fillWidth: true
            allowsNew: false
            selection: sheet.collections
            onEdited: list => sheet.setCollectionList(list)
        }
    }

    buttons: [
        PillButton {
            objectName: "newIdeaCancel"
            text: qsTr("Cancel")
            onClicked: root.finished()
        },
        PillButton {
            objectName: "newIdeaAdd"
            text: qsTr("Add Idea")
            kind: PillButton.Primary
            enabled: sheet.canAdd
            onClicked: root.submit()
        }
    ]
}
