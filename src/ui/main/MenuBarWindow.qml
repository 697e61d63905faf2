import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// The tray window: the monitor's status and a button that checks everything now, a capture
// field that saves an idea without the main window, four tiles, the short sections of domains
// that need the user (or the quiet message), and a footer. Every row leads into the main window
// at its place. MenuBarWindow (C++) makes the digest over the application's state, and shows,
// places and hides the window; what it shows is the digest's.
Window {
    id: window

    required property MenuBarDigest digest

    width: 380
    height: content.implicitHeight + 32
    minimumWidth: width
    maximumWidth: width
    color: Theme.windowBackground
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    title: "Quillomere"

    // Saves the field's text as an idea; the field keeps what was refused, and the toast below
    // says why.
    function submitCapture() {
        if (window.digest.submitCapture(captureField.text))
            captureField.clear()
    }

    onVisibleChanged: {
        if (visible)
            captureField.forceActiveFocus()
    }

    // StandardKey is the key-sequence enumeration QtQuick registers; this linter has no type for it.
    // qmllint disable unqualified
    Shortcut {
        sequences: [StandardKey.Cancel]
        context: Qt.WindowShortcut
        onActivated: window.close()
    }
    // qmllint enable unqualified

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 0.5
        border.color: Theme.hairline
        z: 1
    }

    ColumnLayout {
        id: content
        x: 16
        y: 16
        width: window.width - 32
        spacing: 14

        // Header: the mark, the name and the status, the check-everything button.
        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            AppIconMark {
                size: 34
            }
            ColumnLayout {
                spacing: 0
                Text {
                    text: "Quillomere"
                    textFormat: Text.PlainText
                    color: Theme.primaryText
                    font.pixelSize: Theme.fontHeadline
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "menuBarStatus"
                    text: window.digest.status
                    textFormat: Text.PlainText
                    color: Theme.secondaryText
                    font.pixelSize: Theme.fontCaption
                }
            }
            Item {
                Layout.fillWidth: true
            }
            T.AbstractButton {
                id: checkButton
                objectName: "menuBarCheckEverything"
                implicitWidth: 30
                implicitHeight: 30
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Check everything now"
                Keys.onReturnPressed: clicked()
                onClicked: window.digest.checkEverything()

                background: Rectangle {
                    radius: height / 2
                    color: checkButton.pressed ? Kit.withOpacity(Theme.primaryText, 0.12)
                         : checkButton.hovered ? Kit.withOpacity(Theme.primaryText, 0.08)
                                               : Theme.controlFill
                    border.width: 0.5
                    border.color: Theme.hairline

                    FocusRing {
                        control: checkButton
                        radius: height / 2
                    }
                }
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        icon: "refresh"
                        size: 16
                        color: Theme.primaryText
                    }
                }
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Check everything now"
            }
        }

        // The capture field, on a capsule.
        Rectangle {
            id: capture
            objectName: "menuBarCapture"
            Layout.fillWidth: true
            // As tall with "Save" as without it: the window does not jump while typing.
            implicitHeight: Math.max(captureField.implicitHeight, saveButton.implicitHeight) + 18
            radius: height / 2
            color: Theme.controlFill
            border.width: 0.5
            border.color: captureField.activeFocus ? Kit.withOpacity(Theme.appGold, 0.7) : Theme.hairline

            RowLayout {
                id: captureRow
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 9
                anchors.bottomMargin: 9
                spacing: 8

                Icon {
                    icon: "capture"
                    size: 18
                    color: Theme.appGold
                }
                TextField {
                    id: captureField
                    objectName: "menuBarCaptureField"
                    Layout.fillWidth: true
                    background: null
                    padding: 0
                    placeholderText: "Capture an idea\u2026"
                    placeholderTextColor: Theme.tertiaryText
                    color: Theme.primaryText
                    selectionColor: Kit.withOpacity(Theme.appGold, 0.35)
                    font.pixelSize: Theme.fontBody
                    inputMethodHints: Qt.ImhNoPredictiveText
                    Keys.onReturnPressed: window.submitCapture()
                    Keys.onEnterPressed: window.submitCapture()
                }
                T.Button {
                    id: saveButton
                    objectName: "menuBarSave"
                    // Any text shows it, spaces too; only the save decides what they are worth.
                    visible: captureField.text !== ""
                    text: "Save"
                    implicitWidth: saveLabel.implicitWidth + 20
                    implicitHeight: 22
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Keys.onReturnPressed: clicked()
                    onClicked: window.submitCapture()

                    background: Rectangle {
                        radius: height / 2
                        color: saveButton.pressed ? Qt.darker(Theme.appGold, 1.15)
                             : saveButton.hovered ? Qt.lighter(Theme.appGold, 1.08) : Theme.appGold

                        FocusRing {
                            control: saveButton
                            radius: height / 2
                        }
                    }
                    // Nothing to defer: the control has no default part here, so naming one costs nothing.
                    contentItem: Text { // qmllint disable deferred-property-id
                        id: saveLabel
                        text: saveButton.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: "white"
                        font.pixelSize: Theme.fontCallout
                        font.weight: Font.DemiBold
                    }
                }
            }
        }

        // The four tiles.
        RowLayout {
            objectName: "menuBarTiles"
            Layout.fillWidth: true
            spacing: 8

            Repeater {
                model: window.digest.tiles

                Rectangle {
                    id: tile
                    required property var modelData
                    readonly property color tint: Theme[modelData.colorName]
                    objectName: "menuBarTile" + modelData.label
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: tileColumn.implicitHeight + 20
                    radius: 14
                    color: Kit.withOpacity(tile.tint, 0.08)

                    Column {
                        id: tileColumn
                        anchors.centerIn: parent
                        spacing: 4

                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            icon: tile.modelData.icon
                            size: 22
                            color: tile.tint
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tile.modelData.figureText
                            textFormat: Text.PlainText
                            color: Theme.primaryText
                            font.pixelSize: Theme.fontTitle2
                            font.bold: true
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tile.modelData.label
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            // The caption2 size.
                            font.pixelSize: Theme.fontCaption - 1
                        }
                    }
                }
            }
        }

        // The sections, or the quiet message.
        ListView {
            id: sections
            objectName: "menuBarSections"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 300)
            visible: !window.digest.empty
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            model: window.digest
            activeFocusOnTab: false
            keyNavigationEnabled: false
            ScrollBar.vertical: ScrollBar {
                policy: sections.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            section.property: "section"
            // Unbound on purpose: in Qt 6.4 a Loader, a StackView and a view's header, footer and
            // sections cannot make a component bound to its file, so this file's components reach its
            // ids through their context, where those ids always resolve.
            // qmllint disable unqualified
            section.delegate: Text {
                required property string section
                width: ListView.view ? ListView.view.width : 0
                // 14 between sections, none above the first.
                topPadding: section === window.digest.firstSection ? 0 : 14
                bottomPadding: 4
                text: section.toUpperCase()
                textFormat: Text.PlainText
                color: Theme.secondaryText
                // The caption2 size.
                font.pixelSize: Theme.fontCaption - 1
                font.weight: Font.DemiBold
            }

            delegate: T.AbstractButton {
                id: row
                required property int index
                required property string iconKey
                required property string colorName
                required property string title
                required property string trailing
                required property string domain
                objectName: "menuBarRow:" + title + ":" + trailing
                width: ListView.view ? ListView.view.width - (sections.interactive ? 10 : 0) : 0
                implicitHeight: rowContent.implicitHeight + 10
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                activeFocusOnTab: true
                Accessible.name: title
                Keys.onReturnPressed: clicked()
                onClicked: window.digest.open(index)

                background: Rectangle {
                    radius: 6
                    color: row.pressed ? Kit.withOpacity(Theme.primaryText, 0.08)
                         : row.hovered ? Kit.withOpacity(Theme.primaryText, 0.05) : "transparent"

                    FocusRing {
                        control: row
                        inset: 0
                    }
                }
                // Nothing to defer: the control has no default part here, so naming one costs nothing.
                contentItem: RowLayout { // qmllint disable deferred-property-id
                    id: rowContent
                    spacing: 10

                    Icon {
                        icon: row.iconKey
                        size: 18
                        color: Theme[row.colorName]
                    }
                    Text {
                        Layout.fillWidth: true
                        text: row.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.primaryText
                        font.pixelSize: Theme.fontCallout
                        font.weight: Font.Medium
                    }
                    Text {
                        text: row.trailing
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        color: Theme.secondaryText
                        font.pixelSize: Theme.fontCaption
                    }
                }
            }
            // qmllint enable unqualified
        }

        RowLayout {
            objectName: "menuBarQuiet"
            visible: window.digest.empty
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 10

            Icon {
                icon: "tick"
                size: 20
                color: Theme.systemGreen
            }
            Text {
                Layout.fillWidth: true
                text: "All quiet. Nothing needs you right now."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.secondaryText
                font.pixelSize: Theme.fontCallout
            }
        }

        // Room for the toast while one shows, so that it covers neither the sections nor the
        // quiet message.
        Item {
            id: toastRoom
            objectName: "menuBarToastRoom"
            visible: !!AppState.toasts.toast
            Layout.fillWidth: true
            Layout.preferredHeight: 44
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hairline
        }

        // Footer.
        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 2
            spacing: 4

            MenuBarFooterButton {
                objectName: "menuBarOpenProductPage"
                text: "Open Quillomere"
                iconKey: "arrowUpRight"
                onClicked: window.digest.openProductPage()
            }
            MenuBarFooterButton {
                objectName: "menuBarQuickCapture"
                text: "Quick Capture"
                iconKey: "capture"
                onClicked: AppState.showQuickCapturePanel()
            }
            Item {
                Layout.fillWidth: true
            }
            MenuBarFooterButton {
                objectName: "menuBarQuit"
                text: "Quit"
                onClicked: Qt.quit()
            }
        }
    }

    // A refused capture says why here: the main window, where toasts usually show, is most
    // often closed while the user types in this one.
    ToastHost {
        objectName: "menuBarToastHost"
        width: window.width
        // The toast's lower edge on the room's (the host keeps it 28 above its own).
        height: toastRoom.visible ? content.y + toastRoom.y + toastRoom.height + 28 : window.height - 36
        toast: AppState.toasts.toast
        z: 2
    }
}
