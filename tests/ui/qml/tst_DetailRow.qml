import QtQuick
import QtQuick.Layouts
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 600
    height: 400

    ColumnLayout {
        id: column
        width: 300
        spacing: 0

        DetailRow {
            id: wrapping
            label: "Nameservers"
            value: "ns1.example-dns-provider.net ns2.example-dns-provider.net"
        }
        DetailRow {
            id: brief
            label: "Expires"
            value: "Dec 16, 2026"
        }
        DetailRow {
            id: markup
            label: "Note"
            value: "<b>bold</b>"
        }
    }

    TestCase {
        name: "DetailRow"
        when: windowShown

        // Grabbing renders at once, which lays out every pending layout first.
        function settle() {
            grabImage(root)
        }

        function valueOf(row) {
            return row.children[2]
        }

        function test_longValueWrapsRightAlignedInsideTheRow() {
            settle()
            compare(wrapping.width, 300)
            const value = valueOf(wrapping)
            verify(value.lineCount > 1)
            compare(value.horizontalAlignment, TextEdit.AlignRight)
            verify(value.x + value.width <= 300.5)
            // The label sits on the value's first baseline.
            const label = wrapping.children[0]
            fuzzyCompare(label.y + label.baselineOffset, value.y + value.baselineOffset, 0.5)
        }

        function test_shortValueStandsAtTheTrailingEdgeWithAGap() {
            settle()
            const label = brief.children[0]
            const value = valueOf(brief)
            compare(value.lineCount, 1)
            fuzzyCompare(value.x + value.width, 300, 0.5)
            verify(value.x - (label.x + label.width) >= 16)
        }

        function test_valueIsSelectablePlainText() {
            const value = valueOf(markup)
            verify(value.selectByMouse)
            verify(value.readOnly)
            compare(value.getText(0, value.length), "<b>bold</b>")
        }
    }
}
