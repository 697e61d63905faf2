pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// One watched domain in the list: its stage tile and pill, the status line, the lifecycle bar
// (not when compact), the countdown to the day it may drop, and a context menu. Clicking or
// Return opens its detail; the menu key, Shift+F10 or a right click opens the menu.
T.AbstractButton {
    id: card

    // The roles of a WatchlistModel row.
    required property var item
    required property string domain
    required property string stage
    required property string statusText
    required property bool hasError
    required property string countdownText
    required property string countdownCaption
    required property string countdownColor
    required property bool countdownStrong
    required property int filledSegments
    required property bool inFlight
    property bool compact: false

    readonly property stagePresentation look: Presentation.stage(stage, Theme.dark)
    // Made when first opened: a menu per card would be most of what each card costs to make.
    property Menu menu: null

    function popupMenu(x, y) {
        if (!menu)
            menu = menuComponent.createObject(card)
        menu.popup(card, x, y)
    }
    // A card the list gives another domain closes the menu it opened for the one before.
    onItemChanged: if (menu) menu.close()

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitWidth: panel.implicitWidth
    implicitHeight: panel.implicitHeight
    Accessible.name: domain

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onMenuPressed: popupMenu(40, card.height / 2)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            popupMenu(40, card.height / 2)
            event.accepted = true
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => card.popupMenu(point.position.x, point.position.y)
    }

    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: Panel { // qmllint disable deferred-property-id
        id: panel
        padding: 14
        highlighted: card.hovered

        RowLayout {
            width: parent.width
            spacing: 14

            IconTile {
                icon: card.look.tileIcon
                color: card.look.tileColor
                size: 34
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 60
                spacing: 4

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Text {
                        Layout.fillWidth: implicitWidth > width
                        Layout.maximumWidth: implicitWidth
                        text: Kit.displayDomain(card.domain)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.primaryText
                        font.pixelSize: Theme.fontBodyLarge
                        font.weight: Font.Medium
                    }
                    DotPill {
                        objectName: "stagePill"
                        text: card.look.shortLabel
                        tone: card.look.tone
                    }
                    Spinner {
                        objectName: "checkingSpinner"
                        visible: card.inFlight
                        size: 10
                    }
                    Item { Layout.fillWidth: true }
                }
                Text {
                    objectName: "statusText"
                    Layout.fillWidth: true
                    text: card.statusText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: card.hasError ? Theme.appOrange : Theme.secondaryText
                    font.pixelSize: Theme.fontCallout
                }
            }

            Item {
                Layout.minimumWidth: 12
                Layout.preferredWidth: 12
            }

            LifecycleProgress {
                objectName: "lifecycleProgress"
                visible: !card.compact
                filled: card.filledSegments
                color: card.look.tone.text
                label: card.look.label
                segmentWidth: 16
            }

            ColumnLayout {
                Layout.preferredWidth: 110
                Layout.minimumWidth: 110
                spacing: 1

                Text {
                    objectName: "countdownText"
                    Layout.alignment: Qt.AlignRight
                    text: card.countdownText
                    textFormat: Text.PlainText
                    color: Theme.textColorNamed(card.countdownColor, Theme.dark)
                    font.pixelSize: Theme.fontBodyLarge
                    font.weight: card.countdownStrong ? Font.DemiBold : Font.Normal
                }
                Text {
                    Layout.alignment: Qt.AlignRight
                    visible: card.countdownCaption !== ""
                    text: card.countdownCaption
                    textFormat: Text.PlainText
                    color: Theme.secondaryText
                    font.pixelSize: Theme.fontSubheadline
                }
            }

            Symbol {
                name: "chevron.down"
                rotation: -90
                size: 11
                color: Theme.tertiaryText
            }
        }

        FocusRing {
            control: card
            radius: 16
            anchors.margins: -3
            parent: panel
        }
    }

    Component {
        id: menuComponent

        Menu {
            objectName: "watchCardMenu"

            MenuItem {
                text: qsTr("Check Now")
                onTriggered: AppState.operations.checkWatched(card.item)
            }
            MenuItem {
                text: qsTr("Copy Domain")
                onTriggered: AppState.operations.copy(card.domain)
            }
            MenuItem {
                text: qsTr("Open in Browser")
                onTriggered: AppState.operations.openInBrowser(card.domain)
            }
            MenuSeparator {}
            MenuItem {
                objectName: "stopWatchingItem"
                text: qsTr("Stop Watching")
                destructive: true
                onTriggered: AppState.operations.unwatch(card.item)
            }
        }
    }
}
