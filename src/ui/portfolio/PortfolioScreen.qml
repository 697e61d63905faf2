import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The portfolio screen (section "portfolio"), hosted by the main window's root view.
//
// Host contract: the root view makes a new PortfolioScreen each time the section changes to
// portfolio and keeps it while the section stays; it fills the detail column under the window's
// toolbar strip (anchors.fill) and receives nothing else: the shared state comes from the
// Quillomere.App singletons. Its navigation follows AppState.navigation.portfolioPath (a domain there
// opens its detail). The activity bell is the root view's.
//
// A placeholder until the portfolio screen is built.
Item {
    id: root

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 20

        PageHeader {
            Layout.fillWidth: true
            title: qsTr("Portfolio")
            subtitle: qsTr("Owned domains, renewals and health")
            icon: "portfolio"
            color: Theme.portfolioTint
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
