#pragma once

#include "CaptureModel.h"
#include "Desktop.h"
#include "DomainEvent.h"
#include "DomainLookup.h"
#include "EventKind.h"
#include "Idea.h"
#include "Monitor.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "ProjectSheetRequest.h"
#include "Scheduler.h"
#include "SidebarSection.h"
#include "Toast.h"
#include "WatchedDomain.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DomainLookupService;
class ModelContext;

// The one application model of the running program. It owns the store's main context, the
// background monitor and the capture model, and holds what the windows, the menu-bar extra,
// the Quick Capture panel and the menu commands share: the section on screen, the selected
// collection and idea, the navigation paths of the watchlist and the portfolio, the collection
// sheet and the import to present, the activity popover, the toast, and the token that asks
// the capture field for the keyboard.
//
// Every observed property notifies only when it takes a different value, with these
// exceptions: a collection-sheet request notifies on every assignment (requests have no
// equality), and changes made in place (popping a path entry, asking for the capture field's
// focus) always notify.
//
// Every operation that adds or deletes something, or edits a stored object, saves at once.
//
// Main thread only.
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CaptureModel *capture READ capture CONSTANT)
    Q_PROPERTY(Monitor *monitor READ monitor CONSTANT)
    Q_PROPERTY(ModelContext *context READ context CONSTANT)
    Q_PROPERTY(SidebarSections::SidebarSection section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(Project *selectedProject READ selectedProject WRITE setSelectedProject NOTIFY selectedProjectChanged)
    // A ProjectSheetRequest, or null.
    Q_PROPERTY(QVariant projectSheet READ projectSheetValue NOTIFY projectSheetChanged)
    Q_PROPERTY(QStringList watchPath READ watchPath WRITE setWatchPath NOTIFY watchPathChanged)
    Q_PROPERTY(QStringList portfolioPath READ portfolioPath WRITE setPortfolioPath NOTIFY portfolioPathChanged)
    Q_PROPERTY(Idea *selectedIdea READ selectedIdea WRITE setSelectedIdea NOTIFY selectedIdeaChanged)
    // A Toast, or null.
    Q_PROPERTY(QVariant toast READ toastValue NOTIFY toastChanged)
    Q_PROPERTY(qint64 focusCaptureToken READ focusCaptureToken WRITE setFocusCaptureToken NOTIFY focusCaptureTokenChanged)
    // Empty when no import is waiting.
    Q_PROPERTY(QUrl pendingImport READ pendingImport WRITE setPendingImport NOTIFY pendingImportChanged)
    Q_PROPERTY(bool showActivity READ showActivity WRITE setShowActivity NOTIFY showActivityChanged)

public:
    static constexpr std::chrono::milliseconds defaultToastDuration{2400};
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

    ModelContext *context() const { return m_context.get(); }
    Monitor *monitor() const { return m_monitor.get(); }
    CaptureModel *capture() const { return m_capture; }

    SidebarSection section() const { return m_section; }
    // Runs the section-change step on every assignment, also of the current section.
    void setSection(SidebarSection section);
    Project *selectedProject() const { return m_selectedProject.data(); }
    void setSelectedProject(Project *project);
    std::optional<ProjectSheetRequest> projectSheet() const { return m_projectSheet; }
    void setProjectSheet(const std::optional<ProjectSheetRequest> &request);
    // Asks for the collection sheet: for a new collection when `project` is null.
    Q_INVOKABLE void requestProjectSheet(Project *project = nullptr);
    Q_INVOKABLE void dismissProjectSheet();
    QStringList watchPath() const { return m_watchPath; }
    void setWatchPath(const QStringList &path);
    QStringList portfolioPath() const { return m_portfolioPath; }
    void setPortfolioPath(const QStringList &path);
    Idea *selectedIdea() const { return m_selectedIdea.data(); }
    void setSelectedIdea(Idea *idea);
    std::optional<Toast> toast() const { return m_toast; }
    qint64 focusCaptureToken() const { return m_focusCaptureToken; }
    void setFocusCaptureToken(qint64 token);
    // Increments the token, which moves the keyboard into the capture field.
    Q_INVOKABLE void requestCaptureFocus();
    QUrl pendingImport() const { return m_pendingImport; }
    void setPendingImport(const QUrl &url);
    bool showActivity() const { return m_showActivity; }
    void setShowActivity(bool show);

    // The action that opens a window by identifier; set by the windows that can open others.
    std::function<void(const QString &)> openWindowAction;

    // Navigation.
    Q_INVOKABLE void showMainWindow();
    void openFromNotification(const QString &domain, EventSource source);
    Q_INVOKABLE void openFromNotification(const QString &domain, const QString &source);
    // An activity row: marks the event read (saved at once), closes the popover and opens the
    // event's domain.
    Q_INVOKABLE void openEvent(DomainEvent *event);
    WatchedDomain *findWatched(const QString &domain);
    OwnedDomain *findOwned(const QString &domain);

    // Toasts: one at a time, hidden after the toast duration.
    void showToast(const QString &message, const QString &icon, ToastTint tint);

    // Save, watch and portfolio operations.
    Idea *saveIdea(const QString &input, const QString &notes = {}, const QStringList &tags = {},
                   const QList<Project *> &collections = {}, const QList<DomainLookup> &lookups = {},
                   bool quiet = false);
    Idea *findIdea(const QString &domain);
    Q_INVOKABLE void watch(const QString &domain);
    void addToPortfolio(const QString &domain, const std::optional<DomainLookup> &lookup = std::nullopt);
    Q_INVOKABLE void copy(const QString &text);
    Q_INVOKABLE void openInBrowser(const QString &domain);
    Q_INVOKABLE void unwatch(WatchedDomain *item);
    Q_INVOKABLE void removeFromPortfolio(OwnedDomain *item);
    Q_INVOKABLE void deleteIdea(Idea *idea);
    Q_INVOKABLE void deleteProject(Project *project);

    QVariant projectSheetValue() const;
    QVariant toastValue() const;

signals:
    void sectionChanged();
    void selectedProjectChanged();
    void projectSheetChanged();
    void watchPathChanged();
    void portfolioPathChanged();
    void selectedIdeaChanged();
    void toastChanged();
    void focusCaptureTokenChanged();
    void pendingImportChanged();
    void showActivityChanged();

private:
    explicit AppState(const Environment &environment);

    void setToast(const std::optional<Toast> &toast);
    // Deletes the events of `domain` that came from `source`, and the entry itself.
    void removeEntry(PersistentModel *item, const QString &domain, EventSource source, QStringList &path,
                     void (AppState::*pathChanged)());
    void save();
    // After a deletion: cancels the checks of those domains that no remaining entry needs.
    void cancelChecksFor(const QStringList &domains);

    std::unique_ptr<ModelContext> m_context;
    std::unique_ptr<Monitor> m_monitor;
    CaptureModel *m_capture = nullptr;
    WindowController *m_windows = nullptr;
    Clipboard *m_clipboard = nullptr;
    UrlOpener *m_urlOpener = nullptr;
    Scheduler *m_scheduler = nullptr;
    std::chrono::milliseconds m_toastDuration;

    SidebarSection m_section = SidebarSection::capture;
    QPointer<Project> m_selectedProject;
    std::optional<ProjectSheetRequest> m_projectSheet;
    QStringList m_watchPath;
    QStringList m_portfolioPath;
    QPointer<Idea> m_selectedIdea;
    std::optional<Toast> m_toast;
    std::unique_ptr<ScheduledCall> m_toastTimer;
    qint64 m_focusCaptureToken = 0;
    QUrl m_pendingImport;
    bool m_showActivity = false;
};
