/*
 * Checks the layout arithmetic behind the kit's flow rows, stat grid and popover with plain
 * numbers, without a window or any items. Most tests are tables: a _data function lists inputs
 * with the expected geometry, and the function of the same name runs the calculation and compares.
 * Many widths sit exactly on a limit or just under it, so a changed comparison or a miscounted gap
 * shows up as a failed row. The stat grid tests use 170 as the minimum card width and 12 as the
 * spacing throughout.
 */
#include <QtTest>

#include "FlowLayout.h"
#include "Kit.h"
#include "StatGridLayout.h"

using Widths = QList<qreal>;

namespace {

// Gives a braced list its type, since a bare braced list cannot be an operand of the << that fills
// a data row.
QList<QSizeF> sizesOf(const QList<QSizeF> &sizes)
{
    return sizes;
}

// Reduces rows to the item positions they hold, so that the split into rows is compared apart from
// the row widths.
QList<QList<int>> indicesOf(const QList<Flow::Row> &rows)
{
    QList<QList<int>> result;
    for (const Flow::Row &row : rows)
        result.append(row.indices);
    return result;
}

// Cards whose height does not depend on the width.
StatGridMath::HeightForWidth fixedHeights(QList<qreal> heights)
{
    // Holds its own copy of the heights, so it outlives the argument. An index past the end gives
    // 0.
    return [heights](int index, qreal) { return heights.value(index); };
}

} // namespace

class TestKitLayouts : public QObject
{
    Q_OBJECT

private slots:
    void flowRows_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<qreal>("limit"); // negative: no proposed width
        QTest::addColumn<QList<QList<int>>>("rows");
        QTest::addColumn<QList<qreal>>("rowWidths");
        QTest::addColumn<QSizeF>("size");

