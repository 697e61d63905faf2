pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The capture screen (section "capture"), hosted by the main window's root view.
//
// Host contract: the root view makes a new CaptureScreen each time the section changes to
// capture (so its view state starts afresh) and keeps it while the section stays; it fills the
// detail column under the window's toolbar strip (anchors.fill), and it receives nothing else:
// the shared state comes from the Quillomere.App singletons. The activity bell is the root
// view's, not the screen's. Focus the input when AppState.navigation.focusCaptureToken changes.
//
// The typed text, the rows, the suggestions and the recent searches belong to the capture
// model and survive leaving the section; only the measured width and the focus are the screen's.
Item {
    id: root

    readonly property CaptureModel capture: AppState.capture
    readonly property bool hasResults: capture.results.count > 0
    // The last measured width; a screen that has not measured itself yet lays out as if wide.
    readonly property real viewWidth: width > 0 ? width : 1000
    readonly property bool stacked: screenModel.stacked(viewWidth)
    readonly property alias field: field
    readonly property alias screenModel: screenModel
    readonly property DomainIndex domainIndex: Kit.domainIndex(AppState.context)

    // Not while a sheet or menu is up: it keeps the keyboard (Escape, Return) until it closes.
    // A popup that takes no keyboard, as the tool tip under the pointer, is no reason to wait.
    function focusField() {
        const overlay = Overlay.overlay
        if (overlay) {
            for (let i = 0; i < overlay.children.length; ++i) {
                if (overlay.children[i].visible && overlay.children[i].focus)
                    return
            }
        }
        field.forceActiveFocus()
    }

    Component.onCompleted: focusField()
    Connections {
        target: AppState.navigation
        function onFocusCaptureTokenChanged() { root.focusField() }
    }

    CaptureScreenModel {
        id: screenModel
        capture: AppState.capture
        operations: AppState.operations
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.y + column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(1100, flick.width - 56)
            x: (flick.width - width) / 2
            y: root.hasResults ? 20 : 56
            spacing: 24
            Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

            ColumnLayout {
                id: captureBlock
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                Layout.maximumWidth: 720
                spacing: root.hasResults ? 12 : 18

                ColumnLayout {
                    id: hero
                    objectName: "captureHero"
                    // Enters and leaves fading, moving in from above and back up; it keeps its
                    // place until it has faded out.
                    readonly property bool shown: !root.hasResults
                    visible: opacity > 0
                    opacity: shown ? 1 : 0
                    transform: Translate { y: hero.shown ? 0 : -16; Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } } }
                    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 10
                    AppIconMark {
                        size: 52
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 52
                        Layout.preferredHeight: 52
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: qsTr("Capture your next startup name")
                        font.pixelSize: Theme.fontHero
                        font.weight: Font.DemiBold
                        color: Theme.primaryText
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.maximumWidth: 520
                        Layout.preferredWidth: Math.min(520, implicitWidth)
                        text: qsTr("Type a name, brand or phrase. Every extension is checked at once. Save the keepers as ideas and watch the ones that are taken.")
                        font.pixelSize: Theme.fontBodyLarge
                        color: Theme.secondaryText
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                }

                // The search field.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: fieldRow.implicitHeight + 28
                    BoxShadow {
                        anchors.fill: parent
                        radius: 14
                        blur: 12
                        offsetY: 4
                        color: Qt.rgba(0.12, 0.12, 0.3, 0.06)
                    }
                    InsetFieldBackground {
                        anchors.fill: parent
                        focused: field.activeFocus
                        cornerRadius: 14
                    }
                    RowLayout {
                        id: fieldRow
                        anchors.fill: parent
                        anchors.leftMargin: 18
                        anchors.rightMargin: 18
                        anchors.topMargin: 14
                        anchors.bottomMargin: 14
                        spacing: 12
                        Symbol {
                            name: "magnifyingglass"
                            size: 17
                            color: field.activeFocus ? Theme.appAccent : Theme.secondaryText
                        }
                        TextField {
                            id: field
                            objectName: "captureField"
                            Layout.fillWidth: true
                            background: null
                            padding: 0
                            text: root.capture.query
                            onTextEdited: root.capture.query = text
                            placeholderText: qsTr("lumen, \u201Cbright path\u201D, acme.studio\u2026")
                            placeholderTextColor: Theme.tertiaryText
                            color: Theme.primaryText
                            selectionColor: Kit.withOpacity(Theme.appAccent, 0.35)
                            font.pixelSize: Theme.fontPageTitle
                            inputMethodHints: Qt.ImhNoPredictiveText
                            Keys.onReturnPressed: root.capture.submit()
                            Keys.onEnterPressed: root.capture.submit()
                        }
                        Spinner {
                            visible: root.capture.isChecking
                            size: 14
                        }
                        AbstractButton {
                            objectName: "captureClear"
                            visible: root.capture.query.length > 0
                            implicitWidth: 18
                            implicitHeight: 18
                            focusPolicy: Qt.TabFocus
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("Clear")
                            contentItem: Symbol {
                                name: "xmark.circle.fill"
                                size: 15
                                color: Theme.tertiaryText
                            }
                            onClicked: {
                                root.capture.clear()
                                root.focusField()
                            }
                            FocusRing { radius: 9 }
                        }
                    }
                }

                // The extension line: the stored list as written, not the typed extension.
                FlowLayout {
                    id: extensionLine
                    objectName: "extensionLine"
                    Layout.fillWidth: true
                    spacing: 6
                    Text {
                        // Centred on the chips' line.
                        topPadding: Math.max(0, (22 - contentHeight) / 2)
                        bottomPadding: topPadding
                        text: qsTr("Checking")
                        font.pixelSize: Theme.fontCallout
                        color: Theme.secondaryText
                    }
                    Repeater {
                        model: screenModel.extensionChips
                        Rectangle {
                            objectName: "extensionChip-" + index
                            required property string modelData
                            required property int index
                            implicitWidth: chipText.implicitWidth + 16
                            implicitHeight: 22
                            width: implicitWidth
                            height: implicitHeight
                            radius: 11
                            color: Kit.withOpacity(Theme.primaryText, 0.05)
                            Text {
                                id: chipText
                                anchors.centerIn: parent
                                text: "." + parent.modelData
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.fontCallout
                                font.weight: Font.Medium
                                font.family: "monospace"
                                color: Theme.primaryText
                            }
                        }
                    }
                    AbstractButton {
                        objectName: "editExtensions"
                        implicitWidth: editText.implicitWidth
                        implicitHeight: 22
                        focusPolicy: Qt.TabFocus
                        // Nothing to defer: the control has no default part here, so naming one costs nothing.
                        contentItem: Text { // qmllint disable deferred-property-id
                            id: editText
                            text: qsTr("Edit")
                            font.pixelSize: Theme.fontCallout
                            font.weight: Font.Medium
                            color: Theme.appAccent
                            verticalAlignment: Text.AlignVCenter
                        }
                        onClicked: AppState.navigation.openWindow("settings")
                        FocusRing { radius: 4 }
                    }
                }
            }

            // The results area: the rows beside the suggestions, or above them when narrow.
            AdaptiveStack {
                objectName: "resultsArea"
                visible: root.hasResults
                Layout.fillWidth: true
                stacked: root.stacked
                spacing: 16

                Panel {
                    objectName: "resultsPanel"
                    padding: 14
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent.width
                        spacing: 12
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.leftMargin: 4
                            Layout.rightMargin: 4
                            spacing: 10
                            Text {
                                objectName: "resultsLabel"
                                text: Kit.displayDomain(root.capture.label)
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.fontPageTitle
                                font.weight: Font.DemiBold
                                color: Theme.primaryText
                                elide: Text.ElideRight
                                // Layouts may hand out a fraction less than the text's own width,
                                // which would elide a name that fits ("büch…").
                                Layout.maximumWidth: Math.ceil(implicitWidth)
                                Layout.fillWidth: true
                            }
                            DotPill {
                                objectName: "resultsPill"
                                text: screenModel.pillText
                                tone: Theme.tones[screenModel.pillTone]
                                loading: root.capture.isChecking
                            }
                            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                            PillButton {
                                objectName: "saveResults"
                                kind: PillButton.Primary
                                text: qsTr("Save Idea")
                                onClicked: screenModel.saveResults()
                            }
                        }
                        // No network: said once here, so each row keeps only its reason.
                        OfflineNote {
                            id: offlineNote
                            objectName: "offlineNote"
                            text: root.capture.results.offlineNotice
                            Layout.fillWidth: true
                            Layout.leftMargin: 4
                            Layout.rightMargin: 4
                            room: width
                        }
                        // The rows, 8 apart.
                        ColumnLayout {
                            objectName: "resultRows"
                            Layout.fillWidth: true
                            spacing: 8
                            Repeater {
                                model: root.capture.results
                                DomainResultRow {
                                    required property int index
                                    required property var lookup
                                    required domain
                                    required availability
                                    required message
                                    required expiresAt
                                    objectName: "resultRow-" + index
                                    Layout.fillWidth: true
                                    domainIndex: root.domainIndex
                                    offlineSaidAbove: offlineNote.visible
                                    onSaveIdeaRequested: d => AppState.operations.saveIdea(d, "", [], [], [lookup])
                                    onWatchRequested: d => AppState.operations.watch(d)
                                    onAddToPortfolioRequested: d => AppState.operations.addToPortfolio(d, lookup)
                                    onCopyRequested: d => AppState.operations.copy(d)
                                    onOpenInBrowserRequested: d => AppState.operations.openInBrowser(d)
                                }
                            }
                        }
                    }
                }

                SuggestionsPanel {
                    objectName: "suggestionsPanel"
                    screenModel: screenModel
                    Layout.fillWidth: root.stacked
                    Layout.preferredWidth: 280
                    Layout.maximumWidth: root.stacked ? Infinity : 280
                }
            }

            // The start area: recent searches and tips.
            ColumnLayout {
                visible: !root.hasResults
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                Layout.maximumWidth: 720
                spacing: 20

                RecentSearches {
                    objectName: "recentSearches"
                    visible: root.capture.recent.length > 0
                    Layout.fillWidth: true
                    capture: root.capture
                    screenModel: screenModel
                }
                TipsPanel {
                    objectName: "tipsPanel"
                    Layout.fillWidth: true
                }
            }
        }
    }
}
