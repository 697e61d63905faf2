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

    GridView {
        id: grid
        // Cards scrolled out would wait in a pool for the next rows instead of being made anew.
        // Qt 6.4's GridView still makes every card anew (its ListView does reuse rows), so there
        // scrolling the grid costs the making of each card that comes into view.
        reuseItems: true
        objectName: "portfolioGrid"
        anchors.fill: parent
        clip: true
        leftMargin: 16
        rightMargin: 4
        bottomMargin: 12
        cellWidth: Math.floor(page.pitch)
        cellHeight: 158
        model: page.model
        // No current row until the keyboard walks the list: a view with a current row gives it
        // the keyboard whenever rows change (a search narrowing, a check landing), which took
        // the keys away from the search field in its header, and it scrolls to that row on
        // opening, past the header.
        currentIndex: -1
        keyNavigationEnabled: true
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
                        onFocusedChanged: if (focused) grid.currentIndex = -1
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

        delegate: Item {
            id: cell
            required property int index
            required property var model
            // Whole pixels for each card's edges, measured from the grid's start so that
            // rounded cell widths do not add up along a row.
            readonly property int column: index % page.columns
            readonly property int cardLeft: Math.round(column * page.pitch)
            readonly property int cardRight: Math.round((column + 1) * page.pitch) - 12
            width: grid.cellWidth
            height: grid.cellHeight

            GridView.onPooled: if (card.menu) card.menu.close()

            OwnedCard {
                id: card
                objectName: "ownedCard-" + cell.index
                x: cell.cardLeft - cell.column * grid.cellWidth
                width: cell.cardRight - cell.cardLeft
                height: parent.height - 12
                item: cell.model.item
                domain: cell.model.domain
                registrar: cell.model.registrar
                renewalText: cell.model.renewalText
                renewalFraction: cell.model.renewalFraction
                renewalUrgent: cell.model.renewalUrgent
                costText: cell.model.costText
                ringGood: cell.model.ringGood
                ringTotal: cell.model.ringTotal
                ringHelp: cell.model.ringHelp
                healthTone: cell.model.healthTone
                tileColorIndex: cell.model.tileColorIndex
                pillText: cell.model.pillText
                pillTone: cell.model.pillTone
                pillTruncates: cell.model.pillTruncates
                shownTags: cell.model.shownTags
                checking: cell.model.checking
                onClicked: page.openRequested(domain)
            }
        }
        // qmllint enable unqualified
    }
}
