import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The watchlist screen (section "watchlist"), hosted by the main window's root view.
//
// Host contract: the root view makes a new WatchlistScreen each time the section changes to
// watchlist (empty search, filter all, sort drop, no add sheet) and keeps it while the section
// stays; it fills the detail column under the window's toolbar strip (anchors.fill) and
// receives nothing else: the shared state comes from the Quillomere.App singletons. Its
// navigation follows AppState.navigation.watchPath (a domain there opens its detail). The activity bell
// is the root view's.
//
// A placeholder until the watchlist screen is built.
Item {
    id: root

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 20

        PageHeader {
            Layout.fillWidth: true
            title: qsTr("Watchlist")
            subtitle: qsTr("Taken domains followed until they drop")
            icon: "watch"
            color: Theme.watchlistTint
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
