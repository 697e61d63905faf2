#pragma once

#include "main/ActivityModel.h"
#include "AppCommands.h"
#include "capture/CaptureModel.h"
#include "Desktop.h"
#include "common/EntryOperations.h"
#include "ModelContext.h"
#include "Monitor.h"
#include "common/Navigation.h"
#include "common/Scheduler.h"
#include "main/SidebarModel.h"
#include "common/Toasts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

class DomainLookupService;
class QJSEngine;
class QQmlEngine;

// The one application model of the running program: a thin root that owns the store's main
// context, the background monitor and the capture model, and the three parts every window, the
// menu-bar extra, the Quick Capture panel and the menu commands share:
// - `navigation`: the section on screen, the selections, the navigation paths, the sheets and
//   the popover to present, and the routing of notifications and activity rows;
// - `toasts`: the one toast on screen;
// - `operations`: save, watch, add, copy, open, remove, delete, and the monitor's checks;
// and the view models every window shares: the `sidebar`, the `activity` feed and the menu
// `commands`.
//
// For QML it is the singleton `AppState` of the module Quillomere.App; the instance is the one
// made by start(), which must exist before the engine first touches it.
//
// Main thread only.
class AppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(CaptureModel *capture READ capture CONSTANT)
    Q_PROPERTY(Monitor *monitor READ monitor CONSTANT)
    Q_PROPERTY(ModelContext *context READ context CONSTANT)
    Q_PROPERTY(Navigation *navigation READ navigation CONSTANT)
    Q_PROPERTY(Toasts *toasts READ toasts CONSTANT)
    Q_PROPERTY(EntryOperations *operations READ operations CONSTANT)
    Q_PROPERTY(SidebarModel *sidebar READ sidebar CONSTANT)
    Q_PROPERTY(ActivityModel *activity READ activity CONSTANT)
    Q_PROPERTY(AppCommands *commands READ commands CONSTANT)

public:
    static constexpr std::chrono::milliseconds defaultToastDuration = Toasts::defaultToastDuration;
    static const QString storeFailurePrefix; // "Unable to open the Quillomere store: "

    // What the state is built with. The defaults are those of the running application, apart
    // from the lookup service and the monitor, which the caller provides.
    struct Environment
    {
        QString storePath{}; // empty: the store in the user's data directory
        // Checks typed names; must outlive the state. None: the capture field checks nothing.
        DomainLookupService *lookupService = nullptr;
        // Makes the monitor on the opened main context. None: new entries get no first check.
        std::function<std::unique_ptr<Monitor>(ModelContext *)> makeMonitor{};
        // Null: the Qt implementations.
        WindowController *windows = nullptr;
        Clipboard *clipboard = nullptr;
        UrlOpener *urlOpener = nullptr;
        Scheduler *scheduler = nullptr; // null: the event loop's timers
        std::chrono::milliseconds toastDuration = defaultToastDuration;
        std::chrono::milliseconds liveCheckDelay = CaptureModel::defaultLiveCheckDelay;
    };

    // Start-up, in this order: the capture model (with the recent searches), the registered
    // setting defaults, the store, the monitor (not started), then the move of legacy
    // collections. A store that cannot be opened gives nothing and, in `fatalError`, the
    // message the program stops with.
    static std::unique_ptr<AppState> start(Environment environment, QString *fatalError);
    ~AppState() override;

    // The instance made by start(), while it exists.
    static AppState *shared();
    // The QML singleton: the shared instance, owned by C++.
    static AppState *create(QQmlEngine *, QJSEngine *engine);

    ModelContext *context() const { return m_context.get(); }
    Monitor *monitor() const { return m_monitor.get(); }
    CaptureModel *capture() const { return m_capture; }
    Navigation *navigation() const { return m_navigation; }
    Toasts *toasts() const { return m_toasts; }
    EntryOperations *operations() const { return m_operations; }
    SidebarModel *sidebar() const { return m_sidebar; }
    ActivityModel *activity() const { return m_activity; }
    AppCommands *commands() const { return m_commands; }
    WindowController *windows() const { return m_windows; }
    UrlOpener *urlOpener() const { return m_urlOpener; }

    // "New Idea…": asks for the Quick Capture panel, which shows (again, never toggles).
    Q_INVOKABLE void showQuickCapturePanel();

signals:
    void quickCapturePanelRequested();

private:
    explicit AppState(const Environment &environment);

    std::unique_ptr<ModelContext> m_context;
    std::unique_ptr<Monitor> m_monitor;
    CaptureModel *m_capture = nullptr;
    Navigation *m_navigation = nullptr;
    Toasts *m_toasts = nullptr;
    EntryOperations *m_operations = nullptr;
    SidebarModel *m_sidebar = nullptr;
    ActivityModel *m_activity = nullptr;
    AppCommands *m_commands = nullptr;
    WindowController *m_windows = nullptr;
    Clipboard *m_clipboard = nullptr;
    UrlOpener *m_urlOpener = nullptr;
    Scheduler *m_scheduler = nullptr;
    std::chrono::milliseconds m_toastDuration;
    // The Qt implementations, for what the environment left empty.
    std::unique_ptr<WindowController> m_ownWindows;
    std::unique_ptr<Clipboard> m_ownClipboard;
    std::unique_ptr<UrlOpener> m_ownUrlOpener;
};
