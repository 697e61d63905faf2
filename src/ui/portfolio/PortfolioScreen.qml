import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// The portfolio screen (section "portfolio"), hosted by the main window's root view.
//
// Host contract: the root view makes a new PortfolioScreen each time the section changes to
// portfolio (empty search, filter all, sort by renewal date, no add sheet) and keeps it while the section
// stays; it fills the detail column under the window's toolbar strip (anchors.fill) and
// receives nothing else: the shared state comes from the Quillomere.App singletons. Its
// navigation follows AppState.navigation.portfolioPath (a domain there opens its detail). The activity bell
// is the root view's.
//
// The stack mirrors the path both ways: a change of the path (a card, the menu bar, a clicked
// notification or activity row) pushes and pops pages, and going back here shortens the path.
// The filter menu and the add button stand in the window's toolbar strip on the list level only.
Item {
    id: root

    readonly property alias stack: stack
    readonly property alias model: portfolio
    readonly property bool atList: stack.atRoot
    readonly property bool sheetOpen: addFrame.visible

    PortfolioModel {
        id: portfolio
        store: AppState.context
        monitor: AppState.monitor
    }

    function open(domain) {
        AppState.navigation.pushPath(SidebarSections.SidebarSection.portfolio, domain)
    }
    function back() {
        AppState.navigation.popPath(SidebarSections.SidebarSection.portfolio)
    }
    function showAddSheet() {
        addLoader.active = true
        addFrame.open()
    }


    // Renewal day counts move on when the clock passes midnight.
    Connections {
        target: Presentation
        function onTickChanged() { portfolio.followClock() }
    }

    PathStack {
        id: stack
        objectName: "portfolioStack"
        anchors.fill: parent
        path: AppState.navigation.portfolioPath
        pageComponent: detailPage
        focus: true
        // Escape leaves a detail once its menus and dialogs have had the key.
        Keys.onEscapePressed: (event) => {
            if (root.atList) {
                event.accepted = false
                return
            }
            root.back()
        }
        initialItem: PortfolioPage {
            objectName: "portfolioPage"
            model: portfolio
            onOpenRequested: (domain) => root.open(domain)
        }
    }

    Component {
        id: detailPage
        OwnedDetailPage {
            objectName: "ownedDetailPage"
        }
    }

    // The screen's part of the window's toolbar strip, which lies just above the screen: the back
    // control after the bell on a detail, the filter menu and the add button at the trailing end
    // of the list level.
    T.AbstractButton {
        id: backButton
        objectName: "portfolioBackButton"
        visible: !root.atList
        x: 56
        y: -40 + (40 - height) / 2
        implicitWidth: backRow.implicitWidth + 16
        implicitHeight: 28
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: qsTr("Back")
        Keys.onReturnPressed: clicked()
        Keys.onSpacePressed: clicked()
        onClicked: root.back()

        background: Rectangle {
            radius: 6
            color: backButton.hovered ? Kit.withOpacity(Theme.primaryText, 0.06) : "transparent"
            FocusRing { control: backButton }
        }
        // Nothing to defer: the control has no default part here, so naming one costs nothing.
        contentItem: Item { // qmllint disable deferred-property-id
            Row {
                id: backRow
                anchors.centerIn: parent
                spacing: 4
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.down"
                    rotation: 90
                    size: 12
                    color: Theme.primaryText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Portfolio")
                    textFormat: Text.PlainText
                    color: Theme.primaryText
                    font.pixelSize: Theme.fontBody
                }
            }
        }
    }

    Row {
        id: toolbarItems
        objectName: "portfolioToolbar"
        visible: root.atList
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: -40 + (40 - height) / 2
        spacing: 8

        FilterMenu {
            id: filterMenu
            objectName: "portfolioFilterMenu"
            isActive: portfolio.filtersActive
            model: portfolio.filterMenu
            focusPolicy: Qt.StrongFocus
            Keys.onReturnPressed: clicked()
            Keys.onSpacePressed: clicked()
        }

        T.AbstractButton {
            id: addButton
            objectName: "addOwnedButton"
            implicitWidth: addLabel.implicitWidth + 16
            implicitHeight: 28
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: qsTr("Add a domain you own")
            Keys.onReturnPressed: clicked()
            Keys.onSpacePressed: clicked()
            onClicked: root.showAddSheet()

            ToolTip.visible: hovered
            ToolTip.delay: 700
            ToolTip.text: qsTr("Add a domain you own")

            background: Rectangle {
                radius: 6
                color: addButton.hovered ? Kit.withOpacity(Theme.primaryText, 0.06) : "transparent"
                FocusRing { control: addButton }
            }
            // Nothing to defer: the control has no default part here, so naming one costs nothing.
            contentItem: Item { // qmllint disable deferred-property-id
                AddLabel {
                    id: addLabel
                    anchors.centerIn: parent
                }
            }
        }
    }

    DialogFrame {
        id: addFrame
        objectName: "addOwnedSheet"

        // Nothing to defer: the control has no default part here, so naming one costs nothing.
        contentItem: Loader { // qmllint disable deferred-property-id
            id: addLoader
            active: false
            focus: true
            // Unbound on purpose: in Qt 6.4 a Loader, a StackView and a view's header, footer and
            // sections cannot make a component bound to its file, so this file's components reach its
            // ids through their context, where those ids always resolve.
            // qmllint disable unqualified
            sourceComponent: AddOwnedSheet {
                model: portfolio
                onFinished: addFrame.close()
            }
            // qmllint enable unqualified
        }
        onClosed: addLoader.active = false
    }
}
