import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The list level of the watchlist: the header with the search field, the four counters, and a
// card per visible domain, or the placeholder of an empty list.
Item {
    id: page

    required property WatchlistModel model
    // The scroll area's width, which decides whether the cards are compact.
    readonly property real viewWidth: list.width
    readonly property bool compact: page.model.isCompact(list.width)
    readonly property alias list: list

    // A card asks for its domain's detail.
    signal openRequested(string domain)


    ListView {
        id: list
        objectName: "watchList"
        anchors.fill: parent
        clip: true
        spacing: 8
        bottomMargin: 12
        model: page.model
        // Cards scrolled out wait in a pool for the next rows instead of being made anew.
        reuseItems: true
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
            policy: ScrollBar.AlwaysOn
        }

        // Unbound on purpose: in Qt 6.4 a Loader, a StackView and a view's header, footer and
        // sections cannot make a component bound to its file, so this file's components reach its
        // ids through their context, where those ids always resolve.
        // qmllint disable unqualified
        header: Column {
            width: list.width
            bottomPadding: 8

            Item {
                width: parent.width
                height: header.implicitHeight + 8 + 14 + 12

                PageHeader {
                    id: header
                    objectName: "watchlistHeader"
                    x: 26
                    y: 20
                    width: parent.width - 52
                    title: qsTr("Watchlist")
                    subtitle: page.model.subtitle
                    icon: "watch"
                    color: Theme.watchlistTint

                    SearchField {
                        id: search
                        objectName: "watchSearch"
                        Layout.preferredWidth: 240
                        Layout.maximumWidth: 240
                        Layout.fillWidth: false
                        prompt: qsTr("Search watchlist")
                        text: page.model.query
                        onTextChanged: page.model.query = text
                        onFocusedChanged: if (focused) list.currentIndex = -1
                    }
                }
            }

            Item {
                x: 16
                width: parent.width - 32
                height: stats.implicitHeight + 14

                StatGrid {
                    id: stats
                    objectName: "watchStats"
                    width: parent.width

                    StatCard {
                        title: qsTr("Watching")
                        value: page.model.unreadable ? "\u2014" : Number(page.model.total).toLocaleString(Qt.locale(), 'f', 0)
                        caption: qsTr("domains tracked")
                        icon: "binoculars"
                        tone: Theme.toneAccent
                        highlightsCaption: page.model.total !== 0
                    }
                    StatCard {
                        title: qsTr("Available now")
                        value: page.model.unreadable ? "\u2014" : Number(page.model.availableNow).toLocaleString(Qt.locale(), 'f', 0)
                        caption: qsTr("ready to register")
                        icon: "checkmark.circle"
                        tone: Theme.toneGreen
                        highlightsCaption: page.model.availableNow > 0
                    }
                    StatCard {
                        title: qsTr("Within 30 days")
                        value: page.model.unreadable ? "\u2014" : Number(page.model.withinThirtyDays).toLocaleString(Qt.locale(), 'f', 0)
                        caption: qsTr("possible drops")
                        icon: "hourglass"
                        tone: Theme.toneAccent
                        highlightsCaption: page.model.withinThirtyDays > 0
                    }
                    StatCard {
                        title: qsTr("Dropping")
                        value: page.model.unreadable ? "\u2014" : Number(page.model.dropping).toLocaleString(Qt.locale(), 'f', 0)
                        caption: qsTr("grace, redemption, pending")
                        icon: "timer"
                        tone: Theme.toneOrange
                        highlightsCaption: page.model.dropping > 0
                    }
                }
            }

            // No network: said once here, so each card keeps only its reason.
            Item {
                x: 26
                width: parent.width - 52
                height: offlineNote.visible ? offlineNote.implicitHeight + 10 : 0
                visible: offlineNote.visible
                OfflineNote {
                    id: offlineNote
                    objectName: "watchOfflineNote"
                    text: page.model.offlineNotice
                    room: parent.width
                }
            }
        }

        footer: Item {
            width: list.width
            height: page.model.emptyKind === EmptyKinds.EmptyKind.notEmpty ? 0 : empty.implicitHeight + 60

            EmptyState {
                id: empty
                readonly property bool unreadable: page.model.emptyKind === EmptyKinds.EmptyKind.unreadable
                objectName: unreadable ? "unreadableEmptyState"
                          : page.model.emptyKind === EmptyKinds.EmptyKind.nothingYet ? "radarEmptyState" : "noMatchEmptyState"
                visible: page.model.emptyKind !== EmptyKinds.EmptyKind.notEmpty
                y: 60
                width: parent.width
                height: implicitHeight
                icon: unreadable ? "warning" : page.model.emptyKind === EmptyKinds.EmptyKind.nothingYet ? "radar" : "filter"
                title: unreadable ? qsTr("Couldn't read your watchlist")
                     : page.model.emptyKind === EmptyKinds.EmptyKind.nothingYet ? qsTr("Nothing on your radar")
                                                                                 : qsTr("No matching domains")
                message: unreadable
                         ? qsTr("The store could not be read, so the domains you watch can't be shown. Nothing was removed.")
                         : page.model.emptyKind === EmptyKinds.EmptyKind.nothingYet
                         ? qsTr("Add a registered domain you'd like to own. Quillomere follows it through expiration, grace, redemption and deletion, and tells you the moment it's available.")
                         : qsTr("Try a different filter or search.")
                color: unreadable ? Theme.appOrange
                     : page.model.emptyKind === EmptyKinds.EmptyKind.nothingYet ? Theme.appAccent : Theme.secondaryText
            }
        }

        delegate: WatchCard {
            required property int index
            objectName: "watchCard-" + index
            x: 16
            width: list.width - 32
            compact: page.compact
            onClicked: page.openRequested(domain)
            ListView.onPooled: if (menu) menu.close()
        }
        // qmllint enable unqualified
    }
}
