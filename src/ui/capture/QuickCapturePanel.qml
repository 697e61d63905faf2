pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The Quick Capture panel: a frameless card above every other window. The name typed here is
// previewed under the user's extensions and saved as an idea with Return or "Save Idea".
// QuickCapturePanel (C++) shows, places and hides the window; the card's state is `model`, which
// starts a new card on every showing.
Window {
    id: window

    required property QuickCaptureModel model

    width: 560
    height: card.implicitHeight
    color: "transparent"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    title: qsTr("Quick Capture")

    // Every new card takes the keyboard a moment after it is shown.
    Connections {
        target: window.model
        function onCardChanged() {
            field.text = ""
            focusTimer.restart()
        }
    }
    Timer {
        id: focusTimer
        interval: 50
        onTriggered: field.forceActiveFocus()
    }

    // New Idea works here as in every window: a fresh card in place of this one.
    Shortcut {
        sequence: "Ctrl+N"
        onActivated: AppState.commands.newIdea()
    }

    Item {
        id: card
        objectName: "quickCaptureCard"
        width: 560
        implicitHeight: column.implicitHeight
        height: window.height
        focus: true
        Keys.onEscapePressed: window.model.close()

        Rectangle {
            id: surface
            anchors.fill: parent
            radius: 16
            color: Theme.floatingSurface
            border.width: 0.5
            border.color: Kit.withOpacity(Theme.primaryText, 0.1)
        }

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.topMargin: 16
                Layout.bottomMargin: 16
                spacing: 12
                IconTile {
                    icon: "capture"
                    color: Theme.appAccent
                    size: 34
                }
                TextField {
                    id: field
                    objectName: "quickCaptureField"
                    Layout.fillWidth: true
                    background: null
                    padding: 0
                    placeholderText: "yourname.com"
                    placeholderTextColor: Theme.tertiaryText
                    color: Theme.primaryText
                    selectionColor: Kit.withOpacity(Theme.appAccent, 0.35)
                    font.pixelSize: Theme.fontPageTitle
                    font.weight: Font.Medium
                    inputMethodHints: Qt.ImhNoPredictiveText
                    onTextEdited: window.model.name = text
                    Keys.onReturnPressed: window.model.save()
                    Keys.onEnterPressed: window.model.save()
                    Keys.onEscapePressed: window.model.close()
                }
                Spinner {
                    visible: window.model.isPreviewing
                    size: 14
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Kit.withOpacity(Theme.hairline, 0.6)
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                spacing: 10

                Text {
                    objectName: "quickCaptureHint"
                    visible: window.model.preview.count === 0
                    Layout.fillWidth: true
                    text: window.model.refusal !== "" ? window.model.refusal
                                                      : qsTr("Include the extension you want, e.g. lumen.studio")
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontCallout
                    color: window.model.refusal !== "" ? Theme.appOrange : Theme.secondaryText
                    elide: Text.ElideRight
                }
                ListView {
                    objectName: "quickCaptureChips"
                    visible: window.model.preview.count > 0
                    Layout.fillWidth: true
                    implicitHeight: 22
                    orientation: ListView.Horizontal
                    spacing: 5
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: window.model.preview
                    delegate: DotPill {
                        required property string domain
                        required property string availability
                        required property int index
                        objectName: "quickCaptureChip-" + index
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        text: window.model.chipText(domain)
                        tone: Theme.tones[window.model.chipTone(availability)]
                        loading: availability === "checking"
                        HoverHandler { id: chipHover }
                        ToolTip.visible: chipHover.hovered
                        ToolTip.text: window.model.chipToolTip(domain, availability)
                    }
                }
                // The chips scroll under their own clip; the key cap keeps its room and a gap.
                Item {
                    Layout.preferredWidth: 8
                }
                RowLayout {
                    objectName: "quickCaptureEscHint"
                    spacing: 5
                    Layout.minimumWidth: implicitWidth
                    Kbd { key: "esc" }
                    Text {
                        text: qsTr("to close")
                        font.pixelSize: Theme.fontSubheadline
                        color: Theme.tertiaryText
                    }
                }
                PillButton {
                    objectName: "quickCaptureSave"
                    kind: PillButton.Primary
                    text: qsTr("Save Idea")
                    enabled: window.model.candidate !== ""
                    onClicked: window.model.save()
                }
            }
        }

        // Covers the card once the idea is saved, until the panel closes.
        Rectangle {
            objectName: "quickCaptureSaved"
            anchors.fill: parent
            radius: 16
            color: Theme.floatingSurface
            opacity: window.model.saved ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            Column {
                anchors.centerIn: parent
                spacing: 8
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 28
                    height: 28
                    radius: 14
                    color: Theme.toneGreen.text
                    Symbol {
                        anchors.centerIn: parent
                        name: "checkmark"
                        size: 16
                        color: "white"
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Saved to Ideas")
                    font.pixelSize: Theme.fontBodyLarge
                    font.weight: Font.DemiBold
                    color: Theme.primaryText
                }
            }
        }
    }
}
