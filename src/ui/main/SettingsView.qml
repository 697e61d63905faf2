pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The content of the settings window: one scrolling form of eight sections. Every control
// writes straight into the settings through SettingsModel; the readers of each setting pick it
// up themselves.
//
// Host contract: the settings window (SettingsWindow.qml) holds one SettingsView, made afresh
// each time the window opens, and sizes itself to the view's implicit size; it receives
// nothing: the shared state and the settings come from the Quillomere.App singletons.
//
// The window shows the current toast itself: the login item, import and export report there,
// and the main window may be closed.
Item {
    id: root

    readonly property var model: SettingsModel
    // Read with every value, so a write made anywhere shows at once.
    readonly property int revision: SettingsModel.revision

    implicitWidth: 580
    implicitHeight: 660

    // The view is made each time the window opens: the login item is read afresh then.
    Component.onCompleted: SettingsModel.refreshLaunchAtLogin()

    AppBackground {
        anchors.fill: parent
    }

    Flickable {
        id: flick
        objectName: "settingsScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        // The control that takes the keyboard focus comes into view.
        function reveal(item) {
            if (!item || !form.contains(form.mapFromItem(item, 0, 0)))
                return
            const top = item.mapToItem(flick.contentItem, 0, 0).y - 12
            const bottom = top + item.height + 24
            if (top < flick.contentY)
                flick.contentY = Math.max(0, top)
            else if (bottom > flick.contentY + flick.height)
                flick.contentY = Math.min(flick.contentHeight - flick.height, bottom - flick.height)
        }

        Connections {
            target: root.Window.window
            function onActiveFocusItemChanged() { flick.reveal(root.Window.window.activeFocusItem) }
        }

        ColumnLayout {
            id: form
            x: 20
            y: 20
            width: flick.width - 40
            spacing: 18

            // ---------------------------------------------------------------- General
            SettingsSection {
                objectName: "sectionGeneral"
                title: qsTr("General")

                SettingsRow {
                    title: qsTr("Appearance")
                    symbol: "circle.lefthalf.filled"
                    SettingsPicker {
                        objectName: "appearancePicker"
                        title: qsTr("Appearance")
                        options: SettingsModel.appearanceOptions
                        currentIndex: (root.revision, SettingsModel.appearanceIndex)
                        onPicked: (index) => SettingsModel.appearanceIndex = index
                    }
                }
                SettingsRow {
                    title: qsTr("Show in the system tray")
                    symbol: "menubar.rectangle"
                    SettingsSwitch {
                        objectName: "showInMenuBarSwitch"
                        text: qsTr("Show in the system tray")
                        checked: (root.revision, SettingsModel.showInMenuBar)
                        onToggled: {
                            SettingsModel.showInMenuBar = checked
                            checked = Qt.binding(() => (root.revision, SettingsModel.showInMenuBar))
                        }
                    }
                }
                SettingsRow {
                    title: qsTr("Open at login")
                    symbol: "power"
                    SettingsSwitch {
                        objectName: "launchAtLoginSwitch"
                        text: qsTr("Open at login")
                        checked: SettingsModel.launchAtLogin
                        onToggled: {
                            SettingsModel.launchAtLogin = checked
                            checked = Qt.binding(() => SettingsModel.launchAtLogin)
                        }
                    }
                }
                SettingsRow {
                    objectName: "hotKeyRow"
                    title: SettingsModel.hotKeyTitle
                    symbol: "bolt"
                    subtitle: SettingsModel.hotKeyNote
                    subtitleColor: Theme.appOrangeText
                    SettingsSwitch {
                        objectName: "hotKeySwitch"
                        text: qsTr("Quick Capture shortcut")
                        checked: (root.revision, SettingsModel.quickCaptureHotKey)
                        onToggled: {
                            SettingsModel.quickCaptureHotKey = checked
                            checked = Qt.binding(() => (root.revision, SettingsModel.quickCaptureHotKey))
                        }
                    }
                }
            }

            // ---------------------------------------------------------------- Default extensions
            SettingsSection {
                objectName: "sectionExtensions"
                title: qsTr("Default extensions")
                footer: qsTr("Capture, ideas and Quick Capture check these extensions, in this order.")

                Item {
                    Layout.fillWidth: true
                    implicitHeight: editor.implicitHeight + 24
                    DefaultExtensionsEditor {
                        id: editor
                        x: 14
                        y: 12
                        width: parent.width - 28
                    }
                }
            }

            // ---------------------------------------------------------------- Monitoring
            SettingsSection {
                objectName: "sectionMonitoring"
                title: qsTr("Monitoring")

                SettingsRow {
                    title: qsTr("Check domains")
                    symbol: "arrow.clockwise"
                    SettingsPicker {
                        objectName: "intervalPicker"
                        title: qsTr("Check domains")
                        options: SettingsModel.intervalOptions
                        currentIndex: (root.revision, SettingsModel.intervalIndex)
                        onPicked: (index) => SettingsModel.intervalIndex = index
                    }
                }
                Repeater {
                    model: SettingsModel.monitoringDays
                    delegate: DayRow {
                        revision: root.revision
                    }
                }
                SettingsRow {
                    objectName: "checkRow"
                    title: qsTr("Check everything now")
                    symbol: "checkmark.circle"
                    subtitle: (Presentation.tick, SettingsModel.lastSweepText)
                    PillButton {
                        objectName: "checkNowButton"
                        text: SettingsModel.checkButtonText
                        enabled: !SettingsModel.checking
                        height: 26
                        implicitHeight: 26
                        onClicked: SettingsModel.checkNow()
                    }
                }
            }

            // ---------------------------------------------------------------- Lifecycle estimates
            SettingsSection {
                objectName: "sectionLifecycle"
                title: qsTr("Lifecycle estimates")
                footer: qsTr("Typical gTLD periods. Country-code extensions vary, so adjust these to match the registries you watch.")

                Repeater {
                    model: SettingsModel.lifecycleDays
                    delegate: DayRow {
                        revision: root.revision
                    }
                }
            }

            // ---------------------------------------------------------------- Notifications
            SettingsSection {
                objectName: "sectionNotifications"
                title: qsTr("Notifications")

                SettingsRow {
                    title: qsTr("Desktop notifications")
                    symbol: "bell.badge"
                    SettingsSwitch {
                        objectName: "notifyDesktopSwitch"
                        text: qsTr("Desktop notifications")
                        checked: (root.revision, SettingsModel.notifyDesktop)
                        onToggled: {
                            SettingsModel.notifyDesktop = checked
                            checked = Qt.binding(() => (root.revision, SettingsModel.notifyDesktop))
                        }
                    }
                }
                SettingsRow {
                    title: qsTr("In-app activity alerts")
                    symbol: "tray"
                    SettingsSwitch {
                        objectName: "notifyInAppSwitch"
                        text: qsTr("In-app activity alerts")
                        checked: (root.revision, SettingsModel.notifyInApp)
                        onToggled: {
                            SettingsModel.notifyInApp = checked
                            checked = Qt.binding(() => (root.revision, SettingsModel.notifyInApp))
                        }
                    }
                }
                SettingsRow {
                    objectName: "testRow"
                    title: qsTr("Test notification")
                    symbol: "paperplane"
                    subtitle: SettingsModel.hasTestResult ? SettingsModel.testMessage : ""
                    subtitleColor: SettingsModel.testSucceeded ? Theme.secondaryText : Theme.toneOrange.text
                    PillButton {
                        objectName: "sendTestButton"
                        text: qsTr("Send Test")
                        height: 26
                        implicitHeight: 26
                        onClicked: SettingsModel.sendTestNotification()
                    }
                }
                SettingsRow {
                    objectName: "notificationSettingsRow"
                    visible: SettingsModel.offersNotificationSettings
                    title: ""
                    PillButton {
                        objectName: "openNotificationSettingsButton"
                        text: qsTr("Open Notification Settings…")
                        height: 26
                        implicitHeight: 26
                        onClicked: SettingsModel.openNotificationSettings()
                    }
                }
            }

            // ---------------------------------------------------------------- Notify me when
            SettingsSection {
                objectName: "sectionNotifyWhen"
                title: qsTr("Notify me when")

                Repeater {
                    model: SettingsModel.notifyKinds
                    delegate: SettingsRow {
                        id: kindRow
                        required property var modelData
                        title: modelData.title
                        icon: Presentation.eventKindIcon(modelData.kindRaw)
                        iconColor: Presentation.eventKindColor(modelData.kindRaw, Theme.dark)
                        SettingsSwitch {
                            objectName: "notify-" + kindRow.modelData.kindRaw
                            text: kindRow.modelData.title
                            checked: (root.revision, SettingsModel.notifies(kindRow.modelData.kindRaw))
                            onToggled: {
                                SettingsModel.setNotifies(kindRow.modelData.kindRaw, checked)
                                checked = Qt.binding(() => (root.revision, SettingsModel.notifies(kindRow.modelData.kindRaw)))
                            }
                        }
                    }
                }
            }

            // ---------------------------------------------------------------- Updates
            SettingsSection {
                objectName: "sectionUpdates"
                title: qsTr("Updates")
                footer: SettingsModel.updatesFooter

                SettingsRow {
                    title: qsTr("Check for updates automatically")
                    symbol: "arrow.down.circle"
                    SettingsSwitch {
                        objectName: "automaticChecksSwitch"
                        text: qsTr("Check for updates automatically")
                        checked: SettingsModel.updater ? SettingsModel.updater.automaticChecks : false
                        enabled: SettingsModel.updater !== null
                        onToggled: {
                            SettingsModel.updater.automaticChecks = checked
                            checked = Qt.binding(() => SettingsModel.updater ? SettingsModel.updater.automaticChecks : false)
                        }
                    }
                }
                SettingsRow {
                    title: qsTr("Download and install updates automatically")
                    symbol: "arrow.down.app"
                    SettingsSwitch {
                        objectName: "automaticDownloadsSwitch"
                        text: qsTr("Download and install updates automatically")
                        checked: SettingsModel.updater ? SettingsModel.updater.automaticDownloads : false
                        enabled: SettingsModel.updater !== null && SettingsModel.updater.automaticChecks
                        onToggled: {
                            SettingsModel.updater.automaticDownloads = checked
                            checked = Qt.binding(() => SettingsModel.updater ? SettingsModel.updater.automaticDownloads : false)
                        }
                    }
                }
                SettingsRow {
                    objectName: "versionRow"
                    title: SettingsModel.versionText
                    symbol: "sparkles"
                    subtitle: (Presentation.tick, SettingsModel.updateCheckText)
                    PillButton {
                        objectName: "updateCheckButton"
                        text: qsTr("Check Now")
                        enabled: SettingsModel.updater !== null && SettingsModel.updater.canCheckForUpdates
                        height: 26
                        implicitHeight: 26
                        onClicked: SettingsModel.updater.checkNow()
                    }
                }
            }

            // ---------------------------------------------------------------- Data
            SettingsSection {
                objectName: "sectionData"
                title: qsTr("Data")

                SettingsRow {
                    title: qsTr("Import from CSV or Excel")
                    symbol: "square.and.arrow.down"
                    PillButton {
                        objectName: "importButton"
                        text: qsTr("Import…")
                        height: 26
                        implicitHeight: 26
                        onClicked: AppState.commands.presentImportPanel()
                    }
                }
                SettingsRow {
                    title: qsTr("Export your data")
                    symbol: "square.and.arrow.up"
                    PillButton {
                        id: exportButton
                        objectName: "exportButton"
                        text: qsTr("Export")
                        height: 26
                        implicitHeight: 26
                        // Under the button, its trailing edge with the button's.
                        onClicked: exportMenu.popup(exportButton, exportButton.width - exportMenu.implicitWidth,
                                                    exportButton.height + 2)

                        // The command list's entries, a divider, then its "everything" item.
                        Menu {
                            id: exportMenu
                            objectName: "settingsExportMenu"

                            Repeater {
                                model: Array.from(AppState.commands.exportItems).filter(command => command.kind === MenuCommandKinds.MenuCommandKind.entry)
                                delegate: MenuItem {
                                    required property var modelData
                                    text: modelData.title
                                    onTriggered: AppState.commands.runExportItem(modelData.index)
                                }
                            }
                            MenuSeparator {}
                            MenuItem {
                                readonly property var command: Array.from(AppState.commands.exportItems).find(command => command.kind === MenuCommandKinds.MenuCommandKind.everything)
                                text: command.title
                                onTriggered: AppState.commands.runExportItem(command.index)
                            }
                        }
                    }
                }
            }
        }
    }

    ToastHost {
        anchors.fill: parent
        toast: AppState.toasts.toast
    }

    // One row of day counts: the count and a stepper that keeps to the setting's range.
    component DayRow: SettingsRow {
        id: dayRow
        required property var modelData
        property int revision: 0
        readonly property int days: (revision, SettingsModel.days(modelData.key))

        objectName: "dayRow-" + modelData.key
        title: modelData.title
        symbol: modelData.icon

        Text {
            objectName: "daysText"
            Layout.alignment: Qt.AlignVCenter
            text: SettingsModel.daysText(dayRow.days)
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: Theme.fontBody
        }
        DayStepper {
            objectName: "stepper-" + dayRow.modelData.key
            title: dayRow.modelData.title
            value: dayRow.days
            from: dayRow.modelData.minimum
            to: dayRow.modelData.maximum
            onStepped: (value) => SettingsModel.setDays(dayRow.modelData.key, value)
        }
    }
}
