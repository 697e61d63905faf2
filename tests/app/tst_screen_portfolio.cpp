/*
 * Drives the portfolio screen with key presses and clicks, then checks the outcome in the items on
 * screen, the navigation state and the database file. Each test builds its own ScreenHarness and
 * starts it before opening the main window. The file is read through a second ModelContext, so a
 * change that the harness's context still holds in memory does not count as stored; edits are
 * therefore flushed before they are read back. Each test ends by requiring that the harness
 * collected no warnings.
 */
#include <QtTest>

#include "FaviconImage.h"
#include "HealthSnapshot.h"
#include "ModelContext.h"
#include "common/Navigation.h"
#include "OwnedDomain.h"
#include "ScreenHarness.h"
#include "Store.h"
#include "common/Toasts.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <sqlite3.h>

// The portfolio screen on the real window and store, driven by keys and clicks.
class TestScreenPortfolio : public QObject
{
    Q_OBJECT

private:
    // The owned domain as the file on disk holds it, through a connection of its own.
    static std::optional<std::pair<double, QDateTime>> onDisk(const QString &storePath, const QString &domain)
    {
        // The result is empty both when the store cannot be opened and when it holds no such
        // domain. The pair copies the cost and the date, so it stays valid after this short-lived
        // context is gone.
        QString error;
        std::unique_ptr<ModelContext> disk = ModelContext::open(storePath, &error);
        if (!disk)
            return std::nullopt;
        for (OwnedDomain *item : disk->fetch<OwnedDomain>()) {
            if (item->domain() == domain)
                return std::pair{item->renewalCost(), item->renewalDate()};
        }
        return std::nullopt;
    }

