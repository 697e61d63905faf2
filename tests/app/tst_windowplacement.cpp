/*
 * Table-driven checks of two calculations: where the main window goes, given a saved rectangle and
 * the screens' rectangles, and how that rectangle is read from and written to text. Screens are
 * passed in as plain QRects, so no display or window is needed and the test runs without a GUI
 * application. The first rectangle in the list counts as the primary screen.
 */
#include <QtTest>

#include "WindowPlacement.h"

using Saved = std::optional<QRect>;
// addColumn() and QFETCH need the type known to Qt's meta-type system.
Q_DECLARE_METATYPE(Saved)

// Where the main window opens, on one or two screens.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void place_data()
    {
        QTest::addColumn<Saved>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected");

        const QRect laptop(0, 0, 1920, 1080);
        const QRect right(1920, 0, 2560, 1440);
        const QRect small(0, 0, 1024, 700);

        // Centring halves the space left over: (1920 - 1240) / 2 = 340 and (1080 - 820) / 2 = 130.
        QTest::newRow("first time: default size, centred") << Saved{} << QList<QRect>{laptop} << QRect(340, 130, 1240, 820);
        // The right-hand screen comes first in the list and so is the primary, although it does
        // not start at 0.
        QTest::newRow("first time on a second screen: the primary") << Saved{} << QList<QRect>{right, laptop}
                                                                   << QRect(1920 + 660, 310, 1240, 820);
        QTest::newRow("saved and on screen: kept") << Saved{QRect(100, 80, 900, 600)} << QList<QRect>{laptop}
                                                   << QRect(100, 80, 900, 600);
        QTest::newRow("saved on the second screen: kept") << Saved{QRect(2000, 100, 1000, 700)}
                                                          << QList<QRect>{laptop, right} << QRect(2000, 100, 1000, 700);
        // The size is kept and only the position moves: 1920 - 900 = 1020.
        QTest::newRow("half off the right edge: pulled in") << Saved{QRect(1500, 100, 900, 600)} << QList<QRect>{laptop}
                                                           << QRect(1020, 100, 900, 600);
        QTest::newRow("above the top: pulled down") << Saved{QRect(200, -300, 900, 600)} << QList<QRect>{laptop}
                                                    << QRect(200, 0, 900, 600);
        QTest::newRow("off every screen (unplugged monitor): centred")
            << Saved{QRect(5000, 3000, 900, 600)} << QList<QRect>{laptop} << QRect(340, 130, 1240, 820);
        QTest::newRow("larger than the screen: shrunk to it") << Saved{QRect(0, 0, 3000, 2000)} << QList<QRect>{laptop}
                                                              << QRect(0, 0, 1920, 1080);
        // The minimum is 760 by 540; the position stays as saved.
        QTest::newRow("smaller than the minimum: grown to it") << Saved{QRect(10, 10, 300, 200)}
                                                               << QList<QRect>{laptop} << QRect(10, 10, 760, 540);
        QTest::newRow("screen smaller than the default: fitted") << Saved{} << QList<QRect>{small} << QRect(0, 0, 1024, 700);
        // 120 of its 1000 pixels of width lie on the laptop and 880 on the right-hand screen, so
        // it is moved fully onto that one, to x = 1920.
        QTest::newRow("mostly on the second screen: that one") << Saved{QRect(1800, 200, 1000, 700)}
                                                               << QList<QRect>{laptop, right} << QRect(1920, 200, 1000, 700);
    }

    void place()
    {
        QFETCH(Saved, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        QCOMPARE(WindowPlacement::place(saved, screens), expected);
    }

    void savedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Saved>("expected");
        // The order is x, y, width, height. A negative position is valid, a zero or negative size
        // is not.
        QTest::newRow("written by the app") << "12,-40,1240,820" << Saved{QRect(12, -40, 1240, 820)};
        QTest::newRow("empty") << "" << Saved{};
        QTest::newRow("three numbers") << "1,2,3" << Saved{};
        QTest::newRow("not numbers") << "a,b,c,d" << Saved{};
        QTest::newRow("no size") << "10,10,0,0" << Saved{};
        QTest::newRow("negative size") << "10,10,-5,400" << Saved{};
    }

    void savedText()
    {
        QFETCH(QString, text);
        QFETCH(Saved, expected);
        QCOMPARE(WindowPlacement::fromText(text), expected);
        // Only readable text can make the round trip; the rejected rows have no rectangle to write
        // back.
        if (expected)
            QCOMPARE(WindowPlacement::toText(*expected), text);
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
