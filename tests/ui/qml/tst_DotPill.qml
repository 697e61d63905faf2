import QtQuick
import QtQuick.Layouts
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 600
    height: 300

    Column {
        DotPill {
            id: plain
            text: "Available"
            tone: Theme.toneGreen
        }
        DotPill {
            id: loading
            text: "Checking\u2026"
            tone: Theme.toneNeutral
            loading: true
        }
        RowLayout {
            width: 80
            DotPill {
                id: fixed
                text: "A long label that overflows"
                tone: Theme.toneAmber
            }
        }
        RowLayout {
            width: 80
            DotPill {
                id: cut
                text: "A long label that is cut"
                tone: Theme.toneAmber
                truncates: true
            }
        }
    }

    TestCase {
        name: "DotPill"
        when: windowShown

        // Grabbing renders at once, which lays out every pending layout first.
        function settle() {
            grabImage(root)
        }

        function label(pill) {
            return pill.children[2]
        }
        function dot(pill) {
            return pill.children[1].children[0]
        }
        function spinner(pill) {
            return pill.children[1].children[1]
        }

        function test_dotOrSpinner() {
            verify(dot(plain).visible)
            verify(!spinner(plain).visible)
            compare(dot(plain).width, 6)
            verify(!dot(loading).visible)
            verify(spinner(loading).visible)
        }

        function test_heightIsAlways22() {
            compare(plain.height, 22)
            compare(loading.height, 22)
            compare(fixed.height, 22)
            compare(cut.height, 22)
        }

        function test_metrics() {
            // 9 + dot 6 + 5 + text + 9, in whole points: a layout may snap a fraction away
            compare(plain.implicitWidth, Math.ceil(29 + label(plain).implicitWidth))
            verify(plain.implicitWidth >= 29 + label(plain).implicitWidth)
            compare(label(plain).x, 20)
            compare(label(plain).font.weight, Font.Medium)
            // 11.5 logical pixels, which only a point size can express.
            fuzzyCompare(label(plain).font.pointSize, Kit.pointSizeForPixels(11.5), 0.001)
        }

        function test_withoutTruncationThePillOverflows() {
            settle()
            compare(fixed.width, fixed.implicitWidth)
            verify(fixed.width > 80)
            compare(label(fixed).elide, Text.ElideNone)
            compare(label(fixed).lineCount, 1)
        }

        function test_truncationCutsTheTextWithAnEllipsis() {
            settle()
            compare(cut.width, 80)
            verify(label(cut).truncated)
            compare(label(cut).elide, Text.ElideRight)
            compare(label(cut).lineCount, 1)
        }

        function test_coloursFollowTheTone() {
            compare(label(plain).color, Theme.toneGreen.text)
            compare(plain.children[0].color, Theme.toneGreen.fill)
            compare(plain.children[0].border.color, Theme.toneGreen.stroke)
            compare(plain.children[0].border.width, 0.5)
        }
    }
}
