pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// One idea's panel: the domain (renamed on Return), notes, the results of the other extensions,
// the extensions to check, collections and tags. Every edit goes straight into the idea; the
// rules live in IdeaDetailModel. Escape closes the panel.
Item {
    id: root

    property var idea: null
    readonly property alias detail: detail
    readonly property alias domainField: domainField

    IdeaDetailModel {
        id: detail
        store: AppState.context
        navigation: AppState.navigation
        monitor: AppState.monitor
        idea: root.idea
    }

    // Escape anywhere in the panel closes it (the screen does the same for the list).
    Keys.onEscapePressed: detail.close()

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 36
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 18
            y: 18
            width: scroller.width - 36
            spacing: 18

            // Header: tile, domain field and caption, the actions menu and the close button.
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                LetterTile {
                    Layout.alignment: Qt.AlignTop
                    text: detail.label
                    color: Theme.projectColorOf(detail.firstCollection, Theme.dark)
                    size: 40
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 2

                    T.TextField {
                        id: domainField
                        objectName: "ideaDomainField"
                        Layout.fillWidth: true
                        implicitHeight: Math.max(contentHeight, 24)
                        padding: 0
                        text: detail.domainText
                        onTextEdited: detail.domainText = text
                        onAccepted: detail.commitDomain()
                        // Without the keyboard a name wider than the field shows from its first
                        // letter, not scrolled to where the cursor last stood.
                        onTextChanged: if (!activeFocus) cursorPosition = 0
                        onActiveFocusChanged: if (!activeFocus) cursorPosition = 0
                        color: Theme.primaryText
                        selectionColor: Kit.withOpacity(Theme.appAccent, 0.35)
                        selectedTextColor: Theme.primaryText
                        placeholderText: qsTr("Domain")
                        placeholderTextColor: Theme.tertiaryText
                        font.pixelSize: Theme.fontTitle2
                        font.weight: Font.DemiBold
                        Accessible.name: qsTr("Domain")

                        Text {
                            anchors.fill: parent
                            visible: domainField.length === 0
                            text: qsTr("Domain")
                            textFormat: Text.PlainText
                            color: Theme.tertiaryText
                            font: domainField.font
                        }
                    }
                    Text {
                        objectName: "ideaCaption"
                        Layout.fillWidth: true
                        text: detail.caption
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.secondaryText
                        font.pixelSize: Theme.fontCallout
                    }
                }

                Row {
                    Layout.alignment: Qt.AlignTop
                    spacing: 2

                    PanelButton {
                        id: actionsButton
                        objectName: "ideaActionsButton"
                        symbol: "ellipsis"
                        symbolSize: 14
                        tip: qsTr("Actions")
                        onClicked: actionsMenu.popup(actionsButton, 0, actionsButton.height)
                    }
                    PanelButton {
                        objectName: "ideaCloseButton"
                        symbol: "xmark"
                        symbolSize: 11
                        tip: qsTr("Close")
                        onClicked: detail.close()
                    }
                }
            }

            InsetTextField {
                id: notesField
                objectName: "ideaNotes"
                Layout.fillWidth: true
                title: qsTr("Notes")
                showsTitle: false
                multiline: true
                prompt: qsTr("Add a note…")
                // Only what the user typed goes into the idea: the text of a newly selected idea
                // arrives here before the model may have moved on to that idea.
                onTextChanged: if (root.idea && text !== root.idea.notes) detail.setNotes(text)
            }
            // The field writes what is typed into its own text, which would end a plain binding
            // at the first keystroke: this one follows the selected idea for as long as it lives.
            Binding {
                target: notesField
                property: "text"
                value: root.idea ? root.idea.notes : ""
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: detail.otherLookups.count > 0
                spacing: 8

                Heading { text: qsTr("Other extensions") }
                OfflineNote {
                    id: offlineNote
                    objectName: "ideaOfflineNote"
                    text: detail.otherLookups.offlineNotice
                    Layout.fillWidth: true
                    room: width
                }
                Repeater {
                    model: detail.otherLookups
                    delegate: DomainResultRow {
                        required property var model
                        Layout.fillWidth: true
                        offlineSaidAbove: offlineNote.visible
                        domain: model.domain
                        availability: model.availability
                        message: model.message
                        expiresAt: model.expiresAt
                        compact: true
                        ideaName: detail.primaryDomain
                        domainIndex: Kit.domainIndex(AppState.context)
                        onWatchRequested: d => AppState.operations.watch(d)
                        onAddToPortfolioRequested: d => AppState.operations.addToPortfolio(d, model.lookup)
                        onCopyRequested: d => AppState.operations.copy(d)
                        onOpenInBrowserRequested: d => AppState.operations.openInBrowser(d)
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8

                Heading { text: qsTr("Extensions to check") }
                FlowLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    Repeater {
                        model: detail.otherExtensions
                        delegate: Rectangle {
                            id: chip
                            required property string modelData
                            implicitWidth: chipRow.implicitWidth + 18
                            implicitHeight: chipRow.implicitHeight + 8
                            radius: height / 2
                            // The quaternary label colour (a tenth of black, or of white in the
                            // dark) at 0.6.
                            color: Theme.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.06)

                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 4
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "." + chip.modelData
                                    textFormat: Text.PlainText
                                    color: Theme.primaryText
                                    font.pixelSize: Theme.fontCallout
                                    font.weight: Font.Medium
                                }
                                ChipRemoveButton {
                                    anchors.verticalCenter: parent.verticalCenter
                                    tip: qsTr("Stop checking .") + chip.modelData
                                    onClicked: detail.toggleExtension(chip.modelData)
                                }
                            }
                        }
                    }

                    AccentAddButton {
                        id: addExtension
                        objectName: "addExtensionButton"
                        text: qsTr("Add")
                        onClicked: extensionPopup.open()

                        T.Popup {
                            id: extensionPopup
                            objectName: "extensionPopup"
                            y: addExtension.height + 6
                            implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
                            implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
                            modal: true
                            dim: false
                            margins: 8
                            padding: 0
                            // The keys come here while it is open: Escape closes the popover, not the panel
                            // or sheet around it.
                            focus: true
                            closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
                            // Above the button when the list would not fit below it.
                            onAboutToShow: {
                                const place = Kit.popoverPlace(addExtension, implicitHeight, 6, 8)
                                y = place.y
                                height = place.height
                            }
                            background: PopupSurface {}
                            contentItem: ExtensionPicker {
                                selected: detail.otherExtensions
                                onToggled: extension => detail.toggleExtension(extension)
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8

                Heading { text: qsTr("Collections") }
                CollectionsPicker {
                    objectName: "ideaCollections"
                    Layout.fillWidth: true
                    allowsNew: true
                    selection: detail.sortedCollections
                    onEdited: list => detail.setCollectionList(list)
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8

                Heading { text: qsTr("Tags") }
                TagEditor {
                    objectName: "ideaTags"
                    Layout.fillWidth: true
                    tags: root.idea ? root.idea.tags : []
                    onEdited: list => detail.setTags(list)
                }
            }
        }
    }

    DomainActionsMenu {
        id: actionsMenu
        objectName: "ideaActionsMenu"
        domain: detail.primaryDomain
        availability: detail.primaryAvailability
        canSaveIdea: false
        readonly property DomainIndex domainIndex: Kit.domainIndex(AppState.context)
        watched: !!domainIndex && domainIndex.revision >= 0 && domainIndex.isWatched(detail.primaryDomain)
        owned: !!domainIndex && domainIndex.revision >= 0 && domainIndex.isOwned(detail.primaryDomain)
        onWatchRequested: d => AppState.operations.watch(d)
        // What the last check knew (registrar, dates) goes along into the portfolio.
        onAddToPortfolioRequested: d => AppState.operations.addToPortfolio(d, detail.lookupFor(d))
        onCopyRequested: d => AppState.operations.copy(d)
        onOpenInBrowserRequested: d => AppState.operations.openInBrowser(d)
    }

    component Heading: Text {
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: Theme.fontCallout
        font.weight: Font.DemiBold
    }

    component PanelButton: T.AbstractButton {
        id: button
        property string symbol
        property real symbolSize: 12
        property string tip
        width: 22
        height: 22
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: tip
        ToolTip.visible: hovered
        ToolTip.delay: 700
        ToolTip.text: tip
        background: Rectangle {
            radius: 6
            color: button.hovered ? Kit.withOpacity(Theme.primaryText, 0.06) : "transparent"
            border.width: button.activeFocus ? 2 : 0
            border.color: Kit.withOpacity(Theme.appAccent, 0.6)
        }
        contentItem: Item {
            Symbol {
                anchors.centerIn: parent
                name: button.symbol
                size: button.symbolSize
                color: Theme.secondaryText
            }
        }
    }
}
