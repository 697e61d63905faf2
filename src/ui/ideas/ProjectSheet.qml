pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// The collection sheet: creates a collection or edits one.
//
// Host contract: the root view shows it inside a kit DialogFrame while AppState.navigation.projectSheet
// holds a request, a fresh ProjectSheet per request (so each request starts from the initial
// values). It receives `project`: the collection to edit, or null for a new one. It emits
// `finished()` when the sheet is done (saved or cancelled); the host closes the frame and clears
// AppState.navigation.projectSheet. Escape closes the frame the same way.
//
// A refused save keeps the sheet open and shows the store's reason under the fields.
SheetLayout {
    id: root

    property var project: null
    readonly property alias sheet: sheet
    signal finished()

    title: sheet.title
    subtitle: qsTr("Group domain ideas by project, style or anything else.")
    focus: true

    ProjectSheetModel {
        id: sheet
        store: AppState.context
        navigation: AppState.navigation
        project: root.project
    }

    Component.onCompleted: nameField.focusField()
    submitAction: () => sheet.canSave && sheet.save()
    onSubmitted: root.finished()

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 14

        InsetTextField {
            id: nameField
            objectName: "projectNameField"
            Layout.fillWidth: true
            title: qsTr("Name")
            prompt: qsTr("Brandable names")
            text: sheet.name
            onTextChanged: sheet.name = text
        }
        InsetTextField {
            objectName: "projectNotesField"
            Layout.fillWidth: true
            title: qsTr("Description")
            prompt: qsTr("What is this collection for?")
            multiline: true
            text: sheet.notes
            onTextChanged: sheet.notes = text
        }
        FieldLabel {
            Layout.fillWidth: true
            title: qsTr("Color")

            FlowLayout {
                Layout.fillWidth: true
                spacing: 6

                Repeater {
                    model: 12
                    delegate: T.AbstractButton {
                        id: swatch
                        required property int index
                        readonly property projectColor gradient: Theme.projectColorFor(index, null, Theme.dark)
                        // Read both fields so that the ring follows every change of the colour.
                        readonly property bool chosen: (sheet.colorIndex, sheet.usesCustomColor, sheet.isSwatchSelected(index))
                        objectName: "swatch-" + index
                        implicitWidth: 26
                        implicitHeight: 26
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: qsTr("Color ") + (index + 1)
                        onClicked: sheet.selectSwatch(index)

                        background: Rectangle {
                            radius: width / 2
                            color: "transparent"
                            border.width: 2
                            border.color: swatch.chosen ? swatch.gradient.bottom
                                        : swatch.activeFocus ? Kit.withOpacity(Theme.appAccent, 0.5) : "transparent"
                        }
                        contentItem: Item {
                            GradientBox {
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                radius: 10
                                colors: [swatch.gradient.top, swatch.gradient.bottom]
                                start: Qt.point(0, 0)
                                end: Qt.point(1, 1)
                                borderColor: Qt.rgba(1, 1, 1, 0.35)
                                borderWidth: 0.5
                            }
                        }
                    }
                }

                // The custom colour well: its ring shows while the custom colour is in use.
                T.AbstractButton {
                    id: well
                    objectName: "customColorWell"
                    implicitWidth: 26
                    implicitHeight: 26
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    Accessible.name: qsTr("Custom color")
                    ToolTip.visible: hovered
                    ToolTip.delay: 700
                    ToolTip.text: qsTr("Custom color")
                    onClicked: colorDialog.open()

                    background: Rectangle {
                        radius: width / 2
                        color: "transparent"
                        border.width: 2
                        border.color: sheet.usesCustomColor ? sheet.customColor
                                    : well.activeFocus ? Kit.withOpacity(Theme.appAccent, 0.5) : "transparent"
                    }
                    contentItem: Item {
                        Rectangle {
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            radius: 10
                            color: sheet.customColor
                            border.width: 0.5
                            border.color: Qt.rgba(1, 1, 1, 0.35)
                        }
                    }
                }
            }
        }

        Text {
            objectName: "projectSheetError"
            Layout.fillWidth: true
            visible: sheet.errorText !== ""
            text: sheet.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.appOrange
            font.pixelSize: Theme.fontCallout
        }
    }

    ColorDialog {
        id: colorDialog
        title: qsTr("Custom color")
        selectedColor: sheet.customColor
        onAccepted: sheet.pickCustomColor(selectedColor)
    }

    buttons: [
        PillButton {
            objectName: "projectCancel"
            text: qsTr("Cancel")
            onClicked: root.finished()
        },
        PillButton {
            objectName: "projectSave"
            text: sheet.saveTitle
            kind: PillButton.Primary
            enabled: sheet.canSave
            onClicked: root.submit()
        }
    ]
}
