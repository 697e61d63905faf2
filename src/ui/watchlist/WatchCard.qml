pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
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

        // Placed by hand, not by layouts: every card on screen is made when the list opens or
        // scrolls, and layouts with their attached objects were a good part of what a card cost.
        // Left to right, 14 apart: tile, domain and status, a gap of 12, the lifecycle bar (not
        // when compact), the countdown in 110, the chevron; each centred on the row's height.
        Item {
            id: body
            width: parent.width
            height: Math.max(tile.height, names.height, progress.visible ? progress.implicitHeight : 0,
                             countdown.height, chevron.height)

            IconTile {
                id: tile
                y: Math.round((body.height - height) / 2)
                icon: card.look.tileIcon
                color: card.look.tileColor
                size: 34
            }

            Item {
                id: names
                x: tile.width + 14
                y: Math.round((body.height - height) / 2)
                width: Math.max(60, (progress.visible ? progress.x : countdown.x) - 14 - 12 - 14 - x)
                height: statusLine.y + statusLine.height

                Item {
                    id: domainRow
                    width: names.width
                    height: Math.max(domainText.height, pill.height, spinner.visible ? spinner.height : 0)

                    Text {
                        id: domainText
                        y: Math.round((domainRow.height - height) / 2)
                        // The pill and the spinner keep their widths; the domain gives way.
                        width: Math.min(Math.ceil(implicitWidth),
                                        Math.max(0, names.width - 8 - pill.width - (spinner.visible ? 8 + spinner.width : 0)))
                        text: Kit.displayDomain(card.domain)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.primaryText
                        font.pixelSize: Theme.fontBodyLarge
                        font.weight: Font.Medium
                    }
                    DotPill {
                        id: pill
                        objectName: "stagePill"
                        x: domainText.width + 8
                        y: Math.round((domainRow.height - height) / 2)
                        width: implicitWidth
                        text: card.look.shortLabel
                        tone: card.look.tone
                    }
                    Spinner {
                        id: spinner
                        objectName: "checkingSpinner"
                        x: pill.x + pill.width + 8
                        y: Math.round((domainRow.height - height) / 2)
                        visible: card.inFlight
                        size: 10
                    }
                }
                Text {
                    id: statusLine
                    objectName: "statusText"
                    y: domainRow.height + 4
                    width: names.width
                    text: card.statusText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: card.hasError ? Theme.appOrange : Theme.secondaryText
                    font.pixelSize: Theme.fontCallout
                }
            }

            LifecycleProgress {
                id: progress
                objectName: "lifecycleProgress"
                x: countdown.x - 14 - width
                y: Math.round((body.height - height) / 2)
                visible: !card.compact
                filled: card.filledSegments
                color: card.look.tone.text
                label: card.look.label
                segmentWidth: 16
            }

            Item {
                id: countdown
                x: chevron.x - 14 - width
                y: Math.round((body.height - height) / 2)
                width: 110
                height: countdownCaption.visible ? countdownCaption.y + countdownCaption.height : countdownText.height

                Text {
                    id: countdownText
                    objectName: "countdownText"
                    x: countdown.width - width
                    width: Math.ceil(implicitWidth)
                    text: card.countdownText
                    textFormat: Text.PlainText
                    color: Theme.textColorNamed(card.countdownColor, Theme.dark)
                    font.pixelSize: Theme.fontBodyLarge
                    font.weight: card.countdownStrong ? Font.DemiBold : Font.Normal
                }
                Text {
                    id: countdownCaption
                    x: countdown.width - width
                    width: Math.ceil(implicitWidth)
                    y: countdownText.height + 1
                    visible: card.countdownCaption !== ""
                    text: card.countdownCaption
                    textFormat: Text.PlainText
                    color: Theme.secondaryText
                    font.pixelSize: Theme.fontSubheadline
                }
            }

            Symbol {
                id: chevron
                x: body.width - width
                y: Math.round((body.height - height) / 2)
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
