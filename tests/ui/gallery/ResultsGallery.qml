import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Quillomere.Kit

// The kit's result rows, actions menu, extension picker, editors and site-icon tiles on one page.
// The test provides `galleryStore` (with "watched-and-owned.com" watched and owned).
Item {
    id: page

    width: 1240
    height: columns.implicitHeight + 48

    readonly property DomainIndex index: Kit.domainIndex(galleryStore)

    component SectionTitle: Text {
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
    }

    component Caption: Text {
        textFormat: Text.PlainText
        color: Theme.tertiaryText
        font.pixelSize: 10
    }

    component PopupFrame: Rectangle {
        radius: 10
        color: Theme.floatingSurface
        border.width: 0.5
        border.color: Theme.hairline
    }

    AppBackground {
        anchors.fill: parent
    }

    RowLayout {
        id: columns
        x: 24
        y: 24
        width: page.width - 48
        spacing: 32

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 620
            spacing: 24

            ColumnLayout {
                objectName: "section-rows"
                spacing: 8
                Layout.fillWidth: true
                SectionTitle { text: "Result rows" }
                Repeater {
                    model: [
                        { domain: "brightidea.com", availability: "available" },
                        { domain: "launchpad.io", availability: "available", message: "Premium: $2,400 at the registry" },
                        { domain: "example.com", availability: "registered", expiresAt: new Date(2027, 7, 13) },
                        { domain: "watched-and-owned.com", availability: "registered", expiresAt: new Date(2026, 11, 30) },
                        { domain: "reserved.app", availability: "unavailable", message: "Reserved by the registry" },
                        { domain: "timeout.dev", availability: "error", message: "The registry did not answer in time" },
                        { domain: "nomessage.xyz", availability: "error" },
                        { domain: "pending-name.co", availability: "checking" },
                        { domain: "a-very-long-domain-name-that-does-not-fit-in-the-row-at-all.technology", availability: "unavailable", message: "A message long enough that the row has to cut it at its end, on one line" }
                    ]
                    DomainResultRow {
                        required property var modelData
                        Layout.fillWidth: true
                        domain: modelData.domain
                        availability: modelData.availability
                        message: modelData.message
                        expiresAt: modelData.expiresAt
                        domainIndex: page.index
                    }
                }
                Caption { text: "compact, in an idea" }
                Repeater {
                    model: [
                        { domain: "brightidea.net", availability: "available" },
                        { domain: "brightidea.org", availability: "registered", expiresAt: new Date(2028, 0, 2) },
                        { domain: "watched-and-owned.com", availability: "registered" },
                        { domain: "brightidea.app", availability: "unavailable" },
                        { domain: "brightidea.dev", availability: "error", message: "Rate limited" },
                        { domain: "brightidea.ai", availability: "checking" }
                    ]
                    DomainResultRow {
                        required property var modelData
                        Layout.fillWidth: true
                        compact: true
                        ideaName: "Bright idea"
                        domain: modelData.domain
                        availability: modelData.availability
                        message: modelData.message
                        expiresAt: modelData.expiresAt
                        domainIndex: page.index
                    }
                }
            }

            ColumnLayout {
                objectName: "section-tiles"
                spacing: 8
                SectionTitle { text: "Site-icon tiles" }
                Row {
                    spacing: 14
                    Repeater {
                        model: [
                            { domain: "acme.com", size: 40, caption: "letter" },
                            { domain: "9lives.io", size: 40, caption: "digit" },
                            { domain: "dark.example", size: 40, caption: "dark icon" },
                            { domain: "light.example", size: 40, caption: "light icon" },
                            { domain: "wide.example", size: 40, caption: "wide icon" },
                            { domain: "dark.example", size: 64, caption: "64" },
                            { domain: "light.example", size: 64, caption: "64" }
                        ]
                        Column {
                            required property var modelData
                            required property int index
                            spacing: 4
                            FaviconTile {
                                domain: parent.modelData.domain
                                size: parent.modelData.size
                                fallback: Theme.palette[parent.index % Theme.palette.length]
                            }
                            Caption { text: parent.modelData.caption }
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 24

            ColumnLayout {
                objectName: "section-menu"
                spacing: 8
                SectionTitle { text: "Actions menus" }
                Row {
                    spacing: 16
                    Item {
                        id: registeredHolder
                        width: 220
                        height: 200
                        DomainActionsMenu {
                            parent: registeredHolder
                            visible: true
                            closePolicy: Popup.NoAutoClose
                            domain: "watched-and-owned.com"
                            availability: "registered"
                            watched: true
                            owned: true
                        }
                    }
                    Item {
                        id: availableHolder
                        width: 220
                        height: 200
                        DomainActionsMenu {
                            parent: availableHolder
                            visible: true
                            closePolicy: Popup.NoAutoClose
                            domain: "brightidea.com"
                            availability: "available"
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "section-picker"
                spacing: 8
                SectionTitle { text: "Extension picker" }
                Row {
                    spacing: 16
                    PopupFrame {
                        width: 220
                        height: 300
                        ExtensionPicker {
                            objectName: "loadingPicker"
                            anchors.fill: parent
                            selected: ["com", "io"]
                        }
                    }
                    PopupFrame {
                        width: 220
                        height: 300
                        ExtensionPicker {
                            anchors.fill: parent
                            selected: ["com", "co", "codes"]
                            Component.onCompleted: searchField.text = "co"
                        }
                    }
                    PopupFrame {
                        width: 220
                        height: 300
                        ExtensionPicker {
                            anchors.fill: parent
                            Component.onCompleted: searchField.text = " .QQ "
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "section-editors"
                spacing: 10
                Layout.fillWidth: true
                SectionTitle { text: "Default extensions" }
                DefaultExtensionsEditor {
                    Layout.preferredWidth: 420
                }
                SectionTitle { text: "Tags" }
                TagEditor {
                    Layout.preferredWidth: 420
                    tags: ["brand", "short", " spaced", "Mixed", "a-rather-long-tag-name"]
                }
                TagEditor {
                    Layout.preferredWidth: 420
                    tags: []
                }
                TagEditor {
                    objectName: "focusedTags"
                    Layout.preferredWidth: 420
                    tags: ["focused"]
                }
            }
        }
    }
}
