pragma ComponentBehavior: Bound

import QtQuick

// One row of the portfolio grid: up to `columns` cards side by side, each `pitch` wide with its
// 12 of spacing after it. The row keeps its cards when the list gives it other domains, so a
// row scrolled into view rebinds cards instead of making them.
Item {
    id: cardRow

    // The row's place in the list and its cards' values (CardRowsModel).
    required property int index
    required property var cards
    property int columns: 1
    property real pitch: 282

    // A card took the keyboard; `index` is its row in the model.
    signal cardFocused(int index)
    signal openRequested(string domain)

    function cardAt(column) {
        const card = places.itemAt(column) as OwnedCard
        return card && card.visible ? card : null
    }

    ListView.onPooled: {
        for (let column = 0; column < places.count; ++column) {
            const card = places.itemAt(column) as OwnedCard
            if (card && card.menu)
                card.menu.close()
        }
    }

    Repeater {
        id: places
        model: cardRow.columns

        OwnedCard {
            id: card
            required property int index
            // This card's values; none for the places after the last card.
            readonly property var entry: index < cardRow.cards.length ? cardRow.cards[index] : null
            readonly property int modelIndex: cardRow.index * cardRow.columns + index
            // Whole pixels for each card's edges, measured from the row's start so that rounded
            // widths do not add up along a row.
            readonly property int leftEdge: Math.round(index * cardRow.pitch)

            objectName: "ownedCard-" + modelIndex
            visible: entry !== null
            x: leftEdge
            width: Math.round((index + 1) * cardRow.pitch) - 12 - leftEdge
            height: cardRow.height - 12
            item: entry ? entry.item : null
            domain: entry ? entry.domain : ""
            registrar: entry ? entry.registrar : ""
            renewalText: entry ? entry.renewalText : ""
            renewalFraction: entry ? entry.renewalFraction : 0
            renewalUrgent: entry ? entry.renewalUrgent : false
            costText: entry ? entry.costText : ""
            ringGood: entry ? entry.ringGood : 0
            ringTotal: entry ? entry.ringTotal : 0
            ringHelp: entry ? entry.ringHelp : ""
            healthTone: entry ? entry.healthTone : "neutral"
            tileColorIndex: entry ? entry.tileColorIndex : 0
            pillText: entry ? entry.pillText : ""
            pillTone: entry ? entry.pillTone : ""
            pillTruncates: entry ? entry.pillTruncates : false
            shownTags: entry ? entry.shownTags : []
            checking: entry ? entry.checking : false
            onActiveFocusChanged: if (activeFocus) cardRow.cardFocused(modelIndex)
            onClicked: cardRow.openRequested(domain)
        }
    }
}
