#pragma once

#include "AppFixture.h"
#include "AppWindows.h"
#include "FixedClock.h"
#include "main/SettingsModel.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <memory>

class DomainEvent;
class Idea;
class OwnedDomain;
class Project;
class QQuickItem;
class QQuickWindow;
class WatchedDomain;

// The real windows of the application over a real temporary store, for walk tests and gallery
// pictures of the screens: an AppFixture (fresh store and settings, a FakeLookupService, the
// recording clipboard and browser, a hand-driven scheduler), a fixed clock, and the
// application's own AppWindows as the state's window controller. The monitor is not started,
// so the store holds exactly what the test seeds.
//
//   ScreenHarness harness;
//   QVERIFY(harness.start());
//   harness.seedWatched("sunny.dev", "released");
//   QQuickWindow *main = harness.openMain();
//   QTest::keyClick(main, Qt::Key_3, Qt::ControlModifier);
//   QVERIFY(harness.grab(main, "main-watchlist"));   // <build>/screen-gallery/main-watchlist-light.png
//
// Pictures go to <build>/screen-gallery/<name>-<appearance>.png; setAppearance("dark") switches
// the Theme and the application palette. Run under the offscreen platform with the screen
// configuration of this folder (see quillomere_add_screen_test in CMakeLists.txt).
class ScreenHarness
{
public:
    // The fixed "now" of every harness: Wednesday 16 December 2026, 10:00 UTC.
    static QDateTime fixedNow();

    ScreenHarness();
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness &) = delete;
    ScreenHarness &operator=(const ScreenHarness &) = delete;

    // Starts the application state and the window host; false when the store did not open.
    bool start();
    AppState *state() const { return fixture.state.get(); }
    ModelContext &context() { return fixture.context(); }
    AppWindows *windows() const { return m_windows.get(); }

    // Opens (or fronts) a window by its identifier and waits until it is on screen and settled.
    QQuickWindow *open(const QString &id);
    QQuickWindow *openMain() { return open(AppWindows::mainId); }

    // "light" or "dark"; the Theme and the application palette follow at once.
    void setAppearance(const QString &appearance);
    // The rows "light" and "dark" of a gallery test's data table, in a column "appearance".
    static void addAppearanceRows();
    QString appearance() const { return m_appearance; }

    // The first item of the window (popups included) with this objectName, or null.
    static QQuickItem *item(QQuickWindow *window, const QString &objectName);
    // The first object of the window with this objectName, items and popups alike, or null.
    static QObject *object(QQuickWindow *window, const QString &objectName);
    // Whether the popup (a menu, a sheet, the activity popover) with this objectName is open.
    static bool isOpen(QQuickWindow *window, const QString &popupName);
    // Waits until an item with this objectName exists and is visible; null on time-out.
    static QQuickItem *waitForItem(QQuickWindow *window, const QString &objectName, int timeoutMs = 3000);
    // The texts under `root` (itself included) that are shown cut: visible text items whose
    // `truncated` is set, and text edits (which cannot elide) narrower than their text. Empty
    // when every text fits its room.
    static QStringList cutTexts(QQuickItem *root);
    // A left click in the middle of the item.
    static void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton);
    // Lets animations and image loads finish.
    static void settle(int ms = 450);

    // Stored at once; each returns the stored object.
    Project *seedCollection(const QString &name, int colorIndex = 0, qint64 secondsAgo = 0);
    Idea *seedIdea(const QString &name, const QList<Project *> &collections = {}, bool archived = false);
    WatchedDomain *seedWatched(const QString &domain, const QString &stageRaw);
    OwnedDomain *seedOwned(const QString &domain, int renewsInDays = 300);
    DomainEvent *seedAlert(const QString &domain, const QString &kindRaw, const QString &sourceRaw,
                           const QString &title, const QString &detail, qint64 secondsAgo, bool read = false);

    // The folder the pictures go to, made on first use.
    static QString galleryFolder();
    // Saves the window's picture as <name>-<appearance>.png; false when it could not be made.
    bool grab(QQuickWindow *window, const QString &name);
    // Saves the part of the window that the item covers, with `margin` around it.
    bool grab(QQuickItem *item, const QString &name, int margin = 0);
    // The window as drawn now, or a null image when it cannot be drawn (said as a warning).
    QImage picture(QQuickWindow *window);

    FixedClock clock{fixedNow()};
    AppFixture fixture;
    // What the settings model works with; a test may fill it in before start(). Unless given,
    // the login item lives in a folder of the fixture, never the user's.
    SettingsModel::Environment settingsEnvironment;
    std::unique_ptr<SettingsModel> settingsModel;
    // QML warnings of the windows' engine since start.
    QStringList warnings;
    // How often the window host asked the application to quit.
    int quitRequests = 0;
    // Whether the window host may keep the application without windows.
    bool canComeBack = true;

private:
    bool savePicture(const QImage &image, const QString &name) const;
    void save();

    std::unique_ptr<AppWindows> m_windows;
    QString m_appearance = QStringLiteral("light");
};
