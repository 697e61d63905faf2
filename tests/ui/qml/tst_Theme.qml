import QtQuick
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 100
    height: 100

    Rectangle {
        id: swatch
        anchors.fill: parent
        color: Theme.appAccent
    }

    AdaptiveStack {
        id: stack
        stacked: false
        spacing: 8
        Rectangle { id: a; width: 40; height: 20; property int marker: 1 }
        Rectangle { id: b; width: 60; height: 50 }
    }

    TestCase {
        name: "Theme"
        when: windowShown

        // Grabbing renders at once, which lays out every pending layout first.
        function settle() {
            grabImage(root)
        }

        function cleanup() {
            Theme.appearance = "system"
            Theme.systemDark = false
        }

        function test_bindingsRecolourOnASwitch() {
            Theme.appearance = "light"
            compare(swatch.color.toString(), "#5b5bd6")
            Theme.appearance = "dark"
            compare(swatch.color.toString(), "#8b8cf8")
            settle()
            const pixel = grabImage(root).pixel(50, 50)
            fuzzyCompare(pixel.r, 0x8b / 255, 0.01)
        }

        function test_systemFollowsTheDesktop() {
            Theme.appearance = "system"
            Theme.systemDark = true
            verify(Theme.dark)
            compare(swatch.color.toString(), "#8b8cf8")
            Theme.systemDark = false
            verify(!Theme.dark)
        }

        function test_tonesAndPaletteFollowTooThroughProperties() {
            Theme.appearance = "light"
            const lightPalette = Theme.palette[11]
            const lightTone = Theme.tones.green
            Theme.appearance = "dark"
            verify(Theme.palette[11].top !== lightPalette.top)
            verify(Theme.tones.green.text !== lightTone.text)
            compare(Theme.palette[0].top, Qt.color("#a9abff"))
        }

        function test_projectColourHelpers() {
            compare(Theme.projectColorFor(13, "", false).bottom, Theme.projectColorFor(1, null, false).bottom)
            compare(Theme.projectColorFor(0, "ABCDEF", true).bottom, Qt.color("#abcdef"))
            compare(Theme.projectColorFromHex("#ABCDEF"), null)
            compare(Theme.hexString(Qt.rgba(0.5, 0.5, 0.5, 1)), "7F7F7F")
            compare(Theme.paletteIndex(-1), 11)
        }

        function test_adaptiveStackKeepsItsChildren() {
            settle()
            compare(b.x, 48)
            // In a row the children are top-aligned.
            compare(a.y, 0)
            stack.stacked = true
            settle()
            compare(b.x, 0)
            compare(b.y, 28)
            compare(a.marker, 1)
            compare(stack.children[0], a)
            stack.stacked = false
        }
    }
}
