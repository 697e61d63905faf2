/*
 * Runs the settings window and the welcome tour inside a ScreenHarness that each test builds for
 * itself. Whatever a test changes in the harness (login item, appearance, whether the application
 * can come back) is set before start(), and windows are opened after it. Controls are then found
 * by objectName, worked by key or mouse, and the outcome is read back from the items, from the
 * Settings singleton or from the tour's model. The gallery test checks little by itself: it
 * scrolls and pages through both windows and leaves pictures.
 */
#include <QtTest>

#include "main/OnboardingModel.h"
#include "ScreenHarness.h"
#include "Settings.h"
#include "main/SettingsModel.h"

#include <QQuickItem>
#include <QQuickWindow>

// The settings window and the first-run tour in the real windows, driven by keys and clicks,
// and their pictures in both appearances.
class TestScreenSettings : public QObject
{
    Q_OBJECT

    static const QStringList &sections()
    {
        // Object names of the sections in the settings page. gallery() looks each one up and cuts
        // the leading "section" off to name its picture, so a new entry has to keep that prefix.
        static const QStringList names{"sectionGeneral",  "sectionExtensions",    "sectionMonitoring",
                                       "sectionLifecycle", "sectionNotifications", "sectionNotifyWhen",
                                       "sectionUpdates",   "sectionData"};
        return names;
    }

    // Tabs until the item with this objectName has the focus; false when it never does.
    static bool tabTo(QQuickWindow *window, const QString &objectName)
    {
        // The focus is looked at before each Tab, so an item that already has it is accepted
        // without a key press. The limit ends the search when the focus chain goes round without
        // meeting the name.
        for (int i = 0; i < 80; ++i) {
            QQuickItem *focused = window->activeFocusItem();
            if (focused && focused->objectName() == objectName)
                return true;
            QTest::keyClick(window, Qt::Key_Tab);
        }
        return false;
    }

    // Searches the window's QObject descendants and gives null when there is no model among them,
    // so callers verify the result before using it.
    static OnboardingModel *tour(QQuickWindow *welcome)
    {
        return welcome->findChild<OnboardingModel *>();
    }

private slots:
    void renewalWarningStopsAt180ByKeyboard()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *settings = harness.open(AppWindows::settingsId);
        QVERIFY(settings);
        QCOMPARE(settings->width(), 580);
        QCOMPARE(settings->height(), 660);
        QCOMPARE(settings->minimumHeight(), 480);

        // Tabbing there also leaves the stepper focused, which is what sends the Up and Down keys
        // below to it.
        QVERIFY(tabTo(settings, QStringLiteral("stepper-renewalWarningDays")));
        QQuickItem *row = harness.item(settings, QStringLiteral("dayRow-renewalWarningDays"));
        QVERIFY(row);
        QQuickItem *count = nullptr;
        // Searching below the row, not in the whole window, ties the text to this setting.
        for (QQuickItem *child : row->findChildren<QQuickItem *>()) {
            if (child->objectName() == QLatin1String("daysText"))
                count = child;
        }
        QVERIFY(count);
        QCOMPARE(count->property("text").toString(), QStringLiteral("30 days"));

        // One press is one day: from 30 it takes 150 presses to reach 180, so the last ten of the
        // 160 push against the limit and must change nothing.
        for (int i = 0; i < 160; ++i)
            QTest::keyClick(settings, Qt::Key_Up);
        QCOMPARE(Settings::instance()->value(SettingsKey::renewalWarningDays).toInt(), 180);
        QCOMPARE(count->property("text").toString(), QStringLiteral("180 days"));
        // A single Down has to give 179. If the presses beyond the limit had been counted
        // somewhere, the value would still be 180 here.
        QTest::keyClick(settings, Qt::Key_Down);
        QCOMPARE(Settings::instance()->value(SettingsKey::renewalWarningDays).toInt(), 179);

        // The focused row came into view.
        const QPointF inWindow = row->mapToScene(QPointF(0, 0));
        // Scene coordinates are the window's own, so both the top and the bottom edge of the row
        // can be held against the window's height.
        QVERIFY(inWindow.y() >= 0 && inWindow.y() + row->height() <= settings->height());

