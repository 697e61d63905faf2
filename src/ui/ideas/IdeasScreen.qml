import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The ideas screen (section "ideas"), hosted by the main window's root view.
//
// Host contract: the root view makes a new IdeasScreen each time the section changes to ideas
// and keeps it while the section stays (choosing a collection in the sidebar while the ideas
// are shown keeps the screen: the list follows AppState.navigation.selectedProject); it fills the
// detail column under the window's toolbar strip and receives nothing else.
//
// The list, its filters and every rule of the page live in IdeasListModel; this file lays them
// out: the toolbar items (in the window's toolbar strip, above the screen), the list with its
// header, the capture hint, and the selected idea's panel beside the list from 900 points of
// width, floating over it below that.
Item {
    id: root

    readonly property alias model: ideas
    readonly property var selectedIdea: AppState.navigation.selectedIdea
    readonly property bool showsPanel: selectedIdea !== null
    readonly property bool panelBeside: ideas.panelBeside
    readonly property alias list: list

    // The idea sheet's starting collection is the sidebar's, when one is selected.
    function showNewIdea() {
        newIdeaHost.open()
    }

    // Escape from the list or the panel closes the panel; popups and sheets take theirs first.
    Keys.onEscapePressed: event => {
        event.accepted = AppState.navigation.selectedIdea !== null
        if (event.accepted)
            AppState.navigation.selectedIdea = null
    }

    IdeasListModel {
        id: ideas
        store: AppState.context
        navigation: AppState.navigation
        monitor: AppState.monitor
        operations: AppState.operations
        capture: AppState.capture
        width: root.width
        listWidth: listColumn.width
    }

    AppBackground {
        anchors.fill: parent
    }

    // The toolbar items after the activity bell: the filter menu and the new-idea button.
    Row {
        id: toolbarItems
        objectName: "ideasToolbar"
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: -40 + (40 - height) / 2
        spacing: 10

        FilterMenu {
            id: filterMenu
            objectName: "filterMenu"
            anchors.verticalCenter: parent.verticalCenter
            isActive: ideas.filtersActive
            model: ideas.filterMenu
            focusPolicy: Qt.StrongFocus
        }

        AbstractButton {
            id: newButton
            objectName: "newIdeaButton"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: addLabel.implicitWidth + 16
            implicitHeight: 28
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: qsTr("New idea")
            ToolTip.visible: hovered
            ToolTip.delay: 700
            ToolTip.text: qsTr("New idea")
            onClicked: root.showNewIdea()

            background: Rectangle {
                radius: 6
                color: newButton.hovered ? Kit.withOpacity(Theme.primaryText, 0.06) : "transparent"
                border.width: newButton.activeFocus ? 2 : 0
                border.color: Kit.withOpacity(Theme.appAccent, 0.6)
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

    Shortcut {
        sequence: "Ctrl+Shift+N"
        onActivated: root.showNewIdea()
    }


    // ------------------------------------------------------------------ the list column

    Item {
        id: listColumn
        objectName: "ideasListColumn"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: root.width - (root.showsPanel && root.panelBeside ? ideas.panelWidth : 0)

        Behavior on width {
            enabled: root.panelBeside
            NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
        }

        ListView {
            id: list
            objectName: "ideasList"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: hint.top
            clip: true
            model: ideas
            boundsBehavior: Flickable.StopAtBounds
            // Rows scrolled out wait in a pool for the next ideas instead of being made anew.
            reuseItems: true
            cacheBuffer: 0
            leftMargin: 16
            rightMargin: 16
            topMargin: 12
            bottomMargin: 12
            focus: true
            // No current row until the keyboard walks the list: a view with a current row gives it
            // the keyboard whenever rows change (a search narrowing, a check landing), which took
            // the keys away from the search field in its header, and it scrolls to that row on
            // opening, past the header.
            currentIndex: -1
            keyNavigationEnabled: false
            ScrollBar.vertical: ScrollBar {}

            // Unbound on purpose: in Qt 6.4 a Loader, a StackView and a view's header, footer and
            // sections cannot make a component bound to its file, so this file's components reach its
            // ids through their context, where those ids always resolve.
            // qmllint disable unqualified
            header: Column {
                width: list.width - list.leftMargin - list.rightMargin

                Item {
                    width: parent.width
                    height: header.implicitHeight + 8 + 22

                    PageHeader {
                        id: header
                        objectName: "ideasHeader"
                        x: 10
                        y: 8
                        width: parent.width - 20
                        title: ideas.title
                        subtitle: ideas.subtitle
                        icon: "idea"
                        color: Theme.ideasTint

                        SearchField {
                            id: search
                            objectName: "ideasSearch"
                            Layout.preferredWidth: 240
                            Layout.fillWidth: false
                            prompt: qsTr("Search ideas")
                            text: ideas.query
                            onTextChanged: ideas.query = text
                        }
                    }
                }

                // The column titles, over the rows' cells.
                Row {
                    x: 10
                    width: parent.width - 20
                    height: 15 + 8
                    spacing: 12

                    readonly property real domainWidth: width - (ideas.showsCollections ? 160 + spacing : 0) - 110
                                                        - spacing - (ideas.showsChecked ? 96 + spacing : 0) - 22 - spacing

                    ColumnTitle { width: Math.max(0, parent.domainWidth); text: qsTr("Domain") }
                    ColumnTitle { width: 160; visible: ideas.showsCollections; text: qsTr("Collections") }
                    ColumnTitle { width: 110; text: qsTr("Status") }
                    ColumnTitle { width: 96; visible: ideas.showsChecked; text: qsTr("Checked") }
                    Item { width: 22; height: 1 }
                }

                Item {
                    width: parent.width
                    visible: ideas.emptyKind !== EmptyKinds.EmptyKind.notEmpty
                    height: visible ? empty.implicitHeight + 60 : 0

                    EmptyState {
                        id: empty
                        objectName: "ideasEmpty"
                        y: 60
                        width: parent.width
                        icon: ideas.emptyKind === EmptyKinds.EmptyKind.nothingYet ? "idea" : "filter"
                        title: ideas.emptyKind === EmptyKinds.EmptyKind.nothingYet ? qsTr("No ideas yet") : qsTr("No matching ideas")
                        message: ideas.emptyKind === EmptyKinds.EmptyKind.nothingYet
                                 ? qsTr("Add a domain like lumenlabs.com. Quillomere checks it and your other extensions in the background.")
                                 : qsTr("Try a different filter, tag or search.")
                        color: ideas.emptyKind === EmptyKinds.EmptyKind.nothingYet ? Theme.appAccent : Theme.secondaryText
                    }
                }
            }

            delegate: IdeaRow {
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                objectName: "ideaRow-" + index
                listModel: ideas
                showsCollections: ideas.showsCollections
                showsChecked: ideas.showsChecked
                ListView.onPooled: if (menu) menu.close()
            }
            // qmllint enable unqualified
        }

        // The capture hint: Quick Capture from anywhere.
        AbstractButton {
            id: hint
            objectName: "captureHint"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            implicitHeight: hintRow.implicitHeight + 18
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            Accessible.name: qsTr("Quickly capture a domain from anywhere")
            onClicked: AppState.showQuickCapturePanel()

            background: Item {
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.hairline
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2
                    radius: 6
                    color: "transparent"
                    border.width: hint.activeFocus ? 2 : 0
                    border.color: Kit.withOpacity(Theme.appAccent, 0.6)
                }
            }
            // Nothing to defer: the control has no default part here, so naming one costs nothing.
            contentItem: Item { // qmllint disable deferred-property-id
                Row {
                    id: hintRow
                    x: 26
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Quickly capture a domain from anywhere with")
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: Theme.fontCallout
                    }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        Kbd { key: "Ctrl" }
                        Kbd { key: "Alt" }
                        Kbd { key: "D" }
                    }
                }
            }
        }
    }

    // ------------------------------------------------------------------ the detail panel

    // Beside the list: a column of its own with a divider along its leading edge.
    Rectangle {
        id: besideBackground
        visible: root.showsPanel && root.panelBeside
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        x: listColumn.width
        width: root.width - listColumn.width
        color: Kit.withOpacity(Theme.detailColumnBackground, 0.4)
    }

    // Floating: over the trailing edge of the list, with a shadow; nothing dims the list.
    BoxShadow {
        visible: root.showsPanel && !root.panelBeside && panelSlot.children.length > 0
        x: panelSlot.x - 4
        y: 0
        width: ideas.panelWidth
        height: root.height
        radius: 0
        blur: 18
        color: Qt.rgba(0, 0, 0, 0.12)
    }

    Item {
        id: panelSlot
        objectName: "ideaPanelSlot"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: ideas.panelWidth
        x: root.width - width

        // One panel per selected idea: selecting another idea makes a fresh one. A panel comes
        // in from the trailing edge and goes out to it; one on its way out takes no input, drops
        // its name (whoever looks the panel up finds the one that stays) and is drawn above the
        // new one, which it uncovers as it goes. (QQuickItem's stackAfter is not callable from
        // QML; z orders the drawing.)
        property Item current: null
        // The idea `current` shows.
        property var currentIdea: null
        readonly property var shownIdea: root.selectedIdea

        function showSelected() {
            if (current && currentIdea === shownIdea)
                return
            const leaving = current
            current = shownIdea ? holderComponent.createObject(panelSlot, { modelData: shownIdea }) : null
            currentIdea = current ? shownIdea : null
            if (leaving)
                leaving.leave()
        }

        onShownIdeaChanged: showSelected()
        Component.onCompleted: showSelected()

        // Unbound on purpose: in Qt 6.4 a Loader, a StackView and a view's header, footer and
        // sections cannot make a component bound to its file, so this file's components reach its
        // ids through their context, where those ids always resolve.
        // qmllint disable unqualified
        Component {
            id: holderComponent

            Item {
                id: holder
                required property var modelData
                property bool leaving: false
                width: panelSlot.width
                height: panelSlot.height
                enabled: !leaving

                function leave() {
                    leaving = true
                    z = 1
                    enter.stop()
                    exit.start()
                }

                Rectangle {
                    anchors.fill: parent
                    visible: !root.panelBeside || holder.leaving
                    color: Theme.floatingSurface
                }
                Rectangle {
                    width: 1
                    height: parent.height
                    color: Theme.hairline
                }
                IdeaDetailPanel {
                    objectName: holder.leaving ? "" : "ideaPanel"
                    anchors.fill: parent
                    anchors.leftMargin: 1
                    idea: holder.modelData
                }

                // In from the trailing edge.
                NumberAnimation on x {
                    id: enter
                    from: panelSlot.width
                    to: 0
                    duration: 250
                    easing.type: Easing.OutCubic
                }
                // Out to it.
                SequentialAnimation {
                    id: exit
                    NumberAnimation {
                        target: holder
                        property: "x"
                        to: panelSlot.width
                        duration: 220
                        easing.type: Easing.InCubic
                    }
                    ScriptAction { script: holder.destroy() }
                }
            }
        }
        // qmllint enable unqualified
    }

    component ColumnTitle: Text {
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: Theme.fontCallout
        font.weight: Font.Medium
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    // ------------------------------------------------------------------ the new-idea sheet

    DialogFrame {
        id: newIdeaHost
        objectName: "newIdeaSheetHost"

        contentItem: Loader {
            active: newIdeaHost.opened || newIdeaHost.visible
            focus: true
            // Unbound on purpose: in Qt 6.4 a Loader, a StackView and a view's header, footer and
            // sections cannot make a component bound to its file, so this file's components reach its
            // ids through their context, where those ids always resolve.
            // qmllint disable unqualified
            sourceComponent: NewIdeaSheet {
                objectName: "newIdeaSheet"
                initialCollection: AppState.navigation.selectedProject
                onFinished: newIdeaHost.close()
            }
            // qmllint enable unqualified
        }
    }
}
