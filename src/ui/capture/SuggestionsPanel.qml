pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// "Similar & available": the available alternatives of the current check, as they arrive.
Panel {
    id: root

    required property CaptureScreenModel screenModel
    readonly property CaptureModel capture: AppState.capture

    padding: 14

    ColumnLayout {
        width: parent.width
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: "\u2726"
                font.pixelSize: Theme.fontBody
                color: Theme.appAccent
            }
            Text {
                text: qsTr("Similar & available")
                font.pixelSize: Theme.fontHeadline
                font.weight: Font.DemiBold
                color: Theme.primaryText
            }
            Item { Layout.fillWidth: true }
            Spinner {
                objectName: "suggestionsSpinner"
                visible: root.capture.isCheckingSuggestions
                size: 10
            }
        }

        ColumnLayout {
            visible: root.capture.suggestions.count > 0
            Layout.fillWidth: true
            spacing: 2
            Repeater {
                model: root.capture.suggestions
                SuggestionRow {
                    required property int index
                    required property string domain
                    objectName: "suggestionRow-" + index
                    Layout.fillWidth: true
                    domainName: domain
                    captureLabel: root.screenModel.captureMenuLabel(domain)
                    onSaveRequested: root.screenModel.saveSuggestion(index)
                    onCaptureRequested: root.capture.submit(Kit.domainLabel(domain))
                    onCopyRequested: AppState.operations.copy(domain)
                }
            }
        }

        Text {
            objectName: "suggestionsWaiting"
            visible: root.capture.suggestions.count === 0
            Layout.fillWidth: true
            text: root.screenModel.waitingText
            font.pointSize: Kit.pointSizeForPixels(12.5)
            color: Theme.secondaryText
            wrapMode: Text.WordWrap
        }
    }
}