        // Opened again, the same window comes to the front; Escape closes it.
        QCOMPARE(harness.windows()->openWindow(AppWindows::settingsId), settings);
        // A QPointer turns null when its object is destroyed, so the wait below proves that Escape
        // destroyed the window and did not merely hide it.
        QPointer<QQuickWindow> closing = settings;
        QTest::keyClick(settings, Qt::Key_Escape);
        QTRY_VERIFY(!closing);
    }

    void notifySwitchWritesItsKind()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *settings = harness.open(AppWindows::settingsId);
        QVERIFY(settings);
        QVERIFY(tabTo(settings, QStringLiteral("notify-dropDay")));
        QTest::keyClick(settings, Qt::Key_Space);
        // The switch was on, so Space stores false under its own key. The next check reads another
        // kind to show that the press left it alone.
        QCOMPARE(Settings::instance()->value(QStringLiteral("notify.dropDay")), QVariant(false));
        QVERIFY(Settings::instance()->boolean(QStringLiteral("notify.available")));
    }

    // The login item refuses: the settings window shows the toast itself, and the switch is off.
    void refusedLoginItemShowsItsToastInTheSettingsWindow()
    {
        ScreenHarness harness;
        QTemporaryDir dir;
        // A plain file stands where the login item's folder would need a parent directory. Nothing
        // can be created below a file, whatever rights the test runs with, so switching the login
        // item on has to fail.
        QFile blocker(dir.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        harness.settingsEnvironment.autostart = std::make_shared<Autostart>(
            blocker.fileName() + QStringLiteral("/autostart"), QStringLiteral("/usr/bin/quillomere"));
        QVERIFY(harness.start());
        QQuickWindow *settings = harness.open(AppWindows::settingsId);
        QVERIFY(settings);
        QQuickItem *loginSwitch = harness.item(settings, QStringLiteral("launchAtLoginSwitch"));
        QVERIFY(loginSwitch);

        harness.click(loginSwitch);
        // Looked up among the settings window's items, so a toast shown in another window would
        // not satisfy the test.
        QQuickItem *toast = harness.waitForItem(settings, QStringLiteral("toastView"));
        QVERIFY(toast);
        QVERIFY(!loginSwitch->property("checked").toBool());
        harness.settle();
        QVERIFY(harness.grab(settings, QStringLiteral("settings-login-refused")));
    }

    // The login item changed outside the application (a desktop's startup settings, a removed
    // file) shows as it is the next time the settings open.
    void loginItemIsReadEachTimeTheSettingsOpen()
    {
        ScreenHarness harness;
        QTemporaryDir dir;
        // The folder does not exist yet in the fresh temporary directory, which is why the switch
        // is expected to be off at the first opening.
        const QString folder = dir.filePath(QStringLiteral("autostart"));
        harness.settingsEnvironment.autostart = std::make_shared<Autostart>(folder, QStringLiteral("/usr/bin/quillomere"));
        QVERIFY(harness.start());
        QQuickWindow *settings = harness.open(AppWindows::settingsId);
        QVERIFY(settings);
        QVERIFY(!harness.item(settings, QStringLiteral("launchAtLoginSwitch"))->property("checked").toBool());
        settings->close();
        QTRY_VERIFY(!settings->isVisible());

        // A second object on the same folder and program changes the login item without the
        // application's own object being told. Only reading the state again can make the switch
        // follow.
        Autostart elsewhere(folder, QStringLiteral("/usr/bin/quillomere"));
        QVERIFY(elsewhere.setEnabled(true));
        settings = harness.open(AppWindows::settingsId);
        QVERIFY(settings);
        QTRY_VERIFY(harness.item(settings, QStringLiteral("launchAtLoginSwitch"))->property("checked").toBool());
        settings->close();
        QTRY_VERIFY(!settings->isVisible());

        QVERIFY(elsewhere.setEnabled(false));
        settings = harness.open(AppWindows::settingsId);
        QVERIFY(settings);
        QTRY_VERIFY(!harness.item(settings, QStringLiteral("launchAtLoginSwitch"))->property("checked").toBool());
        // The warnings the harness collected become the failure message, so a failing run shows
        // their text.
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    void exportMenuListsEveryDataset()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *settings = harness.open(AppWindows::settingsId);
        QVERIFY(settings);
        QVERIFY(tabTo(settings, QStringLiteral("exportButton")));
        QTest::keyClick(settings, Qt::Key_Space);
        QTRY_VERIFY(harness.isOpen(settings, QStringLiteral("settingsExportMenu")));
        QObject *menu = harness.object(settings, QStringLiteral("settingsExportMenu"));
        QStringList titles;
        // The count includes the divider: six lists, the divider and the workbook entry make
        // eight.
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *item = nullptr;
            // itemAt is called by name because the menu's C++ class is not part of Qt's public
            // headers. A divider has no text property, so its variant is invalid and it is noted
            // as "-", which lets one list comparison check both the order and the divider's place.
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            titles.append(item && item->property("text").isValid() ? item->property("text").toString()
                                                                   : QStringLiteral("-"));
        }
        QCOMPARE(titles, (QStringList{"Ideas as CSV\u2026", "Ideas as Excel\u2026", "Watchlist as CSV\u2026",
                                      "Watchlist as Excel\u2026", "Portfolio as CSV\u2026", "Portfolio as Excel\u2026",
                                      "-", "Everything as Excel Workbook\u2026"}));
        harness.settle();
        QVERIFY(harness.grab(settings, QStringLiteral("settings-export-menu")));
        QTest::keyClick(settings, Qt::Key_Escape);
        QTRY_VERIFY(!harness.isOpen(settings, QStringLiteral("settingsExportMenu")));
    }

    void returnWalksTheTourToTheMainWindow()
    {
        ScreenHarness harness;
        // With this off, closing the tour must still not end the application: the last check of
        // the test wants no quit request at all.
        harness.canComeBack = false;
        QVERIFY(harness.start());
        harness.windows()->openLaunchWindows();
        QQuickWindow *welcome = harness.windows()->window(AppWindows::welcomeId);
        QVERIFY(welcome);
        QVERIFY(QTest::qWaitForWindowExposed(welcome, 30000));
        QCOMPARE(welcome->size(), QSize(680, 540));
        // The tour comes alone; the main window may not exist until the tour is finished.
        QVERIFY(!harness.windows()->window(AppWindows::mainId));
        OnboardingModel *model = tour(welcome);
        QVERIFY(model);

        // Six presses lead from page 0 to page 6, the setup page. The index is compared right
        // after each key, so a press that skips a page or does nothing is caught at that page.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(welcome, Qt::Key_Return);
            QCOMPARE(model->pageIndex(), i + 1);
        }
        QVERIFY(harness.waitForItem(welcome, QStringLiteral("setupHotKey")));
        QCOMPARE(harness.item(welcome, QStringLiteral("advanceButton"))->property("text").toString(),
                 QStringLiteral("Get Started"));
        QVERIFY(!harness.item(welcome, QStringLiteral("skipTourButton"))->isVisible());

        // The setup page writes at once.
        harness.settle();
        harness.click(harness.item(welcome, QStringLiteral("setupShowInMenuBar")));
        // The click turned the option off, and the setting is read before the tour is finished, so
        // the value cannot have come from the closing step.
        QVERIFY(!Settings::instance()->boolean(SettingsKey::showInMenuBar));

        // The seventh Return finishes the tour instead of turning a page: the window is destroyed,
        // the completed flag is stored and the main window exists.
        QPointer<QQuickWindow> closing = welcome;
        QTest::keyClick(welcome, Qt::Key_Return);
        QTRY_VERIFY(!closing);
        QVERIFY(Settings::instance()->boolean(SettingsKey::hasCompletedOnboarding));
        QVERIFY(harness.windows()->window(AppWindows::mainId));
        QCOMPARE(harness.quitRequests, 0);
    }

    void gallery_data()
    {
        // The rows carry the "appearance" column that gallery() fetches, so it runs once for each
        // of them.
        ScreenHarness::addAppearanceRows();
    }
    void gallery()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        harness.setAppearance(appearance);
        QVERIFY(harness.start());

        QQuickWindow *settings = harness.open(AppWindows::settingsId);
        QVERIFY(settings);
        QObject *scroll = harness.object(settings, QStringLiteral("settingsScroll"));
        QVERIFY(scroll);
        // The furthest the page can scroll without showing empty space below its end.
        const qreal bottom = scroll->property("contentHeight").toReal() - scroll->property("height").toReal();
        for (const QString &name : sections()) {
            QQuickItem *section = harness.item(settings, name);
            QVERIFY2(section, qPrintable(name));
            // Places the section's top edge a little above the view's, within the scroll range.
            // With a bottom of 900, a section at y 300 gives 308, while one at y 1000 would give
            // 1008 and is held at 900.
            scroll->setProperty("contentY", qMin(bottom, qMax(0.0, section->y() + 20 - 12)));
            harness.settle(150);
            // mid(7) drops "section", so "sectionNotifyWhen" is saved as "settings-notifywhen".
            QVERIFY(harness.grab(settings, QStringLiteral("settings-") + name.mid(7).toLower()));
        }
        settings->close();

        QQuickWindow *welcome = harness.open(AppWindows::welcomeId);
        QVERIFY(welcome);
        OnboardingModel *model = tour(welcome);
        QVERIFY(model);
        // Page 0 is grabbed as the window opens, and each later page after one advance(). The loop
        // never advances from the last page, so the tour stays open until its final picture.
        for (int page = 0; page < OnboardingModel::pageCount(); ++page) {
            if (page > 0)
                model->advance();
            harness.settle(500);
            QVERIFY(harness.grab(welcome, QStringLiteral("tour-%1").arg(page)));
        }
    }
};

// The Q_OBJECT class is defined in this .cpp file, so its generated moc code has to be included
// after the class; without it the meta-object would be missing at link time.
QTEST_MAIN(TestScreenSettings)
#include "tst_screen_settings.moc"
