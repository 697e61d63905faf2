import QtQuick
import QtQuick.Layouts
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 400
    height: 400

    ColumnLayout {
        width: 200
        StatCard {
            id: quiet
            title: "Attention"
            value: "1"
            caption: "A caption long enough that it cannot fit on one line of this card"
            icon: "ellipsis"
            tone: Theme.toneAmber
        }
        StatCard {
            id: loud
            title: "Available"
            value: "3"
            caption: "Ready"
            icon: "checkmark"
            tone: Theme.toneGreen
            highlightsCaption: true
        }
    }

    TestCase {
        name: "StatCard"
        when: windowShown

        function parts(card) {
            const column = card.children[2].children[0]
            return { label: column.children[0], value: column.children[1], caption: column.children[2] }
        }

        function test_captionStaysOnOneLineAndDotKeepsTheTone() {
            grabImage(root)
            const caption = parts(quiet).caption
            const text = caption.children[1]
            compare(text.lineCount, 1)
            verify(text.truncated)
            compare(caption.children[0].color, Theme.toneAmber.text)
            compare(caption.children[0].size, 6)
            fuzzyCompare(text.color.a, Theme.secondaryText.a, 0.01)
            fuzzyCompare(text.color.r, Theme.secondaryText.r, 0.01)
            compare(text.font.pixelSize, 12)
            // 5 between the dot and the caption, the dot centred on the line.
            compare(text.x - (caption.children[0].x + caption.children[0].width), 5)
            fuzzyCompare(caption.children[0].y + caption.children[0].height / 2, text.y + text.height / 2, 0.5)
        }

        function test_highlightedCaptionTakesTheToneColour() {
            compare(parts(loud).caption.children[1].color, Theme.toneGreen.text)
        }

        function test_metrics() {
            compare(quiet.padding, 16)
            compare(quiet.highlighted, false)
            const p = parts(quiet)
            compare(p.value.font.pixelSize, 26)
            compare(p.value.font.weight, Font.DemiBold)
            compare(p.label.children[0].name, "ellipsis")
            compare(p.label.children[1].font.pixelSize, 12)
            // 8 between title, value and caption.
            compare(p.value.y - (p.label.y + p.label.height), 8)
            compare(p.caption.y - (p.value.y + p.value.height), 8)
        }
    }
}
