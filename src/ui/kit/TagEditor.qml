pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.Kit

// An editable list of tags: one removable chip per tag, then a small entry field. Return adds the
// typed tag in its normal form, backwards delete in the empty field removes the last tag, and a
// click anywhere on the editor puts the keyboard into the field. The editor does not keep the
// list: each change is reported through `edited` with the whole new list, and the owner stores
// it and hands it back in `tags`.
FocusScope {
    id: root

    property var tags: []
    readonly property alias draft: field.text
    readonly property bool focused: field.activeFocus
    readonly property alias field: field

    signal edited(var tags)

    implicitWidth: 240
    implicitHeight: flow.implicitHeight + 14
    activeFocusOnTab: false

    function change(next) {
        if (JSON.stringify(next) !== JSON.stringify(root.tags))
            root.edited(next)
    }

    InsetFieldBackground {
        anchors.fill: parent
        focused: root.focused
        cornerRadius: 10
    }

    // The whole rectangle, blank parts included, focuses the field.
    TapHandler {
        onTapped: field.forceActiveFocus(Qt.MouseFocusReason)
    }

    FlowLayout {
        id: flow
        x: 8
        y: 7
        width: root.width - 16
        spacing: 6

        Repeater {
            model: root.tags

            delegate: Rectangle {
                id: chip
                required property string modelData
                implicitWidth: chipRow.implicitWidth + 18
                implicitHeight: 24
                radius: height / 2
                color: Kit.withOpacity(Theme.appAccent, 0.1)
                border.width: 0.5
                border.color: Kit.withOpacity(Theme.appAccent, 0.18)

                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 5

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData
                        textFormat: Text.PlainText
                        color: Theme.appAccent
                        font.pixelSize: Theme.fontCallout
                        font.weight: Font.Medium
                    }
                    T.AbstractButton {
                        id: remove
                        objectName: "removeTag-" + chip.modelData
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 12
                        implicitHeight: 12
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: qsTr("Remove %1").arg(chip.modelData)
                        onClicked: root.change(Kit.removedTag(root.tags, chip.modelData))

                        contentItem: Item {
                            Symbol {
                                anchors.centerIn: parent
                                name: "xmark"
                                size: 8
                                color: Kit.withOpacity(Theme.appAccent, 0.6)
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

        T.TextField {
            id: field
            objectName: "tagField"
            implicitWidth: Math.max(70, Math.min(140, Math.max(contentWidth, placeholderWidth.advanceWidth) + 8))
            implicitHeight: 24
            padding: 0
            verticalAlignment: TextInput.AlignVCenter
            color: Theme.primaryText
            selectionColor: Kit.withOpacity(Theme.appAccent, 0.35)
            selectedTextColor: Theme.primaryText
            font.pixelSize: Theme.fontBody
            placeholderText: root.tags.length === 0 ? qsTr("Add a tag…") : qsTr("Add…")
            placeholderTextColor: Theme.tertiaryText
            activeFocusOnTab: true
            focus: true

            onAccepted: {
                root.change(Kit.committedTags(root.tags, text))
                text = ""
            }

            TextMetrics {
                id: placeholderWidth
                font: field.font
                text: field.placeholderText
            }

            Keys.onPressed: event => {
                if (event.key !== Qt.Key_Backspace)
                    return
                const next = Kit.backspacedTags(root.tags, text)
                if (next === null || next === undefined)
                    return
                root.change(next)
                event.accepted = true
            }

            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: !field.length && !field.preeditText
                text: field.placeholderText
                textFormat: Text.PlainText
                color: field.placeholderTextColor
                font: field.font
                elide: Text.ElideRight
            }
        }
    }
}
