#include <QtTest>

#include "DomainLookup.h"
#include "FaviconImage.h"
#include "Idea.h"
#include "MenuBarWindow.h"
#include "ModelContext.h"
#include "common/Navigation.h"
#include "OwnedDomain.h"
#include "ScreenHarness.h"
#include "WatchedDomain.h"

#include <QQuickItem>
#include <QQuickWindow>

// The tray window, walked by keys and clicks over a real store: the capture field saves a
// padded name and keeps what it cannot save with the reason on screen, a row opens the main
// window on its domain, Escape closes it. And its pictures, quiet and full, light and dark.
class TestScreenMenuBar : public QObject
{
    Q_OBJECT

private:
    static void typeText(QQuickWindow *window, const QString &text)
    {
        for (const QChar ch : text)
            QTest::keyClick(window, ch.toLatin1());
    }

    static QStringList ideaDomains(ModelContext &context)
    {
        QStringList domains;
        const QList<Idea *> ideas = context.fetch<Idea>();
        for (Idea *idea : ideas)
            domains.append(idea->primaryDomain());
        return domains;
    }

    static QQuickWindow *showWindow(MenuBarWindow &host)
    {
        host.show();
        QQuickWindow *window = host.window();
        if (!window || !QTest::qWaitForWindowExposed(window, 30000))
            return nullptr;
        ScreenHarness::settle();
        return window;
    }

