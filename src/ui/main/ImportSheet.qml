pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.Kit
import Quillomere.App

// The review of a picked file before it is imported: the target list, every data row with its
// status, the counts, and the import button. The root view makes one per picked file (`url`);
// `finished()` asks it to close the sheet, after an import or a cancel.
FocusScope {
    id: root
    objectName: "importSheet"

    property url url
    signal finished()

    readonly property alias model: sheetModel

    implicitWidth: 760
    implicitHeight: 560
    width: 760
    height: 560
    focus: true

    ImportSheetModel {
        id: sheetModel
        app: AppState
        url: root.url
        onFinished: root.finished()
    }

    Component.onCompleted: sheetModel.load()

    Keys.onEscapePressed: sheetModel.cancel()
    Keys.onReturnPressed: sheetModel.importRows()
    Keys.onEnterPressed: sheetModel.importRows()

    AppBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 18

        // Header: tile, title and file name, the target picker.
        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            IconTile {
                icon: "import"
                color: Theme.systemGreen
                size: 48
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    text: "Import"
                    textFormat: Text.PlainText
                    color: Theme.primaryText
                    font.pixelSize: Theme.fontTitle1
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    text: sheetModel.fileName
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: Theme.secondaryText
                    font.pixelSize: Theme.fontCallout
                }
            }
            // The segmented picker "Import into".
            Rectangle {
                objectName: "targetPicker"
                Accessible.name: "Import into"
                implicitWidth: segments.implicitWidth + 4
                implicitHeight: 28
                radius: 7
                color: Theme.controlFill
                border.width: 0.5
                border.color: Theme.hairline

                Row {
                    id: segments
                    anchors.centerIn: parent
                    spacing: 2
                    Repeater {
                        model: sheetModel.targetNames
                        delegate: T.Button {
                            id: segment
                            required property int index
                            required property string modelData
                            objectName: "target-" + modelData
                            text: modelData
                            checked: sheetModel.targetIndex === index
                            focusPolicy: Qt.StrongFocus
                            implicitWidth: label.implicitWidth + 24
                            implicitHeight: 24
                            onClicked: sheetModel.targetIndex = index
                            Keys.onLeftPressed: sheetModel.targetIndex = Math.max(0, sheetModel.targetIndex - 1)
                            Keys.onRightPressed: sheetModel.targetIndex = Math.min(2, sheetModel.targetIndex + 1)
                            background: Rectangle {
                                radius: 6
                                color: segment.checked ? Theme.panelSurface : "transparent"
                                border.width: segment.visualFocus ? 2 : (segment.checked ? 0.5 : 0)
                                border.color: segment.visualFocus ? Theme.appAccent : Theme.hairline
                            }
                            // Nothing to defer: the control has no default part here, so naming one costs nothing.
                            contentItem: Text { // qmllint disable deferred-property-id
                                id: label
                                text: segment.text
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: Theme.primaryText
                                font.pixelSize: Theme.fontCallout
                                font.weight: segment.checked ? Font.DemiBold : Font.Normal
                            }
                        }
                    }
                }
            }
        }

        // Body: the read error, or the counts and the rows.
        RowLayout {
            objectName: "errorLine"
            visible: sheetModel.error !== ""
            Layout.fillWidth: true
            spacing: 6
            Icon {
                icon: "error"
                size: 16
                color: Theme.systemRed
            }
            Text {
                objectName: "errorText"
                Layout.fillWidth: true
                text: sheetModel.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.systemRed
                font.pixelSize: Theme.fontBody
            }
        }
        Item {
            visible: sheetModel.error !== ""
            Layout.fillHeight: true
        }

        RowLayout {
            visible: sheetModel.error === ""
            Layout.fillWidth: true
            spacing: 8
            Pill {
                objectName: "readyPill"
                text: sheetModel.readyCount + " ready"
                icon: "available"
                color: Theme.systemGreen
            }
            Pill {
                text: sheetModel.duplicateCount + " duplicate"
                icon: "copy"
                color: Theme.systemOrange
            }
            Pill {
                text: sheetModel.invalidCount + " invalid"
                icon: "cancel"
                color: Theme.systemRed
            }
            Spinner {
                objectName: "loadingIndicator"
                visible: sheetModel.loading
                size: 12
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: "Duplicates and invalid rows are skipped."
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: Theme.fontCaption
            }
        }

        Rectangle {
            visible: sheetModel.error === ""
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 280
            radius: 8
            color: Theme.panelSurface
            border.width: 0.5
            border.color: Theme.hairline
            clip: true

            readonly property real validationWidth: 160
            readonly property real flexibleWidth: (width - 24 - validationWidth - 4 * 10 - 16) / 2

            Column {
                anchors.fill: parent
                anchors.margins: 0

                // Column titles.
                Item {
                    width: parent.width
                    height: 28
                    Row {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        Item { width: 24; height: 1 }
                        Text {
                            width: tableFrame.flexibleWidth
                            text: sheetModel.nameColumnTitle
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            font.pixelSize: Theme.fontCaption
                            font.weight: Font.DemiBold
                        }
                        Text {
                            width: tableFrame.flexibleWidth
                            text: "Details"
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            font.pixelSize: Theme.fontCaption
                            font.weight: Font.DemiBold
                        }
                        Text {
                            width: tableFrame.validationWidth
                            text: "Validation"
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            font.pixelSize: Theme.fontCaption
                            font.weight: Font.DemiBold
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 0.5
                        color: Theme.hairline
                    }
                }

                ListView {
                    id: rowsView
                    objectName: "rowsView"
                    width: parent.width
                    height: parent.height - 28
                    clip: true
                    model: sheetModel
                    boundsBehavior: Flickable.StopAtBounds
                    reuseItems: true
                    delegate: Item {
                        id: rowItem
                        required property int index
                        required property string value
                        required property string details
                        required property string status
                        required property string validation
                        readonly property color statusColor: status === "ready" ? Theme.systemGreen
                                                             : status === "duplicate" ? Theme.systemOrange
                                                                                      : Theme.systemRed
                        width: ListView.view.width
                        height: 26
                        Rectangle {
                            anchors.fill: parent
                            visible: rowItem.index % 2 === 1
                            color: Kit.withOpacity(Theme.primaryText, 0.03)
                        }
                        Row {
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            Item {
                                width: 24
                                height: 16
                                Icon {
                                    anchors.centerIn: parent
                                    icon: rowItem.status === "ready" ? "available"
                                          : rowItem.status === "duplicate" ? "copy" : "cancel"
                                    size: 16
                                    color: rowItem.statusColor
                                }
                            }
                            Text {
                                width: tableFrame.flexibleWidth
                                text: rowItem.value
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.primaryText
                                font.pixelSize: Theme.fontBody
                                font.weight: Font.Medium
                            }
                            Text {
                                width: tableFrame.flexibleWidth
                                text: rowItem.details
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Theme.secondaryText
                                font.pixelSize: Theme.fontBody
                            }
                            Text {
                                width: tableFrame.validationWidth
                                text: rowItem.validation
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: rowItem.status === "ready" ? Theme.systemGreen : rowItem.statusColor
                                font.pixelSize: Theme.fontBody
                            }
                        }
                    }
                }
            }
            id: tableFrame
        }

        // Footer.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            PillButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: sheetModel.cancel()
            }
            PillButton {
                objectName: "importButton"
                kind: PillButton.Primary
                text: sheetModel.importTitle
                enabled: sheetModel.canImport
                onClicked: sheetModel.importRows()
            }
        }
    }
}
