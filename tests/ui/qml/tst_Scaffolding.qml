import QtQuick
import QtQuick.Layouts
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 1000
    height: 900

    ColumnLayout {
        id: column
        width: 600

        PageHeader {
            id: header
            Layout.fillWidth: true
            title: "Watchlist"
            icon: "watch"
            color: Theme.watchlistTint
            PillButton { id: trailingButton; text: "Add" }
        }
        PageHeader {
            id: subtitledHeader
            Layout.fillWidth: true
            title: "Watchlist"
            subtitle: "Taken domains followed until they drop"
            icon: "watch"
        }
        PageHeader {
            id: longHeader
            Layout.fillWidth: true
            title: "A page title so long that it cannot possibly fit on the one line it is given here"
            subtitle: "Subtitle"
            icon: "idea"
            PillButton { text: "Import" }
        }
        Panel {
            id: panel
            Text { id: panelText; text: "Narrow content" }
        }
        Panel {
            id: highlightedPanel
            highlighted: true
            Text { text: "Highlighted" }
        }
    }

    SheetLayout {
        id: sheet
        x: 0
        y: 400
        title: "New Idea"
        Rectangle { id: sheetContent; Layout.fillWidth: true; implicitWidth: 900; implicitHeight: 40 }
        buttons: [ PillButton { id: sheetButton; text: "Save" } ]
    }

    Item {
        id: emptyHolder
        x: 620
        y: 0
        width: 380
        height: 300
        EmptyState {
            id: empty
            anchors.fill: parent
            icon: "portfolio"
            title: "No domains yet"
            message: "Add the domains you own to follow renewals, certificates and DNS health in one place, and much more."
        }
    }

    AppBackground {
        id: background
        x: 620
        y: 320
        width: 200
        height: 200
    }

    Row {
        y: 560
        x: 620
        DomainText { id: quiet; domain: "example.co.uk"; weight: Font.DemiBold }
        DomainText { id: strong; domain: "Example.COM"; emphasizesExtension: true }
        DomainText { id: markup; domain: "<b>x</b>.com"; selectable: true }
    }

    ToastView {
        id: toast
        x: 620
        y: 600
        toast: ({ message: "Saved <i>acme</i>", icon: "idea", tint: "red" })
    }

    TestCase {
        name: "Scaffolding"
        when: windowShown

        // Grabbing renders at once, which lays out every pending layout first.
        function settle() {
            grabImage(root)
        }

        function test_pageHeader() {
            compare(header.spacing, 16)
            const tile = header.children[0]
            compare(tile.size, 36)
            const title = header.children[1].children[0]
            compare(title.font.pixelSize, 20)
            compare(title.font.weight, Font.DemiBold)
            verify(!header.children[1].children[1].visible)
            // The trailing controls stand at the trailing edge.
            settle()
            const right = trailingButton.mapToItem(header, trailingButton.width, 0).x
            fuzzyCompare(right, header.width, 0.5)
        }

        // With room to spare nothing is cut, however fractional the text's own width is.
        function test_subtitleWithRoomIsWhole() {
            settle()
            const subtitle = subtitledHeader.children[1].children[1]
            verify(subtitle.visible)
            verify(!subtitle.truncated, "width " + subtitle.width + " of " + subtitle.implicitWidth)
            verify(!subtitledHeader.children[1].children[0].truncated)
        }

        // A subtitle that grows later (a count that moves on) gets its room too.
        function test_longerSubtitleLaterIsWhole() {
            settle()
            const subtitle = subtitledHeader.children[1].children[1]
            const before = subtitledHeader.subtitle
            subtitledHeader.subtitle = before + " and a good deal longer"
            settle()
            verify(!subtitle.truncated, "width " + subtitle.width + " of " + subtitle.implicitWidth)
            subtitledHeader.subtitle = before
        }

        function test_longTitleIsCutOnOneLine() {
            settle()
            const title = longHeader.children[1].children[0]
            verify(title.truncated)
            compare(title.lineCount, 1)
            const spacer = longHeader.children[2]
            verify(spacer.width >= 12)
            verify(longHeader.children[1].children[1].visible)
        }

        function test_panelFillsTheWidthWithContentAtTheLeadingEdge() {
            settle()
            compare(panel.width, 600)
            compare(panelText.mapToItem(panel, 0, 0).x, 16)
            compare(panel.height, panelText.height + 32)
        }

        function test_panelHighlight() {
            const surface = panel.children[1]
            const shadow = panel.children[0]
            fuzzyCompare(surface.color.a, 0.6, 0.01)
            compare(surface.border.width, 0.5)
            compare(surface.radius, 14)
            compare(shadow.blur, 4)
            compare(shadow.offsetY, 1)
            const strong = highlightedPanel.children[1]
            const strongShadow = highlightedPanel.children[0]
            fuzzyCompare(strong.color.a, 0.85, 0.01)
            compare(strong.border.width, 1)
            fuzzyCompare(strong.border.color.a, 0.35, 0.01)
            compare(strongShadow.blur, 10)
            compare(strongShadow.offsetY, 4)
        }

        function test_sheetLayout() {
            settle()
            compare(sheet.width, 400)
            const column = sheet.children[1]
            compare(column.x, 22)
            compare(column.spacing, 18)
            const header = column.children[0]
            // No subtitle: the content stands 18 below the title.
            verify(!header.children[1].visible)
            const titleBottom = header.y + header.children[0].height
            compare(sheetContent.mapToItem(column, 0, 0).y - titleBottom, 18)
            compare(header.children[0].font.pixelSize, 15)
            // Buttons at the trailing edge, 4 more below the content.
            fuzzyCompare(sheetButton.mapToItem(sheet, sheetButton.width, 0).x, 400 - 22, 0.5)
            compare(sheetButton.mapToItem(column, 0, 0).y - (sheetContent.mapToItem(column, 0, 0).y + 40), 22)
            compare(sheet.height, column.height + 44)
        }

        function test_emptyStateCentresItsColumn() {
            settle()
            const column = empty.children[0]
            fuzzyCompare(column.x + column.width / 2, empty.width / 2, 1)
            fuzzyCompare(column.y + column.height / 2, empty.height / 2, 1)
            compare(column.children[0].size, 48)
            compare(column.spacing, 10)
            verify(column.children[2].width <= 360)
            verify(column.children[2].lineCount > 1)
            compare(column.children[2].horizontalAlignment, Text.AlignHCenter)
        }

        function test_backgroundFollowsTheAppearance() {
            Theme.appearance = "light"
            fuzzyCompare(background.washTop.a, 0.16, 0.01)
            fuzzyCompare(background.washMiddle.a, 0.12, 0.01)
            compare(background.washBottom.a, 0)
            fuzzyCompare(background.glow.a, 0.14, 0.01)
            compare(background.glowRadius, 700)
            compare(background.base, Theme.appBackgroundBase)
            fuzzyCompare(background.base.r, 0.986, 0.002)

            Theme.appearance = "dark"
            fuzzyCompare(background.washTop.a, 0.10, 0.01)
            fuzzyCompare(background.washMiddle.a, 0.06, 0.01)
            fuzzyCompare(background.glow.a, 0.05, 0.01)
            compare(background.base, Theme.windowBackground)
            Theme.appearance = "system"
        }

        function test_domainTextParts() {
            compare(quiet.getText(0, quiet.length), "example.co.uk")
            compare(strong.getText(0, strong.length), "example.com")
            // Selectable only where asked for; otherwise presses pass through.
            verify(!quiet.selectByMouse)
            verify(!quiet.enabled)
            verify(markup.selectByMouse)
            verify(quiet.readOnly)
            compare(quiet.font.weight, Font.DemiBold)
            // Markup in a domain is text.
            compare(markup.getText(0, markup.length), "<b>x</b>.com")
        }

        function test_toast() {
            const row = toast.children[2]
            compare(row.spacing, 8)
            compare(row.x, 14)
            compare(row.y, 9)
            compare(row.children[0].size, 15)
            compare(row.children[0].icon, "idea")
            compare(row.children[0].color, Qt.color("red"))
            compare(row.children[1].text, "Saved <i>acme</i>")
            compare(row.children[1].textFormat, Text.PlainText)
            compare(toast.children[0].blur, 12)
            compare(toast.children[0].offsetY, 4)
        }
    }
}
