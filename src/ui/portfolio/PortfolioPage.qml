import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The list level of the portfolio: the header with the search field, the four figures, and a
// grid of cards in columns at least 270 wide, or the placeholder of an empty list.
Item {
    id: page

    required property PortfolioModel model
    readonly property alias grid: grid
    // The width inside the page's side padding, shared by the header, the figures and the cards.
    readonly property real contentWidth: grid.width - 32
    readonly property int columns: Math.max(1, Math.floor((contentWidth + 12) / (270 + 12)))
    // Each column carries the 12 of spacing after it, so the last card ends where the
    // figures end.
    readonly property real pitch: (contentWidth + 12) / columns

    // A card asks for its domain's detail.
    signal openRequested(string domain)

    // The cards of a row, from the page's model.
    CardRowsModel {
        id: cardRows
        source: page.model
        columns: page.columns
    }

    // The card that has the keyboard, by its row in the model; -1 when none has it.
    property int focusedCard: -1

    // The card of the model's row `index` while its row is made; null otherwise.
    function cardAt(index) {
        if (index < 0 || index >= page.model.count)
            return null
        const row = cardRows.rowOf(index)
        const rowItem = grid.itemAtIndex(row) as OwnedCardRow
        return rowItem ? rowItem.cardAt(index - row * page.columns) : null
    }

    // The model's row of the card that has the keyboard now, or -1 (the search field has it,
    // say, whose Up and Down reach the grid too).
    function cardWithKeyboard() {
        const card = page.cardAt(page.focusedCard)
        return card && card.activeFocus ? page.focusedCard : -1
    }

    // Gives the keyboard to the card of the model's row `index`, scrolling it into view.
    function focusCard(index) {
        if (index < 0 || index >= page.model.count)
            return false
        grid.positionViewAtIndex(cardRows.rowOf(index), ListView.Contain)
        const card = page.cardAt(index)
        if (!card)
            return false
        card.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    // Arrow keys between the cards; false when the key leads nowhere.
    function walk(key) {
        const at = page.cardWithKeyboard()
        if (at < 0)
            return false
        switch (key) {
        case Qt.Key_Left: return page.focusCard(at - 1)
        case Qt.Key_Right: return page.focusCard(at + 1)
        case Qt.Key_Up: return page.focusCard(at - page.columns)
        default: {
            // Down from the row above the last lands on the last card when none lies below.
            const below = Math.min(at + page.columns, page.model.count - 1)
            return cardRows.rowOf(below) > cardRows.rowOf(at) && page.focusCard(below)
        }
        }
    }

    // The grid is a list of rows of cards: Qt 6.4's GridView makes every card anew as it scrolls
    // into view, while its ListView reuses the rows scrolled out for those scrolled in.
    ListView {
        id: grid
        reuseItems: true
        // A row made ahead of view would leave the pool empty for the next row scrolled in.
        cacheBuffer: 0
        objectName: "portfolioGrid"
        anchors.fill: parent
        clip: true
        leftMargin: 16
        rightMargin: 4
        bottomMargin: 12
        model: cardRows
        // The arrow keys walk the cards (below), not the rows. No current row either: a view with
        // one gives it the keyboard whenever rows change (a search narrowing, a check landing),
        // which took the keys away from the search field in its header, and it scrolls to that
        // row on opening, past the header.
        keyNavigationEnabled: false
        currentIndex: -1
        // The header grows after the first rows are placed (its texts and figures measure
        // themselves late), and the view keeps its contentY when its origin moves up: a list still
        // at its top follows the header's top, so it opens with title, search and figures in view.
        property real laidOutOriginY: 0
        onOriginYChanged: {
            if (Math.abs(contentY - (laidOutOriginY - topMargin)) < 1)
                contentY = originY - topMargin
            laidOutOriginY = originY
        }
        activeFocusOnTab: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        Keys.onLeftPressed: (event) => { event.accepted = page.walk(Qt.Key_Left) }
        Keys.onRightPressed: (event) => { event.accepted = page.walk(Qt.Key_Right) }
        Keys.onUpPressed: (event) => { event.accepted = page.walk(Qt.Key_Up) }
        Keys.onDownPressed: (event) => { event.accepted = page.walk(Qt.Key_Down) }

        // Unbound on purpose: in Qt 6.4 a Loader, a StackView and a view's header, footer and
        // sections cannot make a component bound to its file, so this file's components reach its
        // ids through their context, where those ids always resolve.
        // qmllint disable unqualified
        header: Column {
            width: page.contentWidth
            bottomPadding: 10

            Item {
                width: parent.width
                height: header.implicitHeight + 12 + 8 + 22

                PageHeader {
                    id: header
                    objectName: "portfolioHeader"
                    x: 10
                    y: 20
                    width: parent.width - 20
                    title: qsTr("Portfolio")
                    subtitle: page.model.subtitle
                    icon: "portfolio"
                    color: Theme.portfolioTint

                    SearchField {
                        objectName: "portfolioSearch"
                        Layout.preferredWidth: 240
                        Layout.maximumWidth: 240
                        Layout.fillWidth: false
                        prompt: qsTr("Search domains or tags")
                        text: page.model.query
                        onTextChanged: page.model.query = text
                    }
                }
            }

            Item {
                width: parent.width
                height: stats.implicitHeight + 22

                StatGrid {
                    id: stats
                    objectName: "portfolioStats"
                    width: parent.width

                    StatCard {
                        title: qsTr("Domains")
                        value: page.model.unreadable ? "\u2014" : Number(page.model.totalCount).toLocaleString(Qt.locale(), 'f', 0)
                        caption: qsTr("in your portfolio")
                        icon: "globe"
                        tone: Theme.toneAccent
                        highlightsCaption: page.model.totalCount > 0
                    }
                    StatCard {
                        title: qsTr("Renewals")
                        value: page.model.unreadable ? "\u2014" : Number(page.model.renewingCount).toLocaleString(Qt.locale(), 'f', 0)
                        caption: page.model.renewalsCaption
                        icon: "calendar"
                        tone: Theme.toneOrange
                        highlightsCaption: page.model.renewingCount > 0
                    }
                    StatCard {
                        title: qsTr("Annual cost")
                        value: page.model.unreadable ? "\u2014" : page.model.annualCostText
                        caption: qsTr("estimated per year")
                        icon: "creditcard"
                        tone: Theme.toneGreen
                    }
                    StatCard {
                        title: qsTr("Needs attention")
                        value: page.model.unreadable ? "\u2014" : Number(page.model.attentionCount).toLocaleString(Qt.locale(), 'f', 0)
                        caption: page.model.attentionCaption
                        icon: "exclamationmark.triangle"
                        // An unread list is neither fine nor in need: no green, no orange.
                        tone: page.model.unreadable ? Theme.toneNeutral
                              : page.model.attentionCount > 0 ? Theme.toneOrange : Theme.toneGreen
                        highlightsCaption: true
                    }
                }
            }
        }

        footer: Item {
            width: page.contentWidth
            height: page.model.emptyKind === EmptyKinds.EmptyKind.notEmpty ? 0 : empty.implicitHeight + 40

            EmptyState {
                id: empty
                readonly property bool unreadable: page.model.emptyKind === EmptyKinds.EmptyKind.unreadable
                objectName: unreadable ? "unreadableEmptyState"
                          : page.model.emptyKind === EmptyKinds.EmptyKind.nothingYet ? "portfolioEmptyState" : "noMatchEmptyState"
                visible: page.model.emptyKind !== EmptyKinds.EmptyKind.notEmpty
                y: 40
                width: parent.width
                height: implicitHeight
                icon: unreadable ? "warning" : page.model.emptyKind === EmptyKinds.EmptyKind.nothingYet ? "portfolio" : "filter"
                title: unreadable ? qsTr("Couldn't read your portfolio")
                     : page.model.emptyKind === EmptyKinds.EmptyKind.nothingYet ? qsTr("Add the domains you own") : qsTr("Nothing here")
                message: unreadable
                         ? qsTr("The store could not be read, so the domains you own can't be shown. Nothing was removed.")
                         : page.model.emptyKind === EmptyKinds.EmptyKind.nothingYet
                         ? qsTr("Quillomere pulls registration details automatically and keeps an eye on renewals, DNS, SSL and email configuration.")
                         : qsTr("No domains match this filter or search.")
                color: unreadable ? Theme.appOrange : page.model.emptyKind === EmptyKinds.EmptyKind.nothingYet ? Theme.appAccent : Theme.secondaryText
            }
        }

        delegate: OwnedCardRow {
            width: page.contentWidth
            height: 158
            columns: page.columns
            pitch: page.pitch
            onCardFocused: (index) => page.focusedCard = index
            onOpenRequested: (domain) => page.openRequested(domain)
        }
        // qmllint enable unqualified
    }
}
