pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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

        ColumnLayout {
            width: parent.width
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                FaviconTile {
                    Layout.alignment: Qt.AlignTop
                    domain: card.domain
                    fallback: Theme.palette[card.tileColorIndex]
                    size: 34
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 3
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Text {
                            Layout.fillWidth: true
                            // Layouts may hand out a fraction less than the text's own width,
                            // which would elide a name that fits.
                            Layout.maximumWidth: Math.ceil(implicitWidth)
                            text: Kit.displayDomain(card.domain)
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.primaryText
                            font.pixelSize: Theme.fontBodyLarge
                            font.weight: Font.Medium
                        }
                        Spinner {
                            visible: card.checking
                            size: 10
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: card.registrar
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.secondaryText
                        font.pixelSize: Theme.fontCallout
                    }
                }
                HealthRing {
                    Layout.alignment: Qt.AlignTop
                    Layout.leftMargin: 8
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
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: card.renewalText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: card.renewalUrgent ? Theme.toneOrange.text : Theme.primaryText
                        font.pixelSize: Theme.fontCallout
                    }
                    Text {
                        visible: card.costText !== ""
                        text: card.costText
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: Theme.fontCallout
                    }
                }
                RenewalBar {
                    Layout.fillWidth: true
                    fraction: card.renewalFraction
                    urgent: card.renewalUrgent
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 22
                spacing: 6
                clip: true
                DotPill {
                    visible: card.pillText !== ""
                    text: card.pillText
                    tone: card.pillTone !== "" ? Theme.tones[card.pillTone] : Theme.toneNeutral
                    truncates: card.pillTruncates
                }
                Row {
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
                Item { Layout.fillWidth: true }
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
