pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Quillomere.Kit

// The actions offered for one checked domain: save it as an idea, watch it, record it as owned,
// copy it, open it in the browser. Which entries show and which are disabled comes from
// Kit.domainActions; the menu only reports the chosen action, and its owner calls the
// application's operation.
Menu {
    id: root

    property string domain
    // The raw value of the lookup's availability.
    property string availability: "checking"
    property bool canSaveIdea: true
    property bool watched: false
    property bool owned: false

    readonly property var entries: Kit.domainActions(availability, canSaveIdea, watched, owned)

    signal saveIdeaRequested(string domain)
    signal watchRequested(string domain)
    signal addToPortfolioRequested(string domain)
    signal copyRequested(string domain)
    signal openInBrowserRequested(string domain)

    function trigger(action) {
        switch (action) {
        case "saveIdea": root.saveIdeaRequested(root.domain); break
        case "watch": root.watchRequested(root.domain); break
        case "addToPortfolio": root.addToPortfolioRequested(root.domain); break
        case "copy": root.copyRequested(root.domain); break
        case "openInBrowser": root.openInBrowserRequested(root.domain); break
        }
    }

    // The entries change in kind and number, so the items are made afresh each time; but not while
    // the menu shows: the chosen action itself may change them ("I Own This Domain" makes the
    // domain owned), and an item taken away while it is being triggered leaves the menu open.
    function rebuild() {
        if (root.visible) {
            d.stale = true
            return
        }
        d.stale = false
        while (root.count > 0) {
            const old = root.takeItem(0)
            if (old)
                old.destroy()
        }
        for (let i = 0; i < entries.length; ++i) {
            const entry = entries[i]
            if (entry.divider)
                root.addItem(separatorItem.createObject(root.contentItem))
            else
                root.addItem(actionItem.createObject(root.contentItem, { actionName: entry.action, text: entry.title,
                                                             symbol: entry.systemImage, enabled: entry.enabled }))
        }
    }

    onEntriesChanged: rebuild()
    onClosed: if (d.stale) rebuild()
    Component.onCompleted: rebuild()

    QtObject {
        id: d
        property bool stale: false
    }

    Component {
        id: separatorItem
        MenuSeparator {}
    }

    Component {
        id: actionItem
        MenuItem {
            property string actionName
            property string symbol
            objectName: "domainAction-" + actionName
            icon.source: Kit.symbolSource(symbol, Theme.primaryText)
            icon.width: 14
            icon.height: 14
            icon.color: "transparent"
            onTriggered: root.trigger(actionName)
        }
    }
}
