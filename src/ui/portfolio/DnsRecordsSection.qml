pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The "DNS records" section: a table of type, name and value in fixed-width type. The type and
// name columns are as wide as their widest cell (a very long name gives way and is cut), so
// every row lines up under the header; a value wraps to at most two lines and can be selected
// and copied whole.
DetailSection {
    id: section

    // OwnedRecordRow values, in the order they are shown.
    required property var records

    readonly property real columnSpacing: 18
    readonly property real typeWidth: Math.ceil(Math.max(headerMetrics.advanceWidth(qsTr("Type")),
                                                         ...records.map(row => typeMetrics.advanceWidth(row.type) + 14)))
    // A name may take up to a third of the row; the value needs the room more.
    readonly property real nameWidth: Math.ceil(Math.min(Math.max(headerMetrics.advanceWidth(qsTr("Name")),
                                                                  ...records.map(row => monoMetrics.advanceWidth(row.name))),
                                                         Math.max(80, (width - 2 * padding) / 3)))

    title: qsTr("DNS records")

    FontMetrics {
        id: monoMetrics
        font.family: "monospace"
        font.pointSize: Kit.pointSizeForPixels(12.5)
    }
    FontMetrics {
        id: typeMetrics
        font.family: "monospace"
        font.pixelSize: Theme.fontSubheadline
        font.weight: Font.DemiBold
    }
    FontMetrics {
        id: headerMetrics
        font.pixelSize: Theme.fontSubheadline
        font.weight: Font.DemiBold
    }

    component HeaderText: Text {
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: Theme.fontSubheadline
        font.weight: Font.DemiBold
    }

    Text {
        visible: section.records.length === 0
        text: qsTr("No records loaded yet.")
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: Theme.fontBody
    }

    ColumnLayout {
        objectName: "dnsRecordTable"
        visible: section.records.length > 0
        Layout.fillWidth: true
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: section.columnSpacing
            HeaderText { Layout.preferredWidth: section.typeWidth; text: qsTr("Type") }
            HeaderText { Layout.preferredWidth: section.nameWidth; text: qsTr("Name") }
            HeaderText { Layout.fillWidth: true; text: qsTr("Value") }
        }

        Repeater {
            model: section.records

            RowLayout {
                id: recordRow
                required property var modelData
                Layout.fillWidth: true
                spacing: section.columnSpacing

                Item {
                    Layout.preferredWidth: section.typeWidth
                    Layout.preferredHeight: Math.max(20, monoMetrics.height)
                    Layout.alignment: Qt.AlignTop
                    Rectangle {
                        width: typeText.implicitWidth + 14
                        height: 20
                        radius: 10
                        color: Theme.toneAccent.fill
                        Text {
                            id: typeText
                            anchors.centerIn: parent
                            text: recordRow.modelData.type
                            textFormat: Text.PlainText
                            color: Theme.toneAccent.text
                            font: typeMetrics.font
                        }
                    }
                }
                Text {
                    Layout.preferredWidth: section.nameWidth
                    Layout.maximumWidth: section.nameWidth
                    Layout.alignment: Qt.AlignTop
                    topPadding: (20 - monoMetrics.height) / 2
                    text: recordRow.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.primaryText
                    font: monoMetrics.font
                }
                TextEdit {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    // Two lines at most, measured on the laid-out text; the rest stays
                    // selectable beyond the cut.
                    Layout.maximumHeight: topPadding + (lineCount > 2 ? 2 * contentHeight / lineCount : contentHeight)
                    clip: true
                    topPadding: (20 - monoMetrics.height) / 2
                    text: recordRow.modelData.value
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnPress: false
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    color: Theme.primaryText
                    selectionColor: Theme.appAccent
                    selectedTextColor: "white"
                    font: monoMetrics.font
                }
            }
        }
    }
}
