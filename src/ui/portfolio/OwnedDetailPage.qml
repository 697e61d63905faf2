import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// The page of one owned domain, pushed onto the portfolio's stack: identity with statuses,
// issues and actions, the renewal panel, notes, health, registration, certificate, nameservers,
// DNS records, tags and activity. A domain no longer in the portfolio shows "Not in portfolio".
Item {
    id: page

    required property string domain
    readonly property OwnedDetailModel detail: detailModel
    readonly property bool stacked: scroll.width < 760
    readonly property bool confirming: confirmation.visible
    readonly property bool checking: detailModel.checking

    OwnedDetailModel {
        id: detailModel
        store: AppState.context
        monitor: AppState.monitor
        domain: page.domain
    }
    // The renewal figure and the certificate's day count move on past midnight.
    Connections {
        target: Presentation
        function onTickChanged() { detailModel.followClock() }
    }

    EmptyState {
        objectName: "notInPortfolioState"
        anchors.fill: parent
        visible: !detailModel.found
        icon: "portfolio"
        title: qsTr("Not in portfolio")
        message: page.domain + qsTr(" isn't in your portfolio.")
        color: Theme.controlAccent
    }

    Flickable {
        id: scroll
        objectName: "ownedDetailScroll"
        anchors.fill: parent
        visible: detailModel.found
        clip: true
        contentWidth: width
        contentHeight: sections.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: sections
            width: Math.min(980, scroll.width) - 52
            x: Math.max(26, (scroll.width - 980) / 2 + 26)
            y: 20
            spacing: 16

            AdaptiveStack {
                objectName: "ownedHeader"
                Layout.fillWidth: true
                stacked: page.stacked
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14

                    FaviconTile {
                        Layout.alignment: Qt.AlignTop
                        domain: page.domain
                        fallback: Theme.palette[detailModel.tileColorIndex]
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
                                objectName: "scorePill"
                                visible: detailModel.hasSnapshot
                                text: detailModel.scorePillText
                                tone: Theme.tones[detailModel.healthTone]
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
                        Flow {
                            Layout.fillWidth: true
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
                        Text {
                            visible: detailModel.statusLabels.length === 0
                            text: detailModel.registrarText
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            font.pixelSize: Theme.fontBody
                        }
                        Repeater {
                            model: detailModel.issues
                            RowLayout {
                                required property string modelData
                                spacing: 5
                                Symbol {
                                    name: "exclamationmark.triangle.fill"
                                    size: 12
                                    color: Theme.toneOrange.text
                                }
                                Text {
                                    text: parent.modelData
                                    textFormat: Text.PlainText
                                    color: Theme.toneOrange.text
                                    font.pixelSize: Theme.fontCallout
                                    font.weight: Font.Medium
                                }
                            }
                        }
                        RowLayout {
                            Layout.topMargin: 6
                            spacing: 8
                            PillButton {
                                objectName: "checkNowButton"
                                text: qsTr("Check Now")
                                iconKey: page.checking ? "" : "refresh"
                                onClicked: if (detailModel.item) AppState.operations.checkOwned(detailModel.item)
                            }
                            Spinner {
                                visible: page.checking
                            }
                            T.AbstractButton {
                                id: menuButton
                                objectName: "ownedMenuButton"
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
                                    FocusRing { control: menuButton }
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
                                        objectName: "removeOwnedItem"
                                        text: qsTr("Remove from Portfolio")
                                        icon.source: Kit.symbolSource("trash", Theme.systemRed)
                                        destructive: true
                                        onTriggered: confirmation.open()
                                    }
                                }
                            }
                        }
                    }
                }

                Panel {
                    objectName: "renewalPanel"
                    Layout.preferredWidth: 230
                    Layout.maximumWidth: 230
                    Layout.fillWidth: false
                    padding: 16

                    ColumnLayout {
                        width: parent.width
                        spacing: 6
                        Text {
                            objectName: "renewalFigure"
                            Layout.alignment: Qt.AlignRight
                            text: detailModel.renewalFigure
                            textFormat: Text.PlainText
                            color: !detailModel.hasRenewalDate ? Theme.tertiaryText
                                 : detailModel.renewalUrgent ? Theme.toneOrange.text : Theme.primaryText
                            font.pixelSize: Theme.fontTitle1
                            font.weight: Font.DemiBold
                        }
                        Text {
                            Layout.alignment: Qt.AlignRight
                            text: detailModel.renewalCaption
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            font.pixelSize: Theme.fontCallout
                        }
                        RenewalBar {
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            fraction: detailModel.renewalFraction
                            urgent: detailModel.renewalUrgent
                        }
                    }
                }
            }

            InsetTextField {
                objectName: "ownedNotes"
                Layout.fillWidth: true
                title: qsTr("Notes")
                showsTitle: false
                multiline: true
                prompt: qsTr("What it's for, where it's hosted, login hints…")
                text: detailModel.item ? detailModel.item.notes : ""
                onTextChanged: if (detailModel.item && detailModel.item.notes !== text) detailModel.item.notes = text
            }

            DetailSection {
                id: healthSection
                title: qsTr("Domain health")
                Layout.fillWidth: true

                GridLayout {
                    Layout.fillWidth: true
                    // Columns at least 150 wide with 10 between, from the section's inner width
                    // (the grid's own width follows its columns).
                    columns: Math.max(1, Math.floor((healthSection.width - 2 * healthSection.padding + 10) / 160))
                    columnSpacing: 10
                    rowSpacing: 10
                    Repeater {
                        model: detailModel.tiles
                        HealthTileView {
                            required property var modelData
                            Layout.fillWidth: true
                            tile: modelData
                        }
                    }
                }
                Text {
                    visible: detailModel.hasSnapshot
                    text: Presentation.tick, detailModel.checkedAt
                    textFormat: Text.PlainText
                    color: Theme.tertiaryText
                    font.pixelSize: Theme.fontSubheadline
                }
            }

            AdaptiveStack {
                Layout.fillWidth: true
                stacked: page.stacked
                spacing: 16

                // Side by side, the two columns share the width equally.
                RegistrationEditor {
                    objectName: "registrationEditor"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    detail: detailModel
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 16
                    DetailSection {
                        title: qsTr("SSL certificate")
                        Layout.fillWidth: true
                        Text {
                            visible: !detailModel.hasCertificate
                            text: detailModel.certificateMessage
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            font.pixelSize: Theme.fontBody
                        }
                        RowLayout {
                            visible: detailModel.hasCertificate
                            Layout.fillWidth: true
                            Text {
                                text: qsTr("Status")
                                color: Theme.secondaryText
                                font.pixelSize: Theme.fontBody
                            }
                            Item { Layout.fillWidth: true }
                            DotPill {
                                text: detailModel.certificateStatus
                                tone: detailModel.certificateTone !== "" ? Theme.tones[detailModel.certificateTone] : Theme.toneNeutral
                            }
                        }
                        DetailRow { visible: detailModel.hasCertificate; Layout.fillWidth: true; label: qsTr("Expires"); value: detailModel.certificateExpires }
                        DetailRow { visible: detailModel.hasCertificate; Layout.fillWidth: true; label: qsTr("Issuer"); value: detailModel.certificateIssuer }
                        DetailRow { visible: detailModel.hasCertificate; Layout.fillWidth: true; label: qsTr("Subject"); value: detailModel.certificateSubject }
                    }
                    DetailSection {
                        title: qsTr("Nameservers")
                        Layout.fillWidth: true
                        Repeater {
                            model: detailModel.nameservers
                            TextEdit {
                                required property string modelData
                                text: modelData
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                color: Theme.primaryText
                                selectionColor: Theme.appAccent
                                font.family: "monospace"
                                font.pointSize: Kit.pointSizeForPixels(12.5)
                            }
                        }
                        Text {
                            visible: detailModel.nameservers.length === 0
                            text: qsTr("None found")
                            color: Theme.secondaryText
                            font.pixelSize: Theme.fontBody
                        }
                        Rectangle {
                            visible: detailModel.hasSnapshot
                            Layout.fillWidth: true
                            Layout.topMargin: 2
                            Layout.bottomMargin: 2
                            height: 1
                            color: Theme.hairline
                        }
                        DetailRow { visible: detailModel.hasSnapshot; Layout.fillWidth: true; label: qsTr("Website"); value: detailModel.websiteText }
                        DetailRow { visible: detailModel.finalURL !== ""; Layout.fillWidth: true; label: qsTr("Final URL"); value: detailModel.finalURL }
                    }
                }
            }

            DnsRecordsSection {
                objectName: "dnsRecordsSection"
                Layout.fillWidth: true
                records: detailModel.records
            }

            AdaptiveStack {
                Layout.fillWidth: true
                stacked: page.stacked
                spacing: 16
                DetailSection {
                    title: qsTr("Tags")
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    TagEditor {
                        Layout.fillWidth: true
                        tags: detailModel.item ? detailModel.item.tags : []
                        onEdited: (tags) => { if (detailModel.item) detailModel.item.tags = tags }
                    }
                }
                DetailSection {
                    title: qsTr("Activity")
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    Text {
                        visible: detailModel.events.length === 0
                        text: qsTr("Changes and alerts will appear here.")
                        color: Theme.secondaryText
                        font.pixelSize: Theme.fontBody
                    }
                    Repeater {
                        model: detailModel.events
                        RowLayout {
                            id: eventRow
                            required property var modelData
                            spacing: 10
                            Rectangle {
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 5
                                width: 7
                                height: 7
                                radius: 3.5
                                color: Presentation.eventKindColor(eventRow.modelData.kindRaw, Theme.dark)
                            }
                            ColumnLayout {
                                spacing: 2
                                Text {
                                    text: eventRow.modelData.title
                                    textFormat: Text.PlainText
                                    color: Theme.primaryText
                                    font.pixelSize: Theme.fontBody
                                    font.weight: Font.Medium
                                }
                                Text {
                                    text: Presentation.dayAndTimeText(eventRow.modelData.date)
                                    textFormat: Text.PlainText
                                    color: Theme.tertiaryText
                                    font.pixelSize: Theme.fontSubheadline
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    DialogFrame {
        id: confirmation
        objectName: "removeOwnedConfirmation"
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
                text: detailModel.removeTitle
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
                    objectName: "cancelRemoveOwnedButton"
                    text: qsTr("Cancel")
                    onClicked: confirmation.close()
                }
                DestructiveButton {
                    objectName: "confirmRemoveOwnedButton"
                    text: qsTr("Remove")
                    onClicked: {
                        confirmation.close()
                        if (detailModel.item)
                            AppState.operations.removeFromPortfolio(detailModel.item)
                    }
                }
            }
        }
    }
}
