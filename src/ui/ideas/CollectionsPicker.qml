pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// Edits a list of collections in place: one removable chip per chosen collection, and a popover
// with every collection by name, marked when chosen; clicking a row adds or removes it and leaves
// the popover open. The picker keeps no list: each change goes out through `edited` with the
// whole new list, and the owner hands the stored list back in `selection`.
FlowLayout {
    id: root

    property var selection: []
    property bool allowsNew: false
    readonly property alias popover: popover
    readonly property alias choices: choices

    signal edited(var list)

    spacing: 6

    function toggle(project) {
        root.edited(choices.toggled(root.selection, project))
    }

    CollectionChoiceModel {
        id: choices
        store: AppState.context
    }

    Repeater {
        model: root.selection
        delegate: Rectangle {
            id: chip
            required property var modelData
            implicitWidth: chipRow.implicitWidth + 18
            implicitHeight: 24
            radius: height / 2
            color: Kit.withOpacity(Theme.primaryText, 0.06)

            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 5
                StatusDot {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 7
                    color: Theme.projectColorOf(chip.modelData, Theme.dark).bottom
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData ? chip.modelData.name : ""
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    color: Theme.primaryText
                    font.pixelSize: Theme.fontCallout
                    font.weight: Font.Medium
                }
                ChipRemoveButton {
                    anchors.verticalCenter: parent.verticalCenter
                    tip: qsTr("Remove from ") + (chip.modelData ? chip.modelData.name : "")
                    onClicked: root.toggle(chip.modelData)
                }
            }
        }
    }

    AccentAddButton {
        id: addButton
        objectName: "addCollectionButton"
        text: root.selection.length === 0 ? qsTr("Add to Collection") : qsTr("Add")
        onClicked: popover.open()

        T.Popup {
            id: popover
            objectName: "collectionsPopover"
            y: addButton.height + 6
            implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
            modal: true
            dim: false
            margins: 8
            padding: 5
            // The keys come here while it is open: Escape closes the popover, not the panel
            // or sheet around it.
            focus: true
            closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
            background: PopupSurface {}
            // Near the window's bottom edge the popover opens above its button; where neither
            // side has room for every collection it is shortened to the room and scrolls.
            onAboutToShow: {
                const place = Kit.popoverPlace(addButton, implicitHeight, 6, 8)
                y = place.y
                height = place.height
            }
            // Nothing to defer: the control has no default part here, so naming one costs nothing.
            contentItem: Flickable { // qmllint disable deferred-property-id
                id: optionsScroller
                implicitWidth: options.implicitWidth
                implicitHeight: options.implicitHeight
                contentWidth: width
                contentHeight: options.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: options
                    width: optionsScroller.width
                    spacing: 0

                    Text {
                        visible: choices.count === 0
                        Layout.margins: 8
                        text: qsTr("No collections yet")
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: Theme.fontCallout
                    }
                    Repeater {
                        model: choices
                        delegate: DropdownOption {
                            id: option
                            required property var project
                            required property string name
                            required property int index
                            objectName: "collectionOption-" + index
                            Layout.minimumWidth: 220
                            title: name
                            selected: root.selection.indexOf(project) >= 0
                            onClicked: root.toggle(project)
                            leading: StatusDot {
                                size: 8
                                color: Theme.projectColorOf(option.project, Theme.dark).bottom
                            }
                        }
                    }
                    Rectangle {
                        visible: root.allowsNew
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        Layout.bottomMargin: 4
                        implicitHeight: 1
                        color: Theme.hairline
                    }
                    DropdownOption {
                        objectName: "newCollectionOption"
                        visible: root.allowsNew
                        Layout.minimumWidth: 220
                        title: qsTr("New Collection…")
                        leading: Item {
                            width: 8
                            height: 10
                            Symbol {
                                anchors.centerIn: parent
                                name: "plus"
                                size: 10
                                color: Theme.primaryText
                            }
                        }
                        onClicked: {
                            popover.close()
                            AppState.navigation.requestProjectSheet(null)
                        }
                    }
                }
            }
        }
    }
}
