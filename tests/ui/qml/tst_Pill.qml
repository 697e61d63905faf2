import QtQuick
import QtQuick.Layouts
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 400
    height: 200

    Column {
        Pill { id: textOnly; text: "Text"; color: "red" }
        Pill { id: largeTextOnly; text: "Text"; color: "red"; large: true }
        Pill { id: both; text: "Both"; icon: "star"; loading: true; color: "red" }
        Pill { id: withIcon; text: "Icon"; icon: "star"; color: "red" }
        RowLayout {
            width: 40
            Pill { id: squeezed; text: "A long pill text that does not fit"; color: "red" }
        }
    }

    TestCase {
        name: "Pill"
        when: windowShown

        // Grabbing renders at once, which lays out every pending layout first.
        function settle() {
            grabImage(root)
        }

        function row(pill) {
            return pill.children[1]
        }

        function test_loadingWinsOverTheIcon() {
            const children = row(both).children
            verify(children[0].visible)   // spinner
            verify(!children[1].visible)  // icon
        }

        function test_iconBeforeTheText() {
            const children = row(withIcon).children
            verify(!children[0].visible)
            verify(children[1].visible)
            compare(children[1].size, 11)
            compare(row(withIcon).spacing, 4)
        }

        function test_paddingWithoutALeadingElement() {
            const text = row(textOnly).children[2]
            compare(textOnly.implicitWidth, text.implicitWidth + 16)
            compare(textOnly.implicitHeight, text.implicitHeight + 6)
            compare(largeTextOnly.implicitWidth, row(largeTextOnly).children[2].implicitWidth + 20)
            compare(largeTextOnly.implicitHeight, row(largeTextOnly).children[2].implicitHeight + 8)
            compare(row(largeTextOnly).children[2].font.pixelSize, Theme.fontCallout)
            compare(row(textOnly).children[2].font.pixelSize, 11)
        }

        function test_fillIsTheColourAtLowOpacity() {
            const fill = textOnly.children[0]
            fuzzyCompare(fill.color.a, 0.14, 0.01)
            compare(fill.color.r, 1)
            compare(fill.radius, textOnly.height / 2)
        }

        function test_neverTruncated() {
            settle()
            compare(squeezed.width, squeezed.implicitWidth)
            verify(squeezed.width > 40)
            compare(row(squeezed).children[2].lineCount, 1)
        }
    }
}
