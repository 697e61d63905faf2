pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.Kit

// The user's default extensions as removable chips, and "Add", which opens the extension picker
// in a popup below it. Reads and writes the "defaultExtensions" setting itself, so two editors
// on screen at once follow each other.
FlowLayout {
    id: root

    readonly property alias setting: setting
    readonly property alias picker: pickerPopup
    readonly property alias addButton: addButton

    spacing: 6

    DefaultExtensionsSetting {
        id: setting
    }

    Repeater {
        model: setting.extensions

        delegate: Rectangle {
            id: chip
            required property string modelData
            implicitWidth: chipRow.implicitWidth + 18
            implicitHeight: 24
            radius: height / 2
            color: Kit.withOpacity(Theme.primaryText, 0.06)

            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 5

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "." + chip.modelData
                    textFormat: Text.PlainText
                    color: Theme.primaryText
                    font.pixelSize: Theme.fontCallout
                    font.weight: Font.Medium
                    font.family: "monospace"
                }
                T.AbstractButton {
                    id: remove
                    objectName: "remove-" + chip.modelData
                    anchors.verticalCenter: parent.verticalCenter
                    visible: setting.canRemove
                    implicitWidth: 12
                    implicitHeight: 12
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    Accessible.name: qsTr("Stop checking .%1").arg(chip.modelData)
                    ToolTip.visible: hovered
                    ToolTip.delay: 700
                    ToolTip.text: qsTr("Stop checking .%1").arg(chip.modelData)
                    onClicked: setting.toggle(chip.modelData)

                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: "xmark"
                            size: 8
                            color: Theme.secondaryText
                        }
                    }
                    background: Rectangle {
                        radius: width / 2
                        color: "transparent"
                        border.width: remove.visualFocus ? 1.5 : 0
                        border.color: Theme.appAccent
                    }
                }
            }
        }
    }

    T.AbstractButton {
        id: addButton
        objectName: "addExtension"
        implicitWidth: addRow.implicitWidth + 18
        implicitHeight: 24
        focusPolicy: Qt.StrongFocus
        Accessible.name: qsTr("Add")
        onClicked: pickerPopup.visible ? pickerPopup.close() : pickerPopup.open()

        background: Rectangle {
            radius: height / 2
            color: Kit.withOpacity(Theme.appAccent, 0.1)
            border.width: addButton.visualFocus ? 1.5 : 0
            border.color: Theme.appAccent
        }
        // Nothing to defer: the control has no default part here, so naming one costs nothing.
        contentItem: Item { // qmllint disable deferred-property-id
            Row {
                id: addRow
                anchors.centerIn: parent
                spacing: 4
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "plus"
                    size: 11
                    color: Theme.appAccent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Add")
                    textFormat: Text.PlainText
                    color: Theme.appAccent
                    font.pixelSize: Theme.fontCallout
                    font.weight: Font.Medium
                }
            }
        }

        Popup {
            id: pickerPopup
            y: addButton.height + 6
            x: (addButton.width - width) / 2
            padding: 0
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
            background: Rectangle {
                radius: 10
                color: Theme.floatingSurface
                border.width: 0.5
                border.color: Theme.hairline
            }

            contentItem: ExtensionPicker {
                focus: true
                selected: setting.extensions
                onToggled: extension => setting.toggle(extension)
            }
        }
    }
}
