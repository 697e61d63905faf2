pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// The page of one watched domain, pushed onto the watchlist's stack: summary, status panel,
// lifecycle track, registration, DNS, timeline and check history, with its actions. A domain that
// is not (or no longer) watched shows "Not watched".
Item {
    id: page

    required property string domain
    readonly property WatchDetailModel detail: detailModel
    readonly property bool stacked: detailModel.isStacked(scroll.width)
    readonly property bool confirming: confirmation.visible
    readonly property bool menuOpen: actionsMenu.visible
    readonly property stagePresentation look: Presentation.stage(detailModel.stage, Theme.dark)

    function toneNamed(name) {
        switch (name) {
        case "green": return Theme.toneGreen
        case "orange": return Theme.toneOrange
        default: return Theme.toneNeutral
        }
    }

    WatchDetailModel {
        id: detailModel
        store: AppState.context
        monitor: AppState.monitor
        domain: page.domain
    }
    // The day settings are read as the page is shown, not observed.
    onVisibleChanged: if (visible) detailModel.refresh()

    EmptyState {
        objectName: "notWatchedState"
        anchors.fill: parent
        visible: !detailModel.found
        icon: "watch"
        title: qsTr("Not watched")
        message: detailModel.notWatchedMessage
        color: Theme.controlAccent
    }

    Flickable {
        id: scroll
        objectName: "watchDetailScroll"
        anchors.fill: parent
        visible: detailModel.found
        clip: true
        contentWidth: width
        contentHeight: sections.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AlwaysOn
        }

        ColumnLayout {
            id: sections
            objectName: "watchDetailSections"
            width: Math.min(980, scroll.width) - 52
            x: Math.max(26, (scroll.width - 980) / 2 + 26)
            y: 20
            spacing: 16

            AdaptiveStack {
                objectName: "detailHeader"
                Layout.fillWidth: true
                stacked: page.stacked
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14

                    IconTile {
                        Layout.alignment: Qt.AlignTop
                        icon: page.look.tileIcon
                        color: page.look.tileColor
                        size: 44
                    }
                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: true
                        spacing: 6

                        RowLayout {
                            spacing: 10
                            Layout.fillWidth: true

                            TextEdit {
                                objectName: "detailTitle"
                                text: Kit.displayDomain(page.domain)
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                activeFocusOnPress: false
                                color: Theme.primaryText
                                selectionColor: Theme.appAccent
                                font.pixelSize: Theme.fontTitle1
                                font.weight: Font.DemiBold
                            }
                            DotPill {
                                objectName: "detailStagePill"
                                text: page.look.label
                                tone: page.look.tone
                            }
                            Item { Layout.fillWidth: true }
                        }
                        // A name in another script is shown in it; the A-label it is registered
                        // and looked up as stays readable below.
                        TextEdit {
                            objectName: "asciiDomain"
                            visible: Kit.displayDomain(page.domain) !== page.domain
                            text: page.domain
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            activeFocusOnPress: false
                            color: Theme.secondaryText
                            selectionColor: Theme.appAccent
                            font.pixelSize: Theme.fontCallout
                        }
                        Text {
                            objectName: "stageExplanation"
                            Layout.fillWidth: true
                            Layout.maximumWidth: 480
                            text: detailModel.explanation
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            color: Theme.secondaryText
                            font.pixelSize: Theme.fontBody
                        }
                        RowLayout {
                            Layout.topMargin: 6
                            spacing: 8

                            PillButton {
                                id: checkButton
                                objectName: "checkNowButton"
                                text: qsTr("Check Now")
                                // The label stands after the spinner or the arrow.
                                leftPadding: 34
                                onClicked: AppState.operations.checkWatched(detailModel.item)

                                Spinner {
                                    objectName: "checkNowSpinner"
                                    visible: detailModel.inFlight
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: 14
                                    size: 12
                                }
                                Symbol {
                                    visible: !detailModel.inFlight
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: 14
                                    name: "arrow.clockwise"
                                    size: 13
                                    color: Theme.primaryText
                                }
                            }
                            PillButton {
                                objectName: "saveIdeaButton"
                                visible: detailModel.released
                                text: qsTr("Save Idea")
                                onClicked: AppState.operations.saveIdea(page.domain)
                            }
                            PillButton {
                                objectName: "registeredButton"
                                visible: detailModel.released
                                kind: PillButton.Primary
                                text: qsTr("I Registered It")
                                onClicked: AppState.operations.addToPortfolio(page.domain)
                            }
                            T.AbstractButton {
                                id: menuButton
                                objectName: "detailMenuButton"
                                implicitWidth: 32
                                implicitHeight: 32
                                focusPolicy: Qt.StrongFocus
                                hoverEnabled: true
                                Accessible.name: qsTr("More")
                                Keys.onReturnPressed: clicked()
                                Keys.onSpacePressed: clicked()
                                onClicked: actionsMenu.popup(menuButton, 0, menuButton.height + 4)

                                background: Rectangle {
                                    radius: 16
                                    color: menuButton.hovered ? Kit.withOpacity(Theme.primaryText, 0.08) : Theme.controlFill
                                    border.width: 0.5
                                    border.color: Theme.hairline

                                    FocusRing {
                                        control: menuButton
                                        radius: 18
                                    }
                                }
                                contentItem: Item {
                                    Symbol {
                                        anchors.centerIn: parent
                                        name: "ellipsis"
                                        size: 14
                                        color: Theme.primaryText
                                    }
                                }

                                Menu {
                                    id: actionsMenu
                                    objectName: "detailActionsMenu"

                                    MenuItem {
                                        text: qsTr("Copy Domain")
                                        icon.source: Kit.symbolSource("doc.on.doc", Theme.primaryText)
                                        onTriggered: AppState.operations.copy(page.domain)
                                    }
                                    MenuItem {
                                        text: qsTr("Open in Browser")
                                        icon.source: Kit.symbolSource("safari", Theme.primaryText)
                                        onTriggered: AppState.operations.openInBrowser(page.domain)
                                    }
                                    MenuSeparator {}
                                    MenuItem {
                                        objectName: "detailStopWatchingItem"
                                        text: qsTr("Stop Watching")
                                        icon.source: Kit.symbolSource("eye.slash", Theme.systemRed)
                                        destructive: true
                                        onTriggered: confirmation.open()
                                    }
                                }
                            }
                        }
                    }
                }

                Panel {
                    objectName: "statusPanel"
                    Layout.preferredWidth: 230
                    Layout.maximumWidth: 230
                    Layout.fillWidth: false
                    padding: 16

                    ColumnLayout {
                        width: parent.width
                        spacing: 3

                        Text {
                            objectName: "statusHeadline"
                            Layout.alignment: Qt.AlignRight
                            text: detailModel.statusHeadline
                            textFormat: Text.PlainText
                            color: Theme.textColorNamed(detailModel.statusHeadlineColor, Theme.dark)
                            font.pixelSize: Theme.fontTitle1
                            font.weight: Font.DemiBold
                        }
                        Text {
                            Layout.alignment: Qt.AlignRight
                            Layout.maximumWidth: parent.width
                            text: detailModel.statusCaption
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            horizontalAlignment: Text.AlignRight
                            color: Theme.secondaryText
                            font.pixelSize: Theme.fontCallout
                        }
                        Text {
                            Layout.alignment: Qt.AlignRight
                            visible: detailModel.statusNote !== ""
                            text: detailModel.statusNote
                            textFormat: Text.PlainText
                            color: Theme.tertiaryText
                            font.pixelSize: Theme.fontSubheadline
                        }
                    }
                }
            }

            LifecycleTrackView {
                Layout.fillWidth: true
                milestones: detailModel.milestoneItems
                current: detailModel.currentMilestone
                stageColor: page.look.tone.text
                footer: detailModel.trackFooter
            }

            AdaptiveStack {
                Layout.fillWidth: true
                stacked: page.stacked
                spacing: 16

                DetailSection {
                    objectName: "registrationSection"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: qsTr("Registration")

                    DetailRow { label: qsTr("Registrar"); value: detailModel.registrar }
                    DetailRow { label: qsTr("Registered"); value: detailModel.registered }
                    DetailRow { label: qsTr("Expires"); value: detailModel.expires }
                    DetailRow { label: qsTr("Last changed"); value: detailModel.lastChanged }
                    FlowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        visible: detailModel.statusLabels.length > 0
                        spacing: 5

                        Repeater {
                            model: detailModel.statusLabels
                            DotPill {
                                required property string modelData
                                text: modelData
                                tone: Theme.toneNeutral
                            }
                        }
                    }
                }

                DetailSection {
                    objectName: "dnsSection"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: qsTr("DNS")

                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            text: qsTr("Status")
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            font.pixelSize: Theme.fontBody
                        }
                        Item { Layout.fillWidth: true }
                        DotPill {
                            objectName: "dnsStatusPill"
                            text: detailModel.dnsStatus
                            tone: page.toneNamed(detailModel.dnsStatusTone)
                        }
                    }
                    DetailRow { label: qsTr("Addresses"); value: detailModel.addresses }
                    DetailRow { label: qsTr("Nameservers"); value: detailModel.nameservers }
                    DetailRow { label: qsTr("Last checked"); value: detailModel.lastChecked }
                }
            }

            AdaptiveStack {
                Layout.fillWidth: true
                stacked: page.stacked
                spacing: 16

                DetailSection {
                    objectName: "timelineSection"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: qsTr("Timeline")

                    Text {
                        visible: detailModel.timelineItems.length === 0
                        text: qsTr("Status changes will appear here.")
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: Theme.fontBody
                    }
                    Column {
                        Layout.fillWidth: true
                        visible: detailModel.timelineItems.length > 0

                        Repeater {
                            model: detailModel.timelineItems
                            Item {
                                id: eventRow
                                required property int index
                                required property var modelData
                                readonly property bool last: index === detailModel.timelineItems.length - 1
                                width: parent.width
                                height: texts.implicitHeight + 12

                                Rectangle {
                                    visible: !eventRow.last
                                    x: 3.5
                                    y: 5
                                    width: 1
                                    height: parent.height - 5
                                    color: Kit.withOpacity(Theme.primaryText, 0.08)
                                }
                                StatusDot {
                                    y: 5
                                    size: 8
                                    color: Presentation.eventKindColor(eventRow.modelData.kind, Theme.dark)
                                }
                                ColumnLayout {
                                    id: texts
                                    x: 18
                                    width: parent.width - 18
                                    spacing: 2

                                    Text {
                                        Layout.fillWidth: true
                                        text: eventRow.modelData.title
                                        textFormat: Text.PlainText
                                        wrapMode: Text.WordWrap
                                        color: Theme.primaryText
                                        font.pixelSize: Theme.fontBody
                                        font.weight: Font.Medium
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        visible: eventRow.modelData.detail !== ""
                                        text: eventRow.modelData.detail
                                        textFormat: Text.PlainText
                                        wrapMode: Text.WordWrap
                                        color: Theme.secondaryText
                                        font.pixelSize: Theme.fontCallout
                                    }
                                    Text {
                                        text: eventRow.modelData.dateText
                                        textFormat: Text.PlainText
                                        color: Theme.tertiaryText
                                        font.pixelSize: Theme.fontSubheadline
                                    }
                                }
                            }
                        }
                    }
                }

                DetailSection {
                    objectName: "historySection"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    title: qsTr("Check history")

                    Text {
                        visible: detailModel.historyItems.length === 0
                        text: qsTr("No checks yet.")
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: Theme.fontBody
                    }
                    Repeater {
                        model: detailModel.historyItems
                        RowLayout {
                            id: historyRow
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 8

                            StatusDot {
                                size: 6
                                color: Presentation.stage(historyRow.modelData.stage, Theme.dark).tone.text
                            }
                            Text {
                                Layout.minimumWidth: implicitWidth
                                text: historyRow.modelData.dateText
                                textFormat: Text.PlainText
                                color: Theme.primaryText
                                font.pixelSize: Theme.fontCallout
                            }
                            Item { Layout.fillWidth: true }
                            // All the room the date leaves, cut only where there is no more.
                            Text {
                                objectName: "historyOutcome"
                                Layout.fillWidth: true
                                // Whole points: a layout may hand out a fraction less than a
                                // fractional width, which would cut a note that fits.
                                Layout.maximumWidth: Math.ceil(implicitWidth)
                                horizontalAlignment: Text.AlignRight
                                text: historyRow.modelData.outcome
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Theme.secondaryText
                                font.pixelSize: Theme.fontCallout
                            }
                        }
                    }
                }
            }
        }
    }

    // "Stop watching acme.com?": the destructive button removes the domain and its watch events
    // and closes the page; Cancel or Escape keeps it.
    DialogFrame {
        id: confirmation
        objectName: "stopWatchingConfirmation"

        onOpened: cancelButton.forceActiveFocus()

        // Nothing to defer: the control has no default part here, so naming one costs nothing.
        contentItem: ColumnLayout { // qmllint disable deferred-property-id
            implicitWidth: 320
            spacing: 16

            Text {
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                text: detailModel.confirmationTitle
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.primaryText
                font.pixelSize: Theme.fontHeadline
                font.weight: Font.DemiBold
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.rightMargin: 20
                Layout.bottomMargin: 20
                spacing: 8

                PillButton {
                    id: cancelButton
                    objectName: "cancelStopWatchingButton"
                    text: qsTr("Cancel")
                    onClicked: confirmation.close()
                }
                DestructiveButton {
                    objectName: "confirmStopWatchingButton"
                    text: qsTr("Stop Watching")
                    onClicked: {
                        confirmation.close()
                        if (detailModel.item)
                            AppState.operations.unwatch(detailModel.item)
                    }
                }
            }
        }
    }
}
