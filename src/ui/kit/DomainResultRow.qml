pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Quillomere.Kit

// The one-line card with the result of checking one domain: a status glyph, the domain, a detail
// line for its availability, the "Unable to check" pill for errors, a quick action and the "…"
// actions menu (also offered on a secondary click). Every rule comes from Kit.resultRowLook; the
// row changes nothing itself but reports the chosen action, which its owner hands to the
// application's operations.
Item {
    id: root

    // The lookup shown: its domain, availability (raw value), message ("" or undefined for none)
    // and expiry date (undefined or an invalid date for none).
    property string domain
    property string availability: "checking"
    property var message
    property var expiresAt
    // The idea the domain belongs to; "" on the capture screen.
    property string ideaName
    // Smaller metrics, no quick "Watch", a borderless menu button.
    property bool compact: false
    // Set where the list says "offline" once above its rows: a row that failed for lack of a
    // network then says "No connection", with its technical reason as its tip.
    property bool offlineSaidAbove: false
    // Where watched and owned domains are known (Kit.domainIndex(context)); none: neither.
    property DomainIndex domainIndex: null

    // Reading the revision makes each flag follow every change of the index.
    readonly property bool watched: !!domainIndex && domainIndex.revision >= 0 && domainIndex.isWatched(domain)
    readonly property bool owned: !!domainIndex && domainIndex.revision >= 0 && domainIndex.isOwned(domain)
    readonly property bool hovering: hover.hovered
    readonly property resultRowLook look: Kit.resultRowLook(availability, message, expiresAt, compact,
                                                            ideaName !== "", watched, owned, offlineSaidAbove)
    // The actions menu, made the first time it is opened, so that a long list of rows carries
    // no menus until one is asked for.
    property DomainActionsMenu menu: null

    signal saveIdeaRequested(string domain)
    signal watchRequested(string domain)
    signal addToPortfolioRequested(string domain)
    signal copyRequested(string domain)
    signal openInBrowserRequested(string domain)

    readonly property real horizontalPadding: compact ? 10 : 12
    readonly property real verticalPadding: compact ? 7 : 9

    implicitWidth: content.implicitWidth + 2 * horizontalPadding
    implicitHeight: content.implicitHeight + 2 * verticalPadding

    function themeColor(name) {
        return Theme[name]
    }

    // Opens the actions menu below `anchor`, or at the pointer when there is none.
    function openMenu(anchor) {
        if (!menu)
            menu = menuComponent.createObject(root)
        if (anchor)
            menu.popup(anchor, 0, anchor.height)
        else
            menu.popup()
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 12
        color: Kit.withOpacity(root.themeColor(root.look.fill),
                               root.hovering ? root.look.hoverFillOpacity : root.look.fillOpacity)
        border.width: root.look.bordered ? 0.5 : 0
        border.color: root.look.bordered ? Kit.withOpacity(root.themeColor(root.look.fill), root.look.borderOpacity)
                                         : "transparent"
    }

    HoverHandler {
        id: hover
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.openMenu(null)
    }

    // Laid out by hand: glyph at the leading edge, pill and actions at their ideal sizes at the
    // trailing edge, and the texts in between, cut at their ends when room is short (the gap
    // after them is at least 8 points).
    Item {
        id: content
        anchors.fill: parent
        anchors.leftMargin: root.horizontalPadding
        anchors.rightMargin: root.horizontalPadding
        anchors.topMargin: root.verticalPadding
        anchors.bottomMargin: root.verticalPadding
        implicitWidth: glyph.width + 10 + texts.implicitWidth + 8 + trailingWidth
        implicitHeight: Math.max(glyph.height, texts.implicitHeight, badge.visible ? badge.height : 0,
                                 trailing.visible ? trailing.height : 0)

        readonly property real badgeWidth: badge.visible ? badge.width + 10 : 0
        readonly property real actionsWidth: trailing.visible ? trailing.width + 10 : 0
        readonly property real trailingWidth: badgeWidth + actionsWidth

        Item {
            id: glyph
            width: root.compact ? 20 : 26
            height: root.compact ? 16 : 20
            anchors.verticalCenter: parent.verticalCenter

            // Between the spinner and an icon each enters and leaves by scaling about its centre
            // with a fade; a row that appears shows its glyph at once.
            Icon {
                readonly property bool shown: root.look.glyph !== ""
                // The last icon shown stays while it leaves.
                readonly property string glyphNow: root.look.glyph
                property string held: glyphNow
                onGlyphNowChanged: if (glyphNow !== "") held = glyphNow
                anchors.centerIn: parent
                visible: opacity > 0
                opacity: shown ? 1 : 0
                scale: shown ? 1 : 0.00001
                icon: held
                size: root.compact ? 16 : 20
                color: root.look.glyphColor === "appOrange" ? Theme.appOrange
                                                            : (Theme.tones[root.look.glyphColor] || Theme.toneNeutral).text
                Behavior on opacity { enabled: glyph.settled; NumberAnimation { duration: 200 } }
                Behavior on scale { enabled: glyph.settled; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            }
            Spinner {
                readonly property bool shown: root.look.glyph === ""
                anchors.centerIn: parent
                visible: opacity > 0
                opacity: shown ? 1 : 0
                scale: shown ? 1 : 0.00001
                size: 14
                Behavior on opacity { enabled: glyph.settled; NumberAnimation { duration: 200 } }
                Behavior on scale { enabled: glyph.settled; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            }
            // Set once the row is made, so that the first glyph is not animated in.
            property bool settled: false
            Component.onCompleted: settled = true
        }

        Column {
            id: texts
            x: glyph.width + 10
            width: Math.max(0, content.width - x - 8 - content.trailingWidth)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            DomainText {
                id: domainText
                width: Math.min(implicitWidth, texts.width)
                domain: root.domain
                size: root.compact ? 14 : 15
                emphasizesExtension: true
            }

            Text {
                id: detail
                objectName: "rowDetail"
                width: Math.min(implicitWidth, texts.width)
                visible: root.look.detailKind !== "facts"
                text: root.look.detailText
                textFormat: Text.PlainText
                color: root.themeColor(root.look.detailColor)
                font.pixelSize: Theme.fontCaption
                maximumLineCount: root.look.detailKind === "checking" ? 1000 : 1
                wrapMode: root.look.detailKind === "checking" ? Text.Wrap : Text.NoWrap
                elide: root.look.detailKind === "checking" ? Text.ElideNone : Text.ElideRight

                // A short detail ("No connection") keeps the technical reason under the pointer.
                T.ToolTip.visible: root.hovering && root.look.detailTip !== ""
                T.ToolTip.delay: 500
                T.ToolTip.text: root.look.detailTip
            }

            Row {
                id: facts
                width: Math.min(implicitWidth, texts.width)
                clip: width < implicitWidth
                visible: root.look.detailKind === "facts"
                spacing: 10

                Fact {
                    visible: root.look.expiryText !== "" && fits
                    iconKey: "calendar"
                    room: texts.width - x
                    text: root.look.expiryText
                    tint: Theme.secondaryText
                }
                Fact {
                    visible: root.look.showsWatching && fits
                    iconKey: "watch"
                    room: texts.width - x
                    text: qsTr("Watching")
                    tint: Kit.withOpacity(Theme.toneAccent.text, 0.6)
                }
                Fact {
                    visible: root.look.showsPortfolio && fits
                    iconKey: "portfolio"
                    room: texts.width - x
                    text: qsTr("In portfolio")
                    tint: Kit.withOpacity(Theme.portfolioTint, 0.6)
                }
            }
        }

        // The room the texts would have beside the actions alone.
        readonly property real textRoom: width - (glyph.width + 10) - 8 - actionsWidth

        StatusBadge {
            id: badge
            // The domain comes first: where the pill would cut it (narrow, compact rows), the
            // pill gives way; the error glyph still says the check failed.
            visible: root.look.showsStatusBadge && content.textRoom - (implicitWidth + 10) >= domainText.implicitWidth
            availability: root.availability
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: trailing.visible ? trailing.left : parent.right
            anchors.rightMargin: trailing.visible ? 10 : 0
        }

        Row {
            id: trailing
            // From the look, not from the children's `visible`: a child of a hidden row reads as
            // hidden, so once hidden (while checking) the row would never show its actions again.
            visible: root.look.quickAction !== "" || root.look.showsMenuButton
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            spacing: 6

            PillButton {
                id: quickAction
                objectName: "quickAction"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.look.quickAction !== ""
                text: root.look.quickActionTitle
                enabled: root.look.quickActionEnabled
                kind: PillButton.Secondary
                onClicked: {
                    if (root.look.quickAction === "watch")
                        root.watchRequested(root.domain)
                    else if (root.look.quickAction === "saveIdea")
                        root.saveIdeaRequested(root.domain)
                }
            }

            T.AbstractButton {
                id: menuButton
                objectName: "menuButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.look.showsMenuButton
                readonly property real side: root.compact ? 24 : 30
                width: side
                height: side
                focusPolicy: Qt.StrongFocus
                Accessible.name: qsTr("Actions")
                Accessible.role: Accessible.ButtonMenu
                onClicked: root.menu && root.menu.visible ? root.menu.close() : root.openMenu(menuButton)

                background: Rectangle {
                    radius: width / 2
                    color: root.look.menuButtonFilled ? Theme.controlFill : "transparent"
                    border.width: root.look.menuButtonFilled ? 0.5 : 0
                    border.color: root.look.menuButtonFilled ? Theme.hairline : "transparent"

                    // The keyboard focus ring.
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -2
                        radius: width / 2
                        color: "transparent"
                        border.width: 2
                        border.color: Kit.withOpacity(Theme.appAccent, 0.5)
                        visible: menuButton.visualFocus
                    }
                }
                contentItem: Item {
                    Symbol {
                        anchors.centerIn: parent
                        name: "ellipsis"
                        size: 14
                        color: Theme.secondaryText
                    }
                }
            }
        }
    }

    Component {
        id: menuComponent
        DomainActionsMenu {
            domain: root.domain
            availability: root.availability
            canSaveIdea: root.look.canSaveIdea
            watched: root.watched
            owned: root.owned
            onSaveIdeaRequested: domain => root.saveIdeaRequested(domain)
            onWatchRequested: domain => root.watchRequested(domain)
            onAddToPortfolioRequested: domain => root.addToPortfolioRequested(domain)
            onCopyRequested: domain => root.copyRequested(domain)
            onOpenInBrowserRequested: domain => root.openInBrowserRequested(domain)
        }
    }

    component Fact: Row {
        id: fact
        property string iconKey
        property alias text: factText.text
        property color tint
        // The room left for this fact on the line: its text is cut there, with an ellipsis.
        property real room: Infinity
        // Less room than the icon and a few letters with the ellipsis: the fact is left out
        // rather than shown as a bare icon or a word cut without its ellipsis.
        readonly property bool fits: room >= 11 + spacing + Math.min(factText.implicitWidth, 28)
        spacing: 4

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            icon: parent.iconKey
            size: 11
            color: parent.tint
        }
        Text {
            id: factText
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, fact.room - 11 - fact.spacing))
            elide: Text.ElideRight
            textFormat: Text.PlainText
            maximumLineCount: 1
            color: parent.tint
            font.pixelSize: Theme.fontCaption
        }
    }
}