    // Something in every section: a released and a dropping watched domain, an idea with an
    // available domain, owned renewals (one passed, one needing review) and an active watched
    // domain expiring.
    static void seedFull(ScreenHarness &harness)
    {
        harness.seedWatched(QStringLiteral("sunny.dev"), QStringLiteral("released"));
        const QList<std::pair<QString, int>> dropping = {
            {QStringLiteral("lumen.studio"), 3}, {QStringLiteral("orbit.io"), 12}, {QStringLiteral("quietly.app"), -2}};
        const QStringList stages = {QStringLiteral("redemption"), QStringLiteral("pendingDelete"),
                                    QStringLiteral("expired")};
        for (int i = 0; i < dropping.size(); ++i) {
            WatchedDomain *item = harness.seedWatched(dropping.at(i).first, stages.at(i));
            item->setEstimatedAvailableAt(ScreenHarness::fixedNow().addDays(dropping.at(i).second));
        }
        WatchedDomain *active = harness.seedWatched(QStringLiteral("northwind.com"), QStringLiteral("active"));
        DomainLookup lookup;
        lookup.domain = active->domain();
        lookup.availability = Availability::registered;
        lookup.expiresAt = ScreenHarness::fixedNow().addDays(9);
        active->setLookup(lookup);
        Idea *idea = harness.seedIdea(QStringLiteral("brightpath"));
        DomainLookup free;
        free.domain = idea->primaryDomain();
        free.availability = Availability::available;
        idea->setLookups({{free.domain, free}});
        harness.seedOwned(QStringLiteral("mine.com"), 4);
        harness.seedOwned(QStringLiteral("lapsed.net"), -1);
        OwnedDomain *held = harness.seedOwned(QStringLiteral("held.org"), 200);
        held->setStatuses({QStringLiteral("clientHold")});
        harness.context().save();
    }

private slots:
    void initTestCase()
    {
        // The main window's detail pages show site icons; none is fetched here.
        FaviconImage::setSource([](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
    }

    void walk()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        harness.seedOwned(QStringLiteral("mine.com"), 4);
        MenuBarWindow host(harness.windows()->engine(), harness.state());
        QQuickWindow *window = showWindow(host);
        QVERIFY2(window, qPrintable(harness.warnings.join(u'\n')));
        QCOMPARE(window->width(), MenuBarWindow::width);
        QCOMPARE(window->flags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);

        // The field has the keyboard when the window opens.
        auto *field = harness.waitForItem(window, QStringLiteral("menuBarCaptureField"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QQuickItem *save = ScreenHarness::item(window, QStringLiteral("menuBarSave"));
        QVERIFY(!save->isVisible());
        typeText(window, QStringLiteral("  acme  "));
        QVERIFY(save->isVisible());
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(ideaDomains(harness.context()), QStringList{QStringLiteral("acme.com")});
        QCOMPARE(field->property("text").toString(), QString());

        // Refused: the text stays, and this window says why.
        typeText(window, QStringLiteral("!!!"));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(field->property("text").toString(), QStringLiteral("!!!"));
        QQuickItem *toast = harness.waitForItem(window, QStringLiteral("toastView"));
        QVERIFY(toast);
        QCOMPARE(toast->property("message").toString(), QStringLiteral("\u201C!!!\u201D isn't a usable domain"));
        QCOMPARE(ideaDomains(harness.context()).size(), 1);
        QVERIFY(harness.grab(window, QStringLiteral("menubar-refused")));

        // Spaces show "Save" but save nothing, and stay.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(window, Qt::Key_Backspace);
        typeText(window, QStringLiteral("   "));
        QVERIFY(save->isVisible());
        ScreenHarness::click(save);
        QCOMPARE(field->property("text").toString(), QStringLiteral("   "));
        QCOMPARE(ideaDomains(harness.context()).size(), 1);

        // The owned expiration row with the main window closed: it opens on that domain.
        QVERIFY(!harness.windows()->window(AppWindows::mainId));
        QQuickItem *row = harness.waitForItem(window, QStringLiteral("menuBarRow:mine.com:4d"));
        QVERIFY(row);
        ScreenHarness::click(row);
        QTRY_VERIFY(harness.windows()->window(AppWindows::mainId));
        QQuickWindow *main = harness.windows()->window(AppWindows::mainId);
        QVERIFY(QTest::qWaitForWindowExposed(main, 30000));
        // The main window took the focus: the tray window is gone.
        QTRY_VERIFY(!host.isShown());
        QCOMPARE(harness.state()->navigation()->section(), SidebarSection::portfolio);
        QCOMPARE(harness.state()->navigation()->portfolioPath(), QStringList{QStringLiteral("mine.com")});
        QQuickItem *detail = harness.waitForItem(main, QStringLiteral("ownedDetailPage"));
        QVERIFY(detail);
        QCOMPARE(detail->property("domain").toString(), QStringLiteral("mine.com"));

        // Every control is reached by Tab, the rows among them.
        window = showWindow(host);
        QVERIFY(window);
        QTRY_VERIFY(field->hasActiveFocus());
        QStringList reached;
        for (int i = 0; i < 12 && !reached.contains(QStringLiteral("menuBarCaptureField")); ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            reached.append(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString());
        }
        QCOMPARE(reached,
                 (QStringList{"menuBarSave", "menuBarRow:mine.com:4d", "menuBarRow:mine.com:Renews in 4 days",
                              "menuBarOpenProductPage", "menuBarQuickCapture", "menuBarQuit",
                              "menuBarCheckEverything", "menuBarCaptureField"}));

        // The footer opens the product page; Escape closes the window.

        ScreenHarness::click(harness.waitForItem(window, QStringLiteral("menuBarOpenProductPage")));
        QCOMPARE(harness.fixture.urls.opened.size(), 1);
        QCOMPARE(harness.fixture.urls.opened.at(0).query(), QStringLiteral("ref=menubar"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!host.isShown());
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    void gallery_data()
    {
        ScreenHarness::addAppearanceRows();
    }
    void gallery()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        harness.setAppearance(appearance);
        QVERIFY(harness.start());
        MenuBarWindow host(harness.windows()->engine(), harness.state());
        QQuickWindow *window = showWindow(host);
        QVERIFY(window);
        QQuickItem *quiet = harness.waitForItem(window, QStringLiteral("menuBarQuiet"));
        QVERIFY(quiet);
        QVERIFY(harness.grab(window, QStringLiteral("menubar-quiet")));

        // A refused capture's toast takes room of its own: the quiet message stays readable.
        const int quietHeight = window->height();
        QTRY_VERIFY(harness.waitForItem(window, QStringLiteral("menuBarCaptureField"))->hasActiveFocus());
        typeText(window, QStringLiteral("!!!"));
        QTest::keyClick(window, Qt::Key_Return);
        QQuickItem *toast = harness.waitForItem(window, QStringLiteral("toastView"));
        QVERIFY(toast);
        QTRY_VERIFY(window->height() > quietHeight);
        ScreenHarness::settle();
        const QRectF toastRect = toast->mapRectToScene(QRectF(0, 0, toast->width(), toast->height()));
        const QRectF quietRect = quiet->mapRectToScene(QRectF(0, 0, quiet->width(), quiet->height()));
        QVERIFY2(!toastRect.intersects(quietRect), qPrintable(QStringLiteral("toast %1,%2 %3x%4 over %5,%6 %7x%8")
                                                                  .arg(toastRect.x()).arg(toastRect.y())
                                                                  .arg(toastRect.width()).arg(toastRect.height())
                                                                  .arg(quietRect.x()).arg(quietRect.y())
                                                                  .arg(quietRect.width()).arg(quietRect.height())));
        QVERIFY(harness.grab(window, QStringLiteral("menubar-quiet-toast")));
        // The toast's time is up: the room goes with it.
        harness.fixture.scheduler.advance(std::chrono::seconds(3));
        QTRY_COMPARE(window->height(), quietHeight);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(window, Qt::Key_Backspace);

        seedFull(harness);
        QTRY_VERIFY(harness.waitForItem(window, QStringLiteral("menuBarSections")));
        ScreenHarness::settle();
        QVERIFY(harness.grab(window, QStringLiteral("menubar-full")));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestScreenMenuBar)
#include "tst_screen_menubar.moc"
