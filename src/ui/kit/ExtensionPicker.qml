import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.Kit

// The searchable list of extensions shown in a popup: the popular ones first, then every other
// extension the RDAP registry supports, with a check mark on those in `selected`. A click on a
// row reports its extension through `toggled`; the owner changes the selection and hands it back.
FocusScope {
    id: root

    // The owner's chosen extensions, without the dot.
    property var selected: []
    readonly property alias model: pickerModel
    readonly property alias searchField: field

    signal toggled(string extension)

    implicitWidth: 220
    implicitHeight: 300

    ExtensionPickerModel {
        id: pickerModel
        selected: root.selected
        query: field.text
    }

    // The supported set is asked for each time the picker comes on screen.
    onVisibleChanged: if (visible) pickerModel.load()
    Component.onCompleted: if (visible) pickerModel.load()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 10
            spacing: 6

            Symbol {
                name: "magnifyingglass"
                size: 13
                color: Theme.secondaryText
            }
            T.TextField {
                id: field
                objectName: "extensionSearch"
                Layout.fillWidth: true
                focus: true
                padding: 0
                color: Theme.primaryText
                selectionColor: Kit.withOpacity(Theme.appAccent, 0.35)
                selectedTextColor: Theme.primaryText
                placeholderText: qsTr("Search extensions")
                placeholderTextColor: Theme.tertiaryText
                font.pixelSize: Theme.fontBody
                verticalAlignment: TextInput.AlignVCenter
                implicitHeight: 18
                // Down goes on to the list.
                Keys.onDownPressed: {
                    list.currentIndex = 0
                    list.forceActiveFocus(Qt.TabFocusReason)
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

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.hairline
        }

        // While the registry loads: a spinner above the popular extensions.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 14 + 24
            visible: !pickerModel.loaded
            Spinner {
                anchors.centerIn: parent
                size: 14
                running: parent.visible
            }
        }

        ListView {
            id: list
            objectName: "extensionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: 4
            bottomMargin: 4
            model: pickerModel
            boundsBehavior: Flickable.StopAtBounds
            // The keyboard walks the rows with the arrows and toggles with Return or Space.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Keys.onPressed: event => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
                        && currentItem) {
                    root.toggled(currentItem.extension)
                    event.accepted = true
                }
            }
            ScrollBar.vertical: ScrollBar {}

            // Unbound on purpose: in Qt 6.4 a Loader, a StackView and a view's header, footer and
            // sections cannot make a component bound to its file, so this file's components reach its
            // ids through their context, where those ids always resolve.
            // qmllint disable unqualified
            footer: Item {
                width: list.width
                height: noMatch.visible ? noMatch.implicitHeight : 0
                Text {
                    id: noMatch
                    width: parent.width
                    visible: pickerModel.noMatchText !== ""
                    padding: 12
                    text: pickerModel.noMatchText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.secondaryText
                    font.pixelSize: Theme.fontCaption
                }
            }

            delegate: T.AbstractButton {
                id: row
                required property string extension
                required property bool selected
                width: ListView.view.width
                height: 26
                leftPadding: 10
                rightPadding: 10
                focusPolicy: Qt.NoFocus
                Accessible.name: "." + extension
                Accessible.checkable: true
                Accessible.checked: selected
                onClicked: root.toggled(extension)

                // Only the row the keyboard is on is outlined; rows have no hover or selection fill.
                background: Rectangle {
                    color: "transparent"
                    radius: 4
                    border.width: 1.5
                    border.color: Theme.appAccent
                    visible: row.ListView.isCurrentItem && list.activeFocus
                }

                contentItem: RowLayout {
                    spacing: 6
                    Text {
                        text: "." + row.extension
                        textFormat: Text.PlainText
                        color: Theme.primaryText
                        font.pixelSize: Theme.fontBody
                    }
                    Item { Layout.fillWidth: true }
                    Symbol {
                        visible: row.selected
                        name: "checkmark"
                        size: 11
                        color: Theme.appAccent
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