    static void typeText(QQuickWindow *window, const QString &text)
    {
        // The keys go to the window, not to a field, so the right item must have the focus before
        // the call. The text has to be Latin-1: toLatin1() turns any other character into 0.
        for (const QChar ch : text)
            QTest::keyClick(window, ch.toLatin1());
    }

private slots:
    void initTestCase()
    {
        // Site icons stay local: no tile asks the network.
        FaviconImage::setSource([](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
    }

    void addOpenEditAndRemove()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);

        QTest::keyClick(main, Qt::Key_4, Qt::ControlModifier);
        QVERIFY(harness.waitForItem(main, QStringLiteral("portfolioScreen")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("portfolioEmptyState")));

        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("addOwnedButton")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("ownedDomainField")));
        ScreenHarness::settle();
        // A name without a dot is not accepted: the button stays disabled, and Return must not get
        // round it by closing the sheet.
        typeText(main, QStringLiteral("example"));
        QQuickItem *add = harness.waitForItem(main, QStringLiteral("addOwnedDomainButton"));
        QVERIFY(!add->isEnabled());
        QTest::keyClick(main, Qt::Key_Return);
        QVERIFY(ScreenHarness::isOpen(main, QStringLiteral("addOwnedSheet")));
        // Seven presses, one for each letter of "example", empty the field for the next name.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(main, Qt::Key_Backspace);
        // The spaces around the name are typed on purpose: the name is later looked up on disk
        // without them, so the add has to trim it.
        typeText(main, QStringLiteral(" shop.co.uk "));
        QTRY_VERIFY(add->isEnabled());
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("addOwnedSheet")));
        QTRY_VERIFY(onDisk(harness.fixture.storePath(), QStringLiteral("shop.co.uk")).has_value());

        ScreenHarness::settle();
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ownedCard-0")));
        QVERIFY2(harness.waitForItem(main, QStringLiteral("ownedDetailPage")), qPrintable(harness.warnings.join(u'\n')));
        QCOMPARE(harness.state()->navigation()->portfolioPath(), QStringList{"shop.co.uk"});

        // "Set date" stores now; the calendar then moves by keys and Return picks.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("renewalPicker-set")));
        QQuickItem *dateButton = harness.waitForItem(main, QStringLiteral("renewalPicker-date"));
        QVERIFY(dateButton);
        ScreenHarness::click(dateButton);
        // Closing the calendar may destroy the grid. The QPointer then turns null, and the wait
        // below accepts either a destroyed grid or a hidden one.
        const QPointer<QQuickItem> grid = harness.waitForItem(main, QStringLiteral("renewalPicker-grid"));
        QVERIFY(grid);
        // Down moves a week and Right a day, so starting from the day just stored the pick lands 7
        // + 1 = 8 days after the fixed now.
        QTest::keyClick(main, Qt::Key_Down);
        QTest::keyClick(main, Qt::Key_Right);
        QTest::keyClick(main, Qt::Key_Return);
        const QDate expected = ScreenHarness::fixedNow().toLocalTime().date().addDays(8);
        // The calendar holds the keyboard until it has closed: on a busy machine that is later.
        QTRY_VERIFY(!grid || !grid->isVisible());

        QQuickItem *cost = harness.waitForItem(main, QStringLiteral("costField"));
        cost->forceActiveFocus();
        QTRY_VERIFY(cost->hasActiveFocus());
        // Select all first, so that the typed text replaces the old cost instead of being added to
        // it.
        QTest::keyClick(main, Qt::Key_A, Qt::ControlModifier);
        typeText(main, QStringLiteral("12.5"));
        // Tab takes the focus away from the field, which makes it hand over the cost; the flush
        // then writes it to the file for the second connection to see.
        QTest::keyClick(main, Qt::Key_Tab);
        harness.context().flush();
        // 12.5 has an exact binary form, so comparing with == is sound here. The optional may be
        // dereferenced because the domain was already found on disk above.
        QTRY_VERIFY(onDisk(harness.fixture.storePath(), QStringLiteral("shop.co.uk"))->first == 12.5);
        QCOMPARE(onDisk(harness.fixture.storePath(), QStringLiteral("shop.co.uk"))->second.toLocalTime().date(), expected);

        // Refused text leaves the stored cost.
        cost->forceActiveFocus();
        QTest::keyClick(main, Qt::Key_A, Qt::ControlModifier);
        typeText(main, QStringLiteral("-5"));
        QTest::keyClick(main, Qt::Key_Return);
        harness.context().flush();
        QCOMPARE(onDisk(harness.fixture.storePath(), QStringLiteral("shop.co.uk"))->first, 12.5);

        // First pass: the confirmation is cancelled with Escape, and the domain must still be on
        // disk.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ownedMenuButton")));
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("removeOwnedItem")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("confirmRemoveOwnedButton")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("removeOwnedConfirmation")));
        QVERIFY(onDisk(harness.fixture.storePath(), QStringLiteral("shop.co.uk")).has_value());
        ScreenHarness::settle();

        // Second pass: the menu is opened afresh and the removal confirmed. The settling between
        // the steps lets the closed dialog and the opening menu come to rest before the next
        // click.
        QQuickItem *menuButton = harness.waitForItem(main, QStringLiteral("ownedMenuButton"));
        QVERIFY(menuButton);
        ScreenHarness::click(menuButton);
        ScreenHarness::settle();
        QQuickItem *removeItem = harness.waitForItem(main, QStringLiteral("removeOwnedItem"));
        QVERIFY(removeItem);
        ScreenHarness::click(removeItem);
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("confirmRemoveOwnedButton")));
        harness.context().flush();
        QTRY_VERIFY(!onDisk(harness.fixture.storePath(), QStringLiteral("shop.co.uk")).has_value());
        // Removing the domain must also leave its detail page, since the path would otherwise name
        // a domain that no longer exists.
        QTRY_VERIFY(harness.state()->navigation()->portfolioPath().isEmpty());
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // The calendar marks today by the program's clock, which the system clock need not share,
    // and the stored day; both are read again when it opens.
    void datePickerMarksTodayAndTheStoredDay()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        harness.seedOwned(QStringLiteral("shop.co.uk"), 9);
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTest::keyClick(main, Qt::Key_4, Qt::ControlModifier);
        QVERIFY(harness.waitForItem(main, QStringLiteral("portfolioScreen")));
        harness.state()->navigation()->setPortfolioPath({QStringLiteral("shop.co.uk")});
        QVERIFY(harness.waitForItem(main, QStringLiteral("ownedDetailPage")));

        // What one day's cell has to show; "today" and "selected" are checked separately, as they
        // follow different sources.
        struct Mark
        {
            QDate day;
            bool today;
            bool selected;
        };
        const QDate pinned = ScreenHarness::fixedNow().date();
        const QDate stored = pinned.addDays(9);
        const QDate earlier = pinned.addDays(-2);
        // Opens the calendar, compares the given cells and closes it again, so each call sees a
        // fresh opening. The test macros return only from this lambda, not from the test around
        // it.
        const auto check = [&](const QList<Mark> &marks) {
            QQuickItem *dateButton = harness.waitForItem(main, QStringLiteral("renewalPicker-date"));
            QVERIFY(dateButton);
            // The detail is long: the button is reached by focus, as Tab would.
            dateButton->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(main, Qt::Key_Return);
            QVERIFY(harness.waitForItem(main, QStringLiteral("renewalPicker-grid")));
            for (const Mark &mark : marks) {
                // Month and day carry no leading zeros: 5 March 2025 would be
                // "renewalPicker-day-2025-3-5".
                const QString name = QStringLiteral("renewalPicker-day-%1-%2-%3")
                                         .arg(mark.day.year()).arg(mark.day.month()).arg(mark.day.day());
                QQuickItem *cell = harness.waitForItem(main, name);
                QVERIFY2(cell, qPrintable(name));
                QCOMPARE(cell->property("isToday").toBool(), mark.today);
                QCOMPARE(cell->property("isSelected").toBool(), mark.selected);
            }
            QTest::keyClick(main, Qt::Key_Escape);
            QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("renewalPicker-popup")));
        };

        check({{pinned, true, false}, {stored, false, true}, {earlier, false, false}});
        // A failure inside the lambda does not stop the test by itself, so it is stopped here
        // before the clock moves.
        if (QTest::currentTestFailed())
            return;
        // With the clock two days back, the today mark must move from the pinned day to the
        // earlier one, while the selected day stays nine days after the pinned one.
        harness.clock.set(ScreenHarness::fixedNow().addDays(-2));
        check({{pinned, false, false}, {stored, false, true}, {earlier, true, false}});
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // A save the store refuses is said in the toast, and the domain stays pending: the next save
    // that works writes it and its card appears.
    void refusedAddSaysWhyAndKeepsTheDomain()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTest::keyClick(main, Qt::Key_4, Qt::ControlModifier);
        QVERIFY(harness.waitForItem(main, QStringLiteral("portfolioEmptyState")));
        // The refusal covers only inserts into this table, and it is set before the sheet opens so
        // that the add itself runs into it.
        QVERIFY(harness.fixture.refuseWrites("INSERT", "owned_domain"));

        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("addOwnedButton")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("ownedDomainField")));
        ScreenHarness::settle();
        typeText(main, QStringLiteral("acme.com"));
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("addOwnedSheet")));
        const std::optional<Toast> toast = harness.state()->toasts()->toast();
        QVERIFY(toast);
        QCOMPARE(toast->message, QStringLiteral("Couldn't save: disk is full"));
        // The sheet has closed, yet the row is not in the file and the context still reports a
        // change: the domain is pending, not lost.
        QVERIFY(!onDisk(harness.fixture.storePath(), QStringLiteral("acme.com")));
        QVERIFY(harness.context().hasChanges());

        // The refusal is a temporary trigger, which SQLite keeps per connection, so it has to be
        // dropped through the context's own handle; another connection would not find it.
        QCOMPARE(sqlite3_exec(harness.context().store().handle(), "DROP TRIGGER temp.refuse_INSERT_owned_domain",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // No second add is made: this save alone has to write the pending domain.
        QVERIFY(harness.context().save());
        QVERIFY(onDisk(harness.fixture.storePath(), QStringLiteral("acme.com")));
        QQuickItem *card = harness.waitForItem(main, QStringLiteral("ownedCard-0"));
        QVERIFY(card);
        QCOMPARE(card->property("domain").toString(), QStringLiteral("acme.com"));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestScreenPortfolio)
#include "tst_screen_portfolio.moc"
