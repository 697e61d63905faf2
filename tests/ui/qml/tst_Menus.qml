import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 400
    height: 400

    ColumnLayout {
        width: 240
        DropdownOption {
            id: chosen
            title: "Launch names"
            selected: true
            leading: [ StatusDot { size: 8; color: "red" } ]
        }
        DropdownOption {
            id: other
            title: "Other"
        }
        FilterMenu {
            id: filter
            isActive: false
            MenuItem { text: "Newest first" }
        }
        AddLabel { id: addLabel }
    }

    SignalSpy {
        id: picks
        target: other
        signalName: "clicked"
    }

    TestCase {
        name: "Menus"
        when: windowShown

        // Grabbing renders at once, which lays out every pending layout first.
        function settle() {
            grabImage(root)
        }

        function checkmark(option) {
            return option.contentItem.children[3]
        }

        function test_optionRow() {
            compare(chosen.height, 28)
            compare(chosen.leftPadding, 8)
            compare(chosen.font.pixelSize, 13)
            compare(chosen.contentItem.spacing, 8)
            verify(checkmark(chosen).visible)
            compare(checkmark(chosen).color, Theme.appAccent)
            compare(checkmark(chosen).size, 11)
            verify(!checkmark(other).visible)
            compare(other.width, 240)
        }

        function test_clickAnywhereInTheRowPicks() {
            settle()
            // Between the title and the trailing edge, where nothing is drawn.
            mouseClick(other, other.width - 20, other.height / 2)
            compare(picks.count, 1)
            mouseClick(other, 2, 2)
            compare(picks.count, 2)
        }

        function test_hoverHighlight() {
            mouseMove(other, other.width / 2, other.height / 2)
            tryCompare(other, "hovering", true)
            fuzzyCompare(other.background.color.a, Theme.primaryText.a * 0.06, 0.005)
            mouseMove(root, 390, 390)
            tryCompare(other, "hovering", false)
            compare(other.background.color.a, 0)
        }

        function test_filterSymbolFollowsTheActiveFlag() {
            compare(filter.text, "Filter")
            compare(filter.symbolName, "line.3.horizontal.decrease")
            filter.isActive = true
            compare(filter.contentItem.children[0].name, "line.3.horizontal.decrease.circle.fill")
            filter.isActive = false
        }

        function test_filterOpensItsMenu() {
            compare(filter.ToolTip.text, "Filter and sort")
            compare(filter.menu.count, 1)
            mouseClick(filter)
            tryCompare(filter.menu, "opened", true)
            filter.menu.close()
            tryCompare(filter.menu, "visible", false)
        }

        // The kit's menu, not the stock white box: its surface and its items follow the appearance.
        function sameColor(a, b) {
            return Math.abs(a.r - b.r) < 0.01 && Math.abs(a.g - b.g) < 0.01 && Math.abs(a.b - b.b) < 0.01
                && Math.abs(a.a - b.a) < 0.01
        }

        function test_menuTakesTheAppearance() {
            const before = Theme.appearance
            try {
                for (const appearance of ["dark", "light"]) {
                    Theme.appearance = appearance
                    mouseClick(filter)
                    tryCompare(filter.menu, "opened", true)
                    const surface = filter.menu.background.children[1].color
                    verify(sameColor(surface, Theme.floatingSurface), appearance + " surface " + surface)
                    const item = filter.menu.itemAt(0)
                    // The item's picture slot, then its title.
                    const title = item.contentItem.children[1]
                    compare(title.text, "Newest first")
                    verify(sameColor(title.color, item.highlighted ? Qt.rgba(1, 1, 1, 1) : Theme.primaryText),
                           appearance + " text " + title.color)
                    verify(item.width >= title.implicitWidth + item.leftPadding + item.rightPadding)
                    filter.menu.close()
                    tryCompare(filter.menu, "visible", false)
                }
            } finally {
                Theme.appearance = before
            }
        }

        function test_addLabel() {
            compare(addLabel.children[0].name, "plus")
            compare(addLabel.children[1].text, " Add")
        }
    }
}
