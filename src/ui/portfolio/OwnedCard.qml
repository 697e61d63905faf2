pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// One owned domain in the portfolio grid: its site icon, domain and registrar, a spinner while
// it is checked, the health ring, the renewal line and bar with the cost, and the health pill
// with the first two tags. A click opens the detail; a secondary click (or the menu key) opens
// the card's menu, whose "Remove from Portfolio" removes at once.
T.AbstractButton {
    id: card

    // The model's row.
    required property var item
    required property string domain
    required property string registrar
    required property string renewalText
    required property real renewalFraction
    required property bool renewalUrgent
    required property string costText
    required property int ringGood
    required property int ringTotal
    required property string ringHelp
    required property string healthTone
    required property int tileColorIndex
    required property string pillText
    required property string pillTone
    required property bool pillTruncates
    required property var shownTags
    // The monitor is checking the domain.
    required property bool checking

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: panel.implicitHeight
    Accessible.name: domain
    Keys.onReturnPressed: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onMenuPressed: popupMenu(16, 16)

    // Made when first opened: a menu per card would be much of what each card costs to make.
    property Menu menu: null

    function popupMenu(x, y) {
        if (!menu)
            menu = menuComponent.createObject(card)
        menu.popup(card, x, y)
    }
    // A card the grid gives another domain closes the menu it opened for the one before.
    onItemChanged: if (menu) menu.close()

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => card.popupMenu(point.position.x, point.position.y)
    }

    background: Item {
        FocusRing { control: card }
    }

    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: Panel { // qmllint disable deferred-property-id
        id: panel
        padding: 16
        highlighted: card.hovered

        // Placed by hand, not by layouts: every card on screen is made when the grid opens, and
        // layouts with their attached objects were a good part of what a card cost to make.
        Item {
            id: body
            width: parent.width
            height: bottomRow.y + bottomRow.height

            FaviconTile {
                id: tile
                domain: card.domain
                fallback: Theme.palette[card.tileColorIndex]
                size: 34
            }

            // The domain (with the spinner after it) and the registrar, between tile and ring.
            Item {
                id: names
                x: tile.width + 12
                width: Math.max(0, ring.x - 8 - 12 - x)
                height: registrarText.y + registrarText.height

                Text {
                    id: domainText
                    // Whole pixels: a fraction less than the text's own width would elide a
                    // name that fits.
                    width: Math.min(Math.ceil(implicitWidth), Math.max(0, names.width - (spinner.visible ? spinner.width + 6 : 0)))
                    text: Kit.displayDomain(card.domain)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.primaryText
                    font.pixelSize: Theme.fontBodyLarge
                    font.weight: Font.Medium
                }
                Spinner {
                    id: spinner
                    x: domainText.width + 6
                    anchors.verticalCenter: domainText.verticalCenter
                    visible: card.checking
                    size: 10
                }
                Text {
                    id: registrarText
                    y: domainText.height + 3
                    width: names.width
                    text: card.registrar
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.secondaryText
                    font.pixelSize: Theme.fontCallout
                }
            }

            HealthRing {
                id: ring
                x: body.width - width
                size: 38
                good: card.ringGood
                total: card.ringTotal
                toneColor: Theme.tones[card.healthTone].text
                help: card.ringHelp
                HoverHandler { id: ringHover }
                ToolTip.visible: ringHover.hovered
                ToolTip.delay: 500
                ToolTip.text: card.ringHelp
            }

            // The renewal line with the cost at its end, and the bar under it.
            Text {
                id: renewalLine
                y: Math.max(tile.height, names.height, ring.height) + 14
                width: Math.max(0, body.width - (costLine.visible ? costLine.width + 5 : 0))
                text: card.renewalText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: card.renewalUrgent ? Theme.toneOrange.text : Theme.primaryText
                font.pixelSize: Theme.fontCallout
            }
            Text {
                id: costLine
                x: body.width - width
                y: renewalLine.y
                width: Math.ceil(implicitWidth)
                visible: card.costText !== ""
                text: card.costText
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: Theme.fontCallout
            }
            RenewalBar {
                id: bar
                y: renewalLine.y + Math.max(renewalLine.height, costLine.height) + 6
                width: body.width
                height: implicitHeight
                fraction: card.renewalFraction
                urgent: card.renewalUrgent
            }

            // The health pill and the first two tags; what does not fit is cut at the edge.
            Item {
                id: bottomRow
                y: bar.y + bar.height + 14
                width: body.width
                height: 22
                clip: true

                DotPill {
                    id: pill
                    visible: card.pillText !== ""
                    // A pill that may truncate gives way to the tags, down to its dot.
                    width: truncates ? Math.max(fixedWidth, Math.min(implicitWidth, bottomRow.width - (tagRow.width > 0 ? tagRow.width + 6 : 0)))
                                     : implicitWidth
                    text: card.pillText
                    tone: card.pillTone !== "" ? Theme.tones[card.pillTone] : Theme.toneNeutral
                    truncates: card.pillTruncates
                }
                Row {
                    id: tagRow
                    x: pill.visible ? pill.width + 6 : 0
                    spacing: 6
                    Repeater {
                        model: card.shownTags
                        Rectangle {
                            required property string modelData
                            height: 22
                            width: tagText.implicitWidth + 16
                            radius: 11
                            color: Kit.withOpacity(Theme.primaryText, 0.05)
                            Text {
                                id: tagText
                                anchors.centerIn: parent
                                text: parent.modelData
                                textFormat: Text.PlainText
                                color: Theme.secondaryText
                                font.pixelSize: Theme.fontSubheadline
                                font.weight: Font.Medium
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: menuComponent

        Menu {
            MenuItem {
                text: qsTr("Check Now")
                onTriggered: AppState.operations.checkOwned(card.item)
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
                text: qsTr("Remove from Portfolio")
                destructive: true
                onTriggered: AppState.operations.removeFromPortfolio(card.item)
            }
        }
    }
}
