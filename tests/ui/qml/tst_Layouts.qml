import QtQuick
import QtQuick.Layouts
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 900
    height: 700

    FlowLayout {
        id: flow
        width: 100
        spacing: 6
        Rectangle { id: f0; implicitWidth: 40; implicitHeight: 20 }
        Rectangle { id: f1; implicitWidth: 40; implicitHeight: 30 }
        Rectangle { id: f2; implicitWidth: 40; implicitHeight: 20 }
    }

    FlowLayout {
        id: loose
        y: 100
        spacing: 6
        Repeater {
            model: 3
            Rectangle { implicitWidth: 40; implicitHeight: 20 }
        }
    }

    FlowLayout {
        id: emptyFlow
        y: 150
        width: 300
        spacing: 6
    }

    Component {
        id: card
        Rectangle {
            property real extra: 0
            implicitHeight: 60 + extra
        }
    }

    StatGrid {
        id: grid
        y: 200
        width: 716
    }

    StatGrid {
        id: looseGrid
        y: 500
        Layout.fillWidth: false
        Rectangle { implicitHeight: 50 }
        Rectangle { implicitHeight: 50 }
        Rectangle { implicitHeight: 50 }
        Rectangle { implicitHeight: 50 }
    }

    TestCase {
        name: "Layouts"
        when: windowShown

        // Grabbing renders at once, which lays out every pending layout first.
        function settle() {
            grabImage(root)
        }

        function test_flowPlacesLikeItsTable() {
            settle()
            compare(Qt.point(f0.x, f0.y), Qt.point(0, 0))
            compare(Qt.point(f1.x, f1.y), Qt.point(46, 0))
            // The second row starts below the taller item of the first.
            compare(Qt.point(f2.x, f2.y), Qt.point(0, 36))
            compare(flow.implicitWidth, 100)
            compare(flow.implicitHeight, 56)
            compare(f0.width, 40)
        }

        function test_flowFollowsItsItems() {
            f0.implicitWidth = 60
            settle()
            compare(Qt.point(f1.x, f1.y), Qt.point(0, 26))
            compare(Qt.point(f2.x, f2.y), Qt.point(46, 26))
            compare(flow.implicitHeight, 56)
            f0.implicitWidth = 40
            settle()
            compare(flow.implicitHeight, 56)
        }

        function test_flowWithoutAWidthIsOneRow() {
            settle()
            compare(loose.implicitWidth, 132)
            compare(loose.implicitHeight, 20)
        }

        function test_emptyFlow() {
            settle()
            compare(emptyFlow.implicitWidth, 300)
            compare(emptyFlow.implicitHeight, 0)
        }

        function test_statGridColumnsFollowTheWidth() {
            const cards = []
            for (let i = 0; i < 4; ++i)
                cards.push(card.createObject(grid))
            grid.width = 716
            settle()
            compare(grid.columns, 4)
            compare([cards[0].x, cards[1].x, cards[2].x, cards[3].x], [0, 182, 364, 546])
            compare(cards[0].width, 170)

            grid.width = 715.9
            settle()
            compare(grid.columns, 2)
            fuzzyCompare(cards[1].x, 363.95, 0.001)
            fuzzyCompare(cards[0].width, 351.95, 0.001)
            compare(cards[2].y, 72)

            grid.width = 300
            settle()
            compare(grid.columns, 1)
            compare(cards[3].y, 3 * 72)
            compare(grid.implicitHeight, 4 * 60 + 3 * 12)

            // A taller card: its row mates are offered its height.
            grid.width = 400
            cards[1].extra = 40
            settle()
            compare(cards[0].height, 100)
            compare(cards[2].y, 112)
            for (const c of cards)
                c.destroy()
        }

        function test_statGridWithoutAWidth() {
            settle()
            compare(looseGrid.implicitWidth, 728)
            compare(looseGrid.implicitHeight, 50)
            compare(looseGrid.columns, 4)
        }

        function test_emptyStatGrid() {
            settle()
            compare(grid.implicitHeight, 0)
        }
    }
}
