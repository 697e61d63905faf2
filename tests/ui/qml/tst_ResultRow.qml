import QtQuick
import QtQuick.Controls
import QtTest
import Quillomere.Kit

// The result row and its actions menu, driven by real clicks against the test's own store
// (`testStore`, with `testActions.watch` standing in for the application's operation).
Item {
    id: root
    width: 640
    height: 400

    readonly property DomainIndex index: Kit.domainIndex(testStore)

    Column {
        width: 600
        spacing: 8

        DomainResultRow {
            id: registered
            width: parent.width
            domain: "taken-example.com"
            availability: "registered"
            expiresAt: new Date(2027, 2, 4, 12)
            domainIndex: root.index
            onWatchRequested: domain => testActions.watch(domain)
            onCopyRequested: domain => copies.push(domain)
        }
        DomainResultRow {
            id: checking
            width: parent.width
            domain: "pending-example.com"
            availability: "checking"
            domainIndex: root.index
        }
        DomainResultRow {
            id: available
            width: parent.width
            domain: "free-example.io"
            availability: "available"
            domainIndex: root.index
            onSaveIdeaRequested: domain => saved.push(domain)
        }
    }

    // A clickable row around a domain: the press is the row's, not a selection's.
    MouseArea {
        id: clickableDomain
        y: 300
        width: 300
        height: 30
        DomainText {
            id: plainDomain
            anchors.verticalCenter: parent.verticalCenter
            domain: "click-through.com"
        }
    }

    SignalSpy {
        id: rowClicks
        target: clickableDomain
        signalName: "clicked"
    }

    property var copies: []
    property var saved: []

    TestCase {
        name: "ResultRow"
        when: windowShown

        function settle() {
            grabImage(root)
        }

        function child(item, name) {
            return findChild(item, name)
        }

        function test_watchTurnsIntoWatching() {
            settle()
            const button = child(registered, "quickAction")
            compare(button.text, "Watch")
            verify(button.enabled)
            mouseClick(button)
            tryCompare(button, "text", "Watching")
            verify(!button.enabled)
            verify(registered.watched)
            verify(registered.look.showsWatching)
            // The menu now offers "Add to Watchlist" disabled.
            mouseClick(child(registered, "menuButton"))
            tryCompare(registered.menu, "opened", true)
            waitForRendering(registered.menu.contentItem)
            compare(registered.menu.itemAt(0).text, "Add to Watchlist")
            verify(!registered.menu.itemAt(0).enabled)
            verify(registered.menu.itemAt(1).enabled)
            registered.menu.close()
            tryCompare(registered.menu, "visible", false)
        }

        function test_checkingRowHasOnlyTheContextMenu() {
            settle()
            verify(!child(checking, "quickAction").visible)
            verify(!child(checking, "menuButton").visible)
            compare(checking.menu, null)
            mouseClick(checking, checking.width - 40, checking.height / 2, Qt.RightButton)
            tryCompare(checking.menu, "opened", true)
            checking.menu.close()
            tryCompare(checking.menu, "visible", false)
        }

        function test_saveIdeaAndCopyDomain() {
            settle()
            mouseClick(child(available, "quickAction"))
            compare(root.saved, ["free-example.io"])

            // The "…" button opens the menu; "Copy Domain" hands over exactly the domain.
            mouseClick(child(registered, "menuButton"))
            tryCompare(registered.menu, "opened", true)
            const copy = registered.menu.itemAt(3)
            compare(copy.text, "Copy Domain")
            waitForRendering(copy)
            mouseClick(copy)
            compare(root.copies, ["taken-example.com"])
            tryCompare(registered.menu, "visible", false)
        }

        function test_pressOnTheDomainReachesTheRow() {
            settle()
            mouseClick(clickableDomain, 10, clickableDomain.height / 2)
            compare(rowClicks.count, 1)
            verify(!plainDomain.activeFocus)
        }
    }
}