        QTest::newRow("no items, no width") << QList<QSizeF>{} << 6.0 << -1.0 << QList<QList<int>>{} << Widths{}
                                            << QSizeF(0, 0);
        // With a proposed width the result takes that width even when nothing fills it; without
        // one it shrinks to its content.
        QTest::newRow("no items, width 300") << QList<QSizeF>{} << 6.0 << 300.0 << QList<QList<int>>{} << Widths{}
                                             << QSizeF(300, 0);
        // Two items take 40 + 6 + 40 = 86; a third would need 132, so it wraps. The height is 20 +
        // 6 + 20 = 46.
        QTest::newRow("three 40s in 100") << sizesOf({{40, 20}, {40, 20}, {40, 20}}) << 6.0 << 100.0
                                          << QList<QList<int>>{{0, 1}, {2}} << Widths{86, 40} << QSizeF(100, 46);
        QTest::newRow("exact fit stays in the row") << sizesOf({{40, 20}, {40, 20}}) << 6.0 << 86.0
                                                    << QList<QList<int>>{{0, 1}} << Widths{86} << QSizeF(86, 20);
        QTest::newRow("a hair too wide wraps") << sizesOf({{40, 20}, {40, 20}}) << 6.0 << 85.99
                                               << QList<QList<int>>{{0}, {1}} << Widths{40, 40} << QSizeF(85.99, 46);
        // An item wider than the limit still gets a row, with no empty row before it. The row
        // reports 150 while the whole layout keeps the proposed 100.
        QTest::newRow("over-wide first item") << sizesOf({{150, 20}}) << 6.0 << 100.0 << QList<QList<int>>{{0}}
                                              << Widths{150} << QSizeF(100, 20);
        QTest::newRow("over-wide item then a small one")
            << sizesOf({{150, 20}, {10, 20}}) << 6.0 << 100.0 << QList<QList<int>>{{0}, {1}} << Widths{150, 10}
            << QSizeF(100, 46);
        QTest::newRow("small, over-wide, small")
            << sizesOf({{10, 20}, {150, 20}, {10, 20}}) << 6.0 << 100.0 << QList<QList<int>>{{0}, {1}, {2}}
            << Widths{10, 150, 10} << QSizeF(100, 72);
        // Zero is a real width, unlike no width at all: each item exceeds it and stands alone. The
        // height is 20 + 30 + 10 plus two gaps of 6, which is 72.
        QTest::newRow("limit 0: a row each") << sizesOf({{10, 20}, {20, 30}, {30, 10}}) << 6.0 << 0.0
                                             << QList<QList<int>>{{0}, {1}, {2}} << Widths{10, 20, 30}
                                             << QSizeF(0, 72);
        // Nothing wraps without a limit: 40 + 50 + 60 plus two gaps of 6 gives 162.
        QTest::newRow("no width: one row") << sizesOf({{40, 20}, {50, 30}, {60, 10}}) << 6.0 << -1.0
                                           << QList<QList<int>>{{0, 1, 2}} << Widths{162} << QSizeF(162, 30);
        QTest::newRow("mixed heights: tallest wins") << sizesOf({{20, 20}, {20, 30}}) << 6.0 << 100.0
                                                     << QList<QList<int>>{{0, 1}} << Widths{46} << QSizeF(100, 30);
        QTest::newRow("no spacing") << sizesOf({{50, 10}, {50, 10}, {1, 10}}) << 0.0 << 100.0
                                    << QList<QList<int>>{{0, 1}, {2}} << Widths{100, 1} << QSizeF(100, 20);
    }

    void flowRows()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(qreal, spacing);
        QFETCH(qreal, limit);
        QFETCH(QList<QList<int>>, rows);
        QFETCH(QList<qreal>, rowWidths);
        QFETCH(QSizeF, size);
        // The table's negative limit becomes "no proposal", while 0 stays a proposal.
        const std::optional<qreal> proposal = limit < 0 ? std::nullopt : std::optional<qreal>(limit);
        const QList<Flow::Row> laidOut = Flow::rows(sizes, spacing, proposal);
        QCOMPARE(indicesOf(laidOut), rows);
        QList<qreal> widths;
        for (const Flow::Row &row : laidOut)
            widths.append(row.width);
        // A row's width counts the gaps between its items but none after the last: 86 for two 40s,
        // not 92.
        QCOMPARE(widths, rowWidths);
        QCOMPARE(Flow::sizeThatFits(sizes, spacing, proposal), size);
    }

    void flowPlacesRowsFlushAndTopAligned()
    {
        const QList<QSizeF> sizes{{40, 20}, {40, 30}, {40, 10}};
        const QList<QPointF> points = Flow::placements(sizes, 6, 100.0, QPointF(10, 50));
        // The second item starts at 10 + 40 + 6 = 56. The third wraps, and its row starts below
        // the tallest item of the first: 50 + 30 + 6 = 86. Items of unequal height in a row share
        // its top edge.
        QCOMPARE(points, (QList<QPointF>{{10, 50}, {56, 50}, {10, 86}}));
        // Without an origin the first item sits at the corner.
        QCOMPARE(Flow::placements(sizes, 6, 100.0).first(), QPointF(0, 0));
        QCOMPARE(Flow::placements({}, 6, 100.0), QList<QPointF>{});
    }

    void statGridColumnCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        // No cards, or a negative count, still gives one column, so a column width can be worked
        // out without dividing by zero.
        QTest::newRow("none") << 0 << 500.0 << 1;
        QTest::newRow("negative count") << -2 << 500.0 << 1;
        // Four columns need 4 × 170 + 3 × 12 = 716, and that exact width is enough.
        QTest::newRow("four at 716") << 4 << 716.0 << 4;
        // Just under 716, four cards drop to two columns and not three, although three would need
        // only 534.
        QTest::newRow("four at 715.9") << 4 << 715.9 << 2;
        // Two columns need 2 × 170 + 12 = 352.
        QTest::newRow("four at 352") << 4 << 352.0 << 2;
        QTest::newRow("four at 351.9") << 4 << 351.9 << 1;
        // A card narrower than the minimum still gets its column, and a wide grid makes no more
        // columns than there are cards.
        QTest::newRow("one is one column") << 1 << 100.0 << 1;
        QTest::newRow("one wide") << 1 << 1000.0 << 1;
        QTest::newRow("three at 400") << 3 << 400.0 << 2;
        QTest::newRow("three at 534") << 3 << 534.0 << 3;
        QTest::newRow("two at 352") << 2 << 352.0 << 2;
        QTest::newRow("any at 300") << 5 << 300.0 << 1;
    }

    void statGridColumnCount()
    {
        QFETCH(int, count);
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QCOMPARE(StatGridMath::columnCount(count, width, 170, 12), columns);
    }

    void statGridFrames_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qreal>>("heights");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QList<QRectF>>("frames");

        QTest::newRow("four in one row at 716")
            << 4 << QList<qreal>{80, 80, 80, 80} << 716.0
            << QList<QRectF>{{0, 0, 170, 80}, {182, 0, 170, 80}, {364, 0, 170, 80}, {546, 0, 170, 80}};
        // Each column is (715.9 - 12) / 2 = 351.95 wide, so the second starts at 363.95 and the
        // second row at 80 + 12 = 92.
        QTest::newRow("four in two columns at 715.9")
            << 4 << QList<qreal>{80, 80, 80, 80} << 715.9
            << QList<QRectF>{{0, 0, 351.95, 80}, {363.95, 0, 351.95, 80}, {0, 92, 351.95, 80}, {363.95, 92, 351.95, 80}};
        // The third card keeps the column width of (400 - 12) / 2 = 194 and does not stretch over
        // the empty place beside it.
        QTest::newRow("three at 400: third alone")
            << 3 << QList<qreal>{50, 50, 50} << 400.0
            << QList<QRectF>{{0, 0, 194, 50}, {206, 0, 194, 50}, {0, 62, 194, 50}};
        QTest::newRow("one column at 300")
            << 3 << QList<qreal>{40, 50, 60} << 300.0
            << QList<QRectF>{{0, 0, 300, 40}, {0, 52, 300, 50}, {0, 114, 300, 60}};
        // Both cards of the first row get the height 90, though one asks for 40. The second row
        // starts at 90 + 12 = 102 and keeps its own height of 30.
        QTest::newRow("a taller card sets the row height")
            << 3 << QList<qreal>{40, 90, 30} << 400.0
            << QList<QRectF>{{0, 0, 194, 90}, {206, 0, 194, 90}, {0, 102, 194, 30}};
        QTest::newRow("empty") << 0 << QList<qreal>{} << 500.0 << QList<QRectF>{};
    }

    void statGridFrames()
    {
        QFETCH(int, count);
        QFETCH(QList<qreal>, heights);
        QFETCH(qreal, width);
        QFETCH(QList<QRectF>, frames);
        const QList<QRectF> actual = StatGridMath::frames(count, fixedHeights(heights), width, 170, 12);
        // Ends the test on a mismatch, before the loop could index past the shorter list.
        QCOMPARE(actual.size(), frames.size());
        for (int i = 0; i < frames.size(); ++i) {
            // qFuzzyCompare is relative and leaves no tolerance next to zero, so the positions,
            // which can be 0, are shifted by 1. The expected widths and heights are all above zero
            // and need no shift.
            QVERIFY2(qFuzzyCompare(actual[i].x() + 1, frames[i].x() + 1) && qFuzzyCompare(actual[i].y() + 1, frames[i].y() + 1)
                         && qFuzzyCompare(actual[i].width(), frames[i].width())
                         && qFuzzyCompare(actual[i].height(), frames[i].height()),
                     qPrintable(QStringLiteral("frame %1").arg(i)));
        }
    }

    void statGridMeasuresAtTheColumnWidth()
    {
        QList<qreal> offered;
        const StatGridMath::HeightForWidth heightFor = [&offered](int, qreal width) {
            offered.append(width);
            return 1000 / width; // narrower cards grow taller
        };
        const QList<QRectF> frames = StatGridMath::frames(3, heightFor, 400, 170, 12);
        // Each card is measured once, at the column width of 194 and not the grid's 400; measuring
        // at 400 would give too small a height for a card that grows as it narrows.
        QCOMPARE(offered, (QList<qreal>{194, 194, 194}));
        QCOMPARE(frames[0].height(), 1000 / 194.0);
    }

    void statGridSize()
    {
        // No width proposed: the minimum widths plus one spacing per card, all in one row.
        const QSizeF unconstrained = StatGridMath::sizeThatFits(4, fixedHeights({70, 80, 60, 75}), std::nullopt, 170, 12);
        // 4 × (170 + 12) = 728, one spacing more than the 716 at which four columns begin to fit.
        // The height is the tallest card's.
        QCOMPARE(unconstrained, QSizeF(728, 80));
        // Two rows: 90 for the taller card of the first, 12 between, 30 for the third card.
        QCOMPARE(StatGridMath::sizeThatFits(3, fixedHeights({40, 90, 30}), 400.0, 170, 12), QSizeF(400, 132));
        QCOMPARE(StatGridMath::sizeThatFits(0, fixedHeights({}), std::nullopt, 170, 12), QSizeF(0, 0));
        QCOMPARE(StatGridMath::sizeThatFits(0, fixedHeights({}), 500.0, 170, 12), QSizeF(500, 0));
    }

    // A popover below its anchor while it fits, above when only that fits, else on the roomier
    // side and shortened to it; never past the window's margin.
    void popoverPlace_data()
    {
        QTest::addColumn<qreal>("anchorTop");
        QTest::addColumn<qreal>("windowHeight");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<QRectF>("expected");
        // Anchor 20 high, gap 6, margin 8.
        QTest::newRow("fits below") << 100.0 << 800.0 << 300.0 << QRectF(0, 26, 0, 300);
        // The bottom limit is 434 - 8 = 426, and 100 + 20 + 6 + 300 reaches it exactly. The
        // expected y is relative to the anchor's top, hence 26.
        QTest::newRow("exactly fits below") << 100.0 << 434.0 << 300.0 << QRectF(0, 26, 0, 300);
        // Below there is room for 800 - 8 - 626 = 166, above for 600 - 6 - 8 = 586. The place ends
        // 6 above the anchor, so y is -(300 + 6).
        QTest::newRow("only fits above") << 600.0 << 800.0 << 300.0 << QRectF(0, -306, 0, 300);
        // Neither side holds 500: 266 is free below and 86 above, so the height is cut to 266.
        QTest::newRow("roomier below, shortened") << 100.0 << 400.0 << 500.0 << QRectF(0, 26, 0, 266);
        // Above has 486 against 66 below. The height is cut first and y follows from it: -(486 +
        // 6) = -492.
        QTest::newRow("roomier above, shortened") << 500.0 << 600.0 << 700.0 << QRectF(0, -492, 0, 486);
        // Both sides come to -14, so the height stops at 0 instead of going negative, and the
        // place stays below.
        QTest::newRow("window too small for anything") << 0.0 << 20.0 << 100.0 << QRectF(0, 26, 0, 0);
    }

    void popoverPlace()
    {
        QFETCH(qreal, anchorTop);
        QFETCH(qreal, windowHeight);
        QFETCH(qreal, height);
        QFETCH(QRectF, expected);
        const QRectF place = Kit::popoverPlace(anchorTop, 20, windowHeight, height, 6, 8);
        QCOMPARE(place, expected);
        // Inside the window's margins, in window coordinates.
        if (place.height() > 0) {
            // A place of height 0 is left out of these checks: in the window 20 high it starts at
            // 26, already past the margin.
            QVERIFY(anchorTop + place.y() >= 8);
            QVERIFY(anchorTop + place.y() + place.height() <= windowHeight - 8);
        }
    }
};

// The calculations need no screen, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestKitLayouts)
#include "tst_kitlayouts.moc"
