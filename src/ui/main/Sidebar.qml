pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// The left column of the main window: the four sections with their counts, the collections
// with their colour dots and active idea counts, and, pinned at the bottom, the availability
// banner and the Settings row. Counts, selection and banner come from the sidebar model.
Item {
    id: sidebar

    readonly property SidebarModel model: AppState.sidebar

    implicitWidth: 230

    Rectangle {
        anchors.fill: parent
        color: Theme.windowBackground
    }

    Flickable {
        id: scroller
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 10
            width: scroller.width - 20
            bottomPadding: 10
            spacing: 1

            SectionHeader {
                text: qsTr("Library")
            }

            Repeater {
                model: sidebar.model.sections

                SidebarRow {
                    id: sectionRow

                    required property int index
                    required property int section
                    required title
                    // The model's icon key: `icon` itself is the button's own property.
                    required property var model
                    required property string tintName
                    required property string countText
                    required countColor
                    required selected

                    objectName: "sectionRow-" + index
                    width: column.width
                    count: countText
                    onClicked: sidebar.model.selectSection(section)

                    leading: Icon {
                        anchors.centerIn: parent
                        icon: sectionRow.model.icon
                        size: 15
                        color: Theme[sectionRow.tintName]
                        opacity: sectionRow.selected ? 1 : 0.8
                    }
                }
            }

            RowLayout {
                width: column.width
                spacing: 8

                SectionHeader {
                    text: qsTr("Collections")
                }
                Item {
                    Layout.fillWidth: true
                }
                T.AbstractButton {
                    id: newCollection
                    objectName: "newCollectionButton"
                    Layout.topMargin: 8
                    Layout.rightMargin: 2
                    implicitWidth: 24
                    implicitHeight: 24
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: qsTr("New collection")
                    ToolTip.visible: hovered
                    ToolTip.delay: 700
                    ToolTip.text: qsTr("New collection")
                    Keys.onReturnPressed: clicked()
                    onClicked: sidebar.model.newCollection()
                    // The circle is the hit area.
                    containmentMask: QtObject {
                        function contains(point: point): bool {
                            const dx = point.x - 12
                            const dy = point.y - 12
                            return dx * dx + dy * dy <= 144
                        }
                    }

                    background: Rectangle {
                        radius: 12
                        color: Kit.withOpacity(Theme.appAccent, newCollection.hovered ? 0.18 : 0.12)

                        FocusRing {
                            control: newCollection
                            radius: 15
                        }
                    }
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: "plus"
                            size: 12
                            color: Theme.appAccent
                        }
                    }
                }
            }

            Repeater {
                model: sidebar.model.collections

                SidebarRow {
                    id: collectionRow

                    required property int index
                    required property var project
                    required property string name
                    required property string countText
                    required property color dotColor
                    required selected

                    objectName: "collectionRow-" + index
                    width: column.width
                    title: name
                    count: countText
                    onClicked: sidebar.model.selectCollection(project)

                    Keys.onMenuPressed: contextMenu.popup(collectionRow, 24, height)
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                            contextMenu.popup(collectionRow, 24, height)
                            event.accepted = true
                        }
                    }

                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: (eventPoint) => contextMenu.popup(collectionRow, eventPoint.position.x, eventPoint.position.y)
                    }

                    leading: StatusDot {
                        anchors.centerIn: parent
                        size: 8
                        color: collectionRow.dotColor
                    }

                    Menu {
                        id: contextMenu
                        objectName: "collectionMenu"

                        MenuItem {
                            text: qsTr("Edit Collection…")
                            onTriggered: sidebar.model.editCollection(collectionRow.project)
                        }
                        MenuSeparator {}
                        MenuItem {
                            text: qsTr("Delete Collection")
                            destructive: true
                            onTriggered: sidebar.model.deleteCollection(collectionRow.project)
                        }
                    }
                }
            }
        }
    }

    // Pinned under the list, however long the collections grow.
    Column {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        padding: 10
        spacing: 6

        T.AbstractButton {
            id: banner
            objectName: "availabilityBanner"
            visible: sidebar.model.hasBanner
            width: footer.width - 20
            implicitHeight: bannerRow.implicitHeight + 8
            leftPadding: 8
            rightPadding: 8
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: sidebar.model.bannerText
            Keys.onReturnPressed: clicked()
            onClicked: sidebar.model.openBanner()

            background: Rectangle {
                radius: 7
                color: Kit.withOpacity(Theme.primaryText, banner.hovered ? 0.04 : 0)

                FocusRing {
                    control: banner
                    inset: -1
                    radius: 8
                }
            }
            // Nothing to defer: the control has no default part here, so naming one costs nothing.
            contentItem: RowLayout { // qmllint disable deferred-property-id
                id: bannerRow
                spacing: 8

                Item {
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 6

                    StatusDot {
                        anchors.centerIn: parent
                        size: 6
                        color: Theme.appGreen
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: sidebar.model.bannerText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.secondaryText
                    font.pixelSize: Theme.fontCaption
                }
            }
        }

        SidebarRow {
            objectName: "settingsRow"
            width: footer.width - 20
            title: qsTr("Settings")
            onClicked: AppState.navigation.openWindow("settings")

            leading: Icon {
                anchors.centerIn: parent
                icon: "settings"
                size: 15
                color: Theme.secondaryText
            }
        }
    }
}
