import QtQuick
import QtQuick.Layouts
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 400
    height: 300

    Row {
        LetterTile { id: acme; text: "acme"; size: 40 }
        LetterTile { id: accent; text: "\u00e9clair"; size: 40 }
        LetterTile { id: empty; text: ""; size: 40 }
        IconTile { id: big; icon: "idea"; color: "red"; size: 100 }
        IconTile { id: none; icon: "idea"; color: "red"; size: 0 }
        StatusDot { id: noDot; size: 0; color: "red" }
        StatusDot { id: dot; size: 8; color: "red" }
        Item {
            id: markHolder
            width: 40
            height: 40
            AppIconMark { id: mark; size: 40 }
        }
    }

    IconLabel {
        id: label
        y: 200
        title: "<b>Quick</b> Capture"
        icon: "capture"
    }

    RowLayout {
        id: row
        spacing: 10
        IconTile { id: zeroInRow; icon: "idea"; color: "red"; size: 0 }
        Rectangle { id: afterZero; width: 10; height: 10 }
    }

    TestCase {
        name: "Tiles"
        when: windowShown

        // Grabbing renders at once, which lays out every pending layout first.
        function settle() {
            grabImage(root)
        }

        function test_letterTileProportions() {
            const face = acme.children[1]
            const letter = acme.children[2]
            compare(letter.text, "A")
            fuzzyCompare(face.radius, 10.8, 0.001)
            fuzzyCompare(letter.font.pointSize, Kit.pointSizeForPixels(18.4), 0.001)
            compare(letter.font.weight, Font.DemiBold)
            compare(letter.color, Qt.color("white"))
            compare(face.borderWidth, 0.5)
        }

        function test_letterTileLetters() {
            compare(accent.children[2].text, "\u00c9")
            compare(empty.children[2].text, "")
            verify(empty.visible)
        }

        function test_iconTileProportions() {
            const background = big.children[0]
            const icon = big.children[1]
            compare(icon.size, 54)
            fuzzyCompare(background.radius, 30, 0.001)
            compare(icon.color, Qt.color("red"))
            fuzzyCompare(background.colors[0].a, 0.24, 0.01)
            fuzzyCompare(background.colors[1].a, 0.10, 0.01)
            fuzzyCompare(background.borderColor.a, 0.18, 0.01)
        }

        function test_zeroSizeTakesNoSpace() {
            verify(!none.visible)
            verify(!noDot.visible)
            compare(noDot.width, 0)
            settle()
            // An invisible item takes no space and no spacing in a row.
            compare(afterZero.x, 0)
        }

        function test_statusDotIsACircle() {
            compare(dot.width, 8)
            compare(dot.height, 8)
            compare(dot.radius, 4)
        }

        function test_appIconMarkOverhangsItsSquare() {
            compare(mark.width, 40)
            compare(mark.height, 40)
            const image = mark.children[0]
            fuzzyCompare(image.width, 49.72, 0.001)
            fuzzyCompare(image.x, -4.86, 0.001)
            verify(!mark.clip)
        }

        function test_iconLabelShowsItsTitleAsText() {
            compare(label.children[0].icon, "capture")
            compare(label.children[1].text, "<b>Quick</b> Capture")
            compare(label.children[1].textFormat, Text.PlainText)
        }

        function test_letterTileIsPainted() {
            settle()
            const image = grabImage(acme)
            // White letter on the neutral gradient: the centre is white-ish, a corner-near pixel is grey.
            const middle = image.pixel(4, 20)
            verify(Math.abs(middle.r - middle.b) < 0.2)
            verify(middle.a > 0.9)
        }
    }
}
