import QtQuick
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The last page of the tour: the default extensions, the menu-bar icon, the Quick Capture
// shortcut and whether notifications reach the user. Every control writes its setting at once.
Item {
    id: page

    readonly property int revision: SettingsModel.revision

    // Read each time the page comes on screen.
    Component.onCompleted: SettingsModel.refreshNotificationStatus()

    ColumnLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        spacing: 24

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Make it yours")
                textFormat: Text.PlainText
                color: Theme.primaryText
                font.pixelSize: Theme.fontIntroTitle
                font.weight: Font.DemiBold
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("You can change any of these later in Settings.")
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: Theme.fontBodyLarge
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 460
            Layout.fillWidth: false
            spacing: 12

            Panel {
                padding: 16
                FieldLabel {
                    width: 460 - 32
                    title: qsTr("Extensions to check")
                    DefaultExtensionsEditor {
                        Layout.fillWidth: true
                    }
                }
            }

            Panel {
                padding: 16
                ColumnLayout {
                    width: 460 - 32
                    spacing: 12

                    SetupRow {
                        title: qsTr("Show in the system tray")
                        symbol: "menubar.rectangle"
                        SettingsSwitch {
                            objectName: "setupShowInMenuBar"
                            small: true
                            text: qsTr("Show in the system tray")
                            checked: (page.revision, SettingsModel.showInMenuBar)
                            onToggled: {
                                SettingsModel.showInMenuBar = checked
                                checked = Qt.binding(() => (page.revision, SettingsModel.showInMenuBar))
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 0.5; color: Theme.hairline }
                    SetupRow {
                        title: SettingsModel.hotKeyTitle
                        symbol: "bolt"
                        SettingsSwitch {
                            objectName: "setupHotKey"
                            small: true
                            text: qsTr("Quick Capture shortcut")
                            checked: (page.revision, SettingsModel.quickCaptureHotKey)
                            onToggled: {
                                SettingsModel.quickCaptureHotKey = checked
                                checked = Qt.binding(() => (page.revision, SettingsModel.quickCaptureHotKey))
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 0.5; color: Theme.hairline }
                    SetupRow {
                        title: qsTr("Notifications")
                        symbol: "bell.badge"

                        Row {
                            objectName: "notificationsOn"
                            visible: SettingsModel.notificationStatus === SettingsModel.On
                            spacing: 4
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "checkmark.circle.fill"
                                size: 13
                                color: Theme.appGreenText
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("On")
                                textFormat: Text.PlainText
                                color: Theme.appGreenText
                                font.pixelSize: Theme.fontBody
                                font.weight: Font.Medium
                            }
                        }
                        PillButton {
                            objectName: "notificationsOpenSettings"
                            visible: SettingsModel.notificationStatus === SettingsModel.Unavailable
                                     && SettingsModel.canOpenNotificationSettings
                            text: qsTr("Open Settings…")
                            height: 24
                            implicitHeight: 24
                            font.pixelSize: Theme.fontCallout
                            onClicked: SettingsModel.openNotificationSettings()
                        }
                        Text {
                            objectName: "notificationsUnavailable"
                            visible: SettingsModel.notificationStatus === SettingsModel.Unavailable
                                     && !SettingsModel.canOpenNotificationSettings
                            text: qsTr("Unavailable")
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            font.pixelSize: Theme.fontBody
                        }
                    }
                }
            }
        }
    }

    // A compact row of the toggles panel: label and symbol, then the control.
    component SetupRow: RowLayout {
        property string title
        property string symbol
        Layout.fillWidth: true
        Layout.minimumHeight: 22
        spacing: 8

        Symbol {
            name: parent.symbol
            size: 14
            color: Theme.secondaryText
        }
        Text {
            text: parent.title
            textFormat: Text.PlainText
            color: Theme.primaryText
            font.pixelSize: Theme.fontBody
        }
        Item { Layout.fillWidth: true }
    }
}
