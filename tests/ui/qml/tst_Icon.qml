import QtQuick
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 300
    height: 100

    Row {
        Icon { id: red; icon: "add"; size: 24; color: "#ff0000" }
        Icon { id: missing; icon: "nothing"; size: 14 }
        Symbol { id: wide; name: "test-wide"; size: 14; color: "#0000ff" }
        Item {
            width: 30
            height: 30
            Icon { id: defaultColour; icon: "add"; size: 30 }
        }
    }

    TestCase {
        name: "Icon"
        when: windowShown

        // Grabbing renders at once, which lays out every pending layout first.
        function settle() {
            grabImage(root)
        }

        function test_drawnInTheGivenColour() {
            tryVerify(function() { return red.children[0].status === Image.Ready })
            settle()
            const image = grabImage(red)
            // The centre of the plus sign.
            const pixel = image.pixel(12, 12)
            verify(pixel.r > 0.9, "red " + pixel)
            verify(pixel.g < 0.1 && pixel.b < 0.1)
        }

        function test_defaultColourIsThePrimaryText() {
            compare(defaultColour.color, Theme.primaryText)
        }

        function test_missingImageKeepsTheSquare() {
            compare(missing.width, 14)
            compare(missing.height, 14)
            compare(missing.children[0].source.toString(), "")
        }

        function test_wideImageIsFittedIntoTheSquare() {
            tryVerify(function() { return wide.children[0].status === Image.Ready })
            settle()
            compare(wide.width, 14)
            const image = grabImage(wide)
            // Blue where the picture is, the white window elsewhere.
            const isBlue = function(p) { return p.b > 0.9 && p.r < 0.1 }
            const isWhite = function(p) { return p.b > 0.9 && p.r > 0.9 }
            verify(isBlue(image.pixel(7, 7)))
            verify(isBlue(image.pixel(1, 7)))
            verify(isBlue(image.pixel(12, 7)))
            // About 4.7 high, centred: nothing near the top or bottom edge.
            verify(isWhite(image.pixel(7, 1)))
            verify(isWhite(image.pixel(7, 12)))
        }

        function test_hiddenFromAccessibility() {
            verify(red.Accessible.ignored)
        }
    }
}
