import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Quillomere.Kit

// Every kit component on one page, for looking at in the light and the dark appearance.
Item {
    id: page

    width: 1620
    height: columns.implicitHeight + 48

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

    component Swatch: Column {
        property string token
        spacing: 3
        width: 92
        Rectangle {
            width: 92
            height: 28
            radius: 6
            color: Theme[parent.token]
            border.width: 0.5
            border.color: Theme.hairline
        }
        Caption {
            width: 92
            text: parent.token
            elide: Text.ElideRight
        }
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

        // Left column: colours, icons, small views.
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 640
            Layout.maximumWidth: 640
            spacing: 28

            ColumnLayout {
                objectName: "section-colours"
                spacing: 10
                Layout.fillWidth: true

                SectionTitle { text: "Colour tokens (" + Theme.appearance + ")" }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: ["appAccent", "appAccentText", "ideasTint", "watchlistTint", "portfolioTint",
                            "anywhereTint", "appGreen", "appGreenText", "appOrange", "appOrangeText",
                            "appOrangeFixed", "appAmberText", "appAmberFixed", "neutralText", "neutralInk",
                            "appGold", "hairline", "controlFill", "fieldLabel", "panelSurface", "keyCapFill",
                            "detailColumnBackground", "floatingSurface", "faviconTile", "faviconTileDark",
                            "primaryButtonTop", "primaryButtonBottom", "primaryButtonBorder"]
                        Swatch {
                            required property string modelData
                            token: modelData
                        }
                    }
                }
                SectionTitle { text: "Badge tones" }
                Row {
                    spacing: 8
                    Repeater {
                        model: ["green", "orange", "amber", "accent", "neutral"]
                        DotPill {
                            required property string modelData
                            text: modelData
                            tone: Theme.tones[modelData]
                        }
                    }
                }
                SectionTitle { text: "Collection palette and neutral" }
                Row {
                    spacing: 8
                    Repeater {
                        model: Theme.palette
                        LetterTile {
                            required property var modelData
                            required property int index
                            text: String.fromCharCode(65 + index)
                            color: modelData
                            size: 36
                        }
                    }
                    LetterTile {
                        text: "N"
                        color: Theme.neutralProjectColor
                        size: 36
                    }
                    LetterTile {
                        text: "C"
                        color: Theme.projectColorFromHex("2F9BD6")
                        size: 36
                    }
                }
            }

            ColumnLayout {
                objectName: "section-icons"
                spacing: 10
                Layout.fillWidth: true

                SectionTitle { text: "Icons (47, tinted) and symbols" }
                GridLayout {
                    columns: 12
                    columnSpacing: 6
                    rowSpacing: 6
                    Repeater {
                        model: ["idea", "watch", "portfolio", "settings", "available", "registered", "unavailable",
                            "error", "warning", "copy", "globe", "star", "tag", "add", "bell", "calendar", "clock",
                            "ssl", "dns", "nameserver", "mail", "spf", "dkim", "dmarc", "redirect", "refresh",
                            "delete", "import", "export", "capture", "money", "registrar", "activity", "health",
                            "tick", "sort", "filter", "hourglass", "target", "note", "timer", "command", "radar",
                            "cancel", "close", "info", "arrowUpRight"]
                        Column {
                            required property string modelData
                            required property int index
                            width: 50
                            spacing: 2
                            Icon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                icon: parent.modelData
                                size: 24
                                color: index % 4 === 0 ? Theme.appAccent : Theme.primaryText
                            }
                            Caption {
                                width: 50
                                horizontalAlignment: Text.AlignHCenter
                                text: parent.modelData
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 14
                    Repeater {
                        model: ["magnifyingglass", "xmark.circle.fill", "checkmark", "plus", "chevron.down", "ellipsis", "line.3.horizontal.decrease", "line.3.horizontal.decrease.circle.fill", "safari", "menubar.rectangle", "doc.on.doc", "checkmark.circle", "checkmark.circle.fill", "checkmark.seal", "bolt", "bell.badge", "xmark", "tray", "trash", "timer", "square.and.arrow.up", "square.and.arrow.down", "power", "paperplane", "lock", "lightbulb", "hourglass", "clock", "calendar", "binoculars", "circle.lefthalf.filled", "arrow.down.circle", "arrow.down.app", "arrow.clockwise"]
                        Symbol {
                            required property string modelData
                            name: modelData
                            size: 18
                            color: Theme.secondaryText
                        }
                    }
                    Row {
                        spacing: 4
                        Icon { icon: "star"; size: 11; color: Theme.appGold }
                        Icon { icon: "star"; size: 14; color: Theme.appGold }
                        Icon { icon: "star"; size: 20; color: Theme.appGold }
                        Rectangle {
                            width: 16
                            height: 16
                            color: "transparent"
                            border.width: 0.5
                            border.color: Theme.appOrange
                            Icon { anchors.fill: parent; icon: "no-such-icon"; size: 16 }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "section-pills"
                spacing: 10
                Layout.fillWidth: true

                SectionTitle { text: "Status dots, dot pills, status badges" }
                Row {
                    spacing: 10
                    StatusDot { anchors.verticalCenter: parent.verticalCenter; size: 6; color: Theme.appGreen }
                    StatusDot { anchors.verticalCenter: parent.verticalCenter; size: 8; color: Theme.appOrangeFixed }
                    StatusDot { anchors.verticalCenter: parent.verticalCenter; size: 10; color: Theme.appAccent }
                    StatusDot { anchors.verticalCenter: parent.verticalCenter; size: 0; color: "red" }
                    StatusBadge { availability: "available" }
                    StatusBadge { availability: "registered" }
                    StatusBadge { availability: "unavailable" }
                    StatusBadge { availability: "error" }
                    StatusBadge { availability: "checking" }
                }
                Row {
                    spacing: 10
                    DotPill { text: "clientTransferProhibited"; tone: Theme.toneNeutral }
                    DotPill { text: "Loading"; tone: Theme.toneAccent; loading: true }
                    RowLayout {
                        width: 120
                        DotPill {
                            text: "A long label that is cut"
                            tone: Theme.toneAmber
                            truncates: true
                            Layout.fillWidth: true
                        }
                    }
                }
                SectionTitle { text: "Pills" }
                Row {
                    spacing: 8
                    Pill { anchors.verticalCenter: parent.verticalCenter; text: "Imported"; icon: "tick"; color: Theme.appGreen }
                    Pill { anchors.verticalCenter: parent.verticalCenter; text: "Text only"; color: Theme.systemBlue }
                    Pill { anchors.verticalCenter: parent.verticalCenter; text: "Checking"; icon: "star"; loading: true; color: Theme.appAccent }
                    Pill { anchors.verticalCenter: parent.verticalCenter; text: "Large"; icon: "warning"; large: true; color: Theme.appOrange }
                    Pill { anchors.verticalCenter: parent.verticalCenter; text: "Large loading"; large: true; loading: true; color: Theme.systemPurple }
                }
                SectionTitle { text: "Letter tiles, icon tiles, app icon mark" }
                Row {
                    spacing: 12
                    LetterTile { anchors.verticalCenter: parent.verticalCenter; text: "acme"; color: Theme.palette[0]; size: 28 }
                    LetterTile { anchors.verticalCenter: parent.verticalCenter; text: "\u00e9clair"; color: Theme.palette[3]; size: 40 }
                    LetterTile { anchors.verticalCenter: parent.verticalCenter; text: "\u{1F680}launch"; color: Theme.palette[8]; size: 40 }
                    LetterTile { anchors.verticalCenter: parent.verticalCenter; text: "4ever"; color: Theme.palette[11]; size: 40 }
                    LetterTile { anchors.verticalCenter: parent.verticalCenter; text: ""; color: Theme.palette[5]; size: 40 }
                    LetterTile { anchors.verticalCenter: parent.verticalCenter; text: "Quillomere"; color: Theme.palette[9]; size: 64 }
                    IconTile { anchors.verticalCenter: parent.verticalCenter; icon: "idea"; color: Theme.ideasTint; size: 36 }
                    IconTile { anchors.verticalCenter: parent.verticalCenter; icon: "watch"; color: Theme.watchlistTint; size: 48 }
                    IconTile { anchors.verticalCenter: parent.verticalCenter; icon: "portfolio"; color: Theme.portfolioTint; size: 64 }
                    Item {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        AppIconMark { size: 40 }
                        Rectangle {
                            anchors.fill: parent
                            color: "transparent"
                            border.width: 0.5
                            border.color: Theme.appOrange
                        }
                    }
                    AppIconMark { anchors.verticalCenter: parent.verticalCenter; size: 64 }
                }
            }

            ColumnLayout {
                objectName: "section-layouts"
                spacing: 10
                Layout.fillWidth: true

                SectionTitle { text: "Flow layout (spacing 6, 300 wide) and adaptive stack" }
                Rectangle {
                    Layout.preferredWidth: 300
                    Layout.preferredHeight: flow.implicitHeight
                    color: "transparent"
                    border.width: 0.5
                    border.color: Theme.hairline
                    FlowLayout {
                        id: flow
                        width: 300
                        spacing: 6
                        Repeater {
                            model: ["com", "co", "ai", "io", "dev", "app", "net", "org", "studio", "xn--p1ai", "co.uk"]
                            Pill {
                                required property string modelData
                                text: "." + modelData
                                color: Theme.appAccent
                            }
                        }
                        Pill { text: "taller"; large: true; color: Theme.appGreen }
                        Pill { text: "after"; color: Theme.appOrange }
                    }
                }
                RowLayout {
                    spacing: 16
                    AdaptiveStack {
                        stacked: false
                        spacing: 8
                        Rectangle { width: 60; height: 30; radius: 6; color: Theme.ideasTint }
                        Rectangle { width: 60; height: 50; radius: 6; color: Theme.watchlistTint }
                        Rectangle { width: 60; height: 20; radius: 6; color: Theme.portfolioTint }
                    }
                    AdaptiveStack {
                        stacked: true
                        spacing: 8
                        Rectangle { width: 60; height: 20; radius: 6; color: Theme.ideasTint }
                        Rectangle { width: 90; height: 20; radius: 6; color: Theme.watchlistTint }
                        Rectangle { width: 40; height: 20; radius: 6; color: Theme.portfolioTint }
                    }
                }
            }
        }

        // Right column: scaffolding, controls, panels.
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 28

            ColumnLayout {
                objectName: "section-scaffolding"
                spacing: 12
                Layout.fillWidth: true

                SectionTitle { text: "Page headers, empty state, domain text, toast" }
                PageHeader {
                    Layout.fillWidth: true
                    title: "Watchlist"
                    subtitle: "12 domains \u00b7 2 dropping this week"
                    icon: "watch"
                    color: Theme.watchlistTint
                    SearchField { Layout.preferredWidth: 200; Layout.fillWidth: false; prompt: "Search" }
                    FilterMenu { isActive: true; MenuItem { text: "Newest first" } }
                    PillButton { kind: PillButton.Primary; text: "Add"; iconKey: "add" }
                }
                PageHeader {
                    Layout.fillWidth: true
                    title: "Ideas with a very long title that has to be cut at the end because it does not fit"
                    icon: "idea"
                    color: Theme.ideasTint
                    PillButton { text: "Import" }
                }
                RowLayout {
                    spacing: 16
                    Rectangle {
                        Layout.preferredWidth: 330
                        Layout.preferredHeight: 230
                        color: "transparent"
                        border.width: 0.5
                        border.color: Theme.hairline
                        EmptyState {
                            anchors.fill: parent
                            icon: "portfolio"
                            title: "No domains yet"
                            message: "Add the domains you own to follow renewals, certificates and DNS health in one place."
                            color: Theme.portfolioTint
                        }
                    }
                    ColumnLayout {
                        spacing: 8
                        DomainText { domain: "example.co.uk"; size: 15; weight: Font.DemiBold }
                        DomainText { domain: "Example.COM"; size: 15; weight: Font.DemiBold; emphasizesExtension: true }
                        DomainText { domain: "shop.acme.studio"; size: 13 }
                        DomainText { domain: "localhost"; size: 13 }
                        DomainText { domain: "<b>not</b>&bold.com"; size: 13 }
                        Text {
                            textFormat: Text.PlainText
                            color: Theme.primaryText
                            font.pixelSize: 13
                            text: Kit.formatCurrency(1234.5)
                        }
                        IconLabel { title: "Quick Capture"; icon: "capture" }
                        ToastView { toast: ({ message: "Saved acme.com to Ideas", icon: "idea", tint: Theme.appAccent }) }
                        ToastView { toast: ({ message: "Couldn\u2019t export: disk full", icon: "warning", tint: Theme.appOrange }) }
                    }
                }
            }

            RowLayout {
                objectName: "section-sheet"
                spacing: 20
                Layout.fillWidth: true

                SheetLayout {
                    Layout.alignment: Qt.AlignTop
                    title: "New Collection"
                    subtitle: "Group ideas that belong together."
                    InsetTextField { title: "Name"; prompt: "Launch names" }
                    InsetTextField { title: "Notes"; prompt: "What ties them together?"; multiline: true }
                    buttons: [
                        PillButton { text: "Cancel" },
                        PillButton { kind: PillButton.Primary; text: "Create" }
                    ]
                }
                SheetLayout {
                    Layout.alignment: Qt.AlignTop
                    title: "Without subtitle"
                    InsetTextField { title: "Hidden caption"; showsTitle: false; text: "acme.com" }
                    buttons: [ PillButton { kind: PillButton.Primary; text: "Save"; enabled: false } ]
                }
            }

            ColumnLayout {
                objectName: "section-controls"
                spacing: 12
                Layout.fillWidth: true

                SectionTitle { text: "Pill buttons: rest, hovered, disabled; with icon" }
                Row {
                    spacing: 14
                    PillButton { kind: PillButton.Primary; text: "Save Idea" }
                    PillButton { objectName: "hoveredPrimary"; kind: PillButton.Primary; text: "Hovered" }
                    PillButton { kind: PillButton.Primary; text: "Disabled"; enabled: false }
                    PillButton { text: "Watch" }
                    PillButton { text: "Disabled"; enabled: false }
                    PillButton { text: "Copy"; iconKey: "copy" }
                }
                SectionTitle { text: "Fields, key caps, search" }
                RowLayout {
                    spacing: 14
                    Layout.fillWidth: true
                    FieldLabel {
                        title: "FOCUSED LOOK"
                        Item {
                            implicitWidth: 180
                            implicitHeight: 38
                            InsetFieldBackground { anchors.fill: parent; focused: true }
                            Text {
                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                text: "acme.studio"
                                color: Theme.primaryText
                                font.pixelSize: 14
                            }
                        }
                    }
                    FieldLabel {
                        title: "RESTING LOOK"
                        Item {
                            implicitWidth: 180
                            implicitHeight: 38
                            InsetFieldBackground { anchors.fill: parent; focused: false }
                        }
                    }
                    Row {
                        Layout.alignment: Qt.AlignBottom
                        spacing: 4
                        Kbd { key: "\u2303" }
                        Kbd { key: "\u2325" }
                        Kbd { key: "D" }
                        Kbd { key: "Return" }
                    }
                }
                RowLayout {
                    spacing: 14
                    Layout.fillWidth: true
                    SearchField { prompt: "Search ideas"; Layout.preferredWidth: 220; Layout.fillWidth: false }
                    SearchField { prompt: "Search ideas"; text: "acme"; Layout.preferredWidth: 220; Layout.fillWidth: false }
                }
                SectionTitle { text: "Dropdown options, add label, filter menu" }
                RowLayout {
                    spacing: 20
                    Rectangle {
                        Layout.preferredWidth: 220
                        Layout.preferredHeight: options.implicitHeight + 12
                        radius: 10
                        color: Theme.floatingSurface
                        border.width: 0.5
                        border.color: Theme.hairline
                        ColumnLayout {
                            id: options
                            x: 6
                            y: 6
                            width: parent.width - 12
                            spacing: 0
                            DropdownOption {
                                title: "No collection"
                                selected: true
                                leading: [ StatusDot { size: 8; color: Theme.neutralProjectColor.bottom } ]
                            }
                            DropdownOption {
                                title: "Launch names"
                                leading: [ StatusDot { size: 8; color: Theme.palette[0].bottom } ]
                            }
                            DropdownOption { title: "Plain option" }
                        }
                    }
                    AddLabel {}
                    FilterMenu { isActive: false }
                    FilterMenu { isActive: true }
                }
            }

            ColumnLayout {
                objectName: "section-panels"
                spacing: 12
                Layout.fillWidth: true

                SectionTitle { text: "Panels, stat grid (wide and narrow), detail section" }
                RowLayout {
                    spacing: 16
                    Layout.fillWidth: true
                    Panel {
                        Text { text: "A panel"; color: Theme.primaryText; font.pixelSize: 13 }
                    }
                    Panel {
                        highlighted: true
                        Text { text: "A highlighted panel"; color: Theme.primaryText; font.pixelSize: 13 }
                    }
                }
                StatGrid {
                    Layout.fillWidth: true
                    StatCard { title: "Watching"; value: "12"; caption: "2 dropping this week"; icon: "magnifyingglass"; tone: Theme.toneAccent }
                    StatCard { title: "Available"; value: "3"; caption: "Ready to register"; icon: "checkmark"; tone: Theme.toneGreen; highlightsCaption: true }
                    StatCard { title: "Renewals"; value: Kit.formatCurrency(480); caption: "Next: acme.com in 12 days"; icon: "plus"; tone: Theme.toneOrange }
                    StatCard { title: "Attention"; value: "1"; caption: "A caption long enough that it has to be truncated"; icon: "ellipsis"; tone: Theme.toneAmber; highlightsCaption: true }
                }
                RowLayout {
                    spacing: 16
                    Layout.fillWidth: true
                    StatGrid {
                        Layout.fillWidth: false
                        Layout.preferredWidth: 380
                        Layout.alignment: Qt.AlignTop
                        StatCard { title: "Owned"; value: "8"; caption: "All healthy"; icon: "checkmark"; tone: Theme.toneGreen }
                        StatCard { title: "Expiring"; value: "2"; caption: "Within 30 days"; icon: "ellipsis"; tone: Theme.toneOrange; highlightsCaption: true }
                        StatCard { title: "Yearly cost"; value: Kit.formatCurrency(212.4); caption: "8 renewals"; icon: "plus"; tone: Theme.toneNeutral }
                    }
                    DetailSection {
                        Layout.alignment: Qt.AlignTop
                        title: "Registration"
                        DetailRow { label: "Registrar"; value: "Example Registrar, Inc." }
                        DetailRow { label: "Expires"; value: "Dec 16, 2026" }
                        DetailRow { label: "Nameservers"; value: "ns1.example-dns-provider.net ns2.example-dns-provider.net" }
                        DetailRow { label: "Note"; value: "<i>shown as text</i>" }
                    }
                }
            }
        }
    }
}
