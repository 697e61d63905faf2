#pragma once

#include "Desktop.h"
#include "DomainEvent.h"
#include "EventKind.h"
#include "Idea.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "common/ProjectSheetRequest.h"
#include "common/SidebarSection.h"
#include "WatchedDomain.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class ModelContext;
class Toasts;

// Where the main window is and what it presents: the section on screen, the selected collection
// and idea, the navigation paths of the watchlist and the portfolio, the collection sheet and
// the import to present, the activity popover, and the token that asks the capture field for
// the keyboard. It fronts the main window and routes clicked notifications and activity rows.
//
// Every observed property notifies only when it takes a different value, with these
// exceptions: a collection-sheet request notifies on every assignment (requests have no
// equality), and changes made in place (popping a path entry, asking for the capture field's
// focus) always notify. A selected collection or idea that leaves the store is dropped from the
// selection, so nothing ever points at a deleted object.
//
// Main thread only.
class Navigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppState")
    Q_PROPERTY(SidebarSections::SidebarSection section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(Project *selectedProject READ selectedProject WRITE setSelectedProject NOTIFY selectedProjectChanged)
    // A ProjectSheetRequest, or null.
    Q_PROPERTY(QVariant projectSheet READ projectSheetValue NOTIFY projectSheetChanged)
    Q_PROPERTY(QStringList watchPath READ watchPath WRITE setWatchPath NOTIFY watchPathChanged)
    Q_PROPERTY(QStringList portfolioPath READ portfolioPath WRITE setPortfolioPath NOTIFY portfolioPathChanged)
    Q_PROPERTY(Idea *selectedIdea READ selectedIdea WRITE setSelectedIdea NOTIFY selectedIdeaChanged)
    Q_PROPERTY(qint64 focusCaptureToken READ focusCaptureToken WRITE setFocusCaptureToken NOTIFY focusCaptureTokenChanged)
    // Empty when no import is waiting.
    Q_PROPERTY(QUrl pendingImport READ pendingImport WRITE setPendingImport NOTIFY pendingImportChanged)
    Q_PROPERTY(bool showActivity READ showActivity WRITE setShowActivity NOTIFY showActivityChanged)

public:
    Navigation(ModelContext *context, WindowController *windows, Toasts *toasts, QObject *parent = nullptr);

    SidebarSection section() const { return m_section; }
    // Runs the section-change step on every assignment, also of the current section.
    void setSection(SidebarSection section);
    Project *selectedProject() const { return m_selectedProject.data(); }
    void setSelectedProject(Project *project);
    std::optional<ProjectSheetRequest> projectSheet() const { return m_projectSheet; }
    void setProjectSheet(const std::optional<ProjectSheetRequest> &request);
    QVariant projectSheetValue() const;
    // Asks for the collection sheet: for a new collection when `project` is null.
    Q_INVOKABLE void requestProjectSheet(Project *project = nullptr);
    Q_INVOKABLE void dismissProjectSheet();
    QStringList watchPath() const { return m_watchPath; }
    void setWatchPath(const QStringList &path);
    QStringList portfolioPath() const { return m_portfolioPath; }
    void setPortfolioPath(const QStringList &path);
    // Removes the path's last entry when it is `domain` (the detail on top closes); notifies.
    void popWatchPath(const QString &domain);
    void popPortfolioPath(const QString &domain);
    // The detail pages of the watchlist and the portfolio: opens `domain` on top of the section's
    // path, or closes the detail on top (nothing when none is open). Other sections have no path.
    Q_INVOKABLE void pushPath(SidebarSections::SidebarSection section, const QString &domain);
    Q_INVOKABLE void popPath(SidebarSections::SidebarSection section);
    Idea *selectedIdea() const { return m_selectedIdea.data(); }
    void setSelectedIdea(Idea *idea);
    qint64 focusCaptureToken() const { return m_focusCaptureToken; }
    void setFocusCaptureToken(qint64 token);
    // Increments the token, which moves the keyboard into the capture field.
    Q_INVOKABLE void requestCaptureFocus();
    QUrl pendingImport() const { return m_pendingImport; }
    void setPendingImport(const QUrl &url);
    Q_INVOKABLE void dismissPendingImport() { setPendingImport({}); }
    bool showActivity() const { return m_showActivity; }
    void setShowActivity(bool show);
    // Flips the activity popover (the bell button).
    Q_INVOKABLE void toggleActivity() { setShowActivity(!m_showActivity); }

    // The action that opens a window by identifier; set by the windows that can open others.
    std::function<void(const QString &)> openWindowAction;

    // Fronts the first window whose identifier begins with "main", else opens one through
    // openWindowAction; then activates the application.
    Q_INVOKABLE void showMainWindow();
    // Opens a window by identifier ("main", "welcome") through openWindowAction, when set.
    Q_INVOKABLE void openWindow(const QString &identifier);
    void openFromNotification(const QString &domain, EventSource source);
    // `source` is a stored or delivered source text; any other text routes as system.
    Q_INVOKABLE void openFromNotification(const QString &domain, const QString &source);
    // An activity row: marks the event read (saved at once), closes the popover and opens the
    // event's domain.
    Q_INVOKABLE void openEvent(DomainEvent *event);
    // A sidebar section row or Go item: that section, never a collection.
    Q_INVOKABLE void selectSection(SidebarSections::SidebarSection section);
    // A sidebar collection row: the ideas section narrowed to that collection.
    Q_INVOKABLE void selectProject(Project *project);

    Q_INVOKABLE WatchedDomain *findWatched(const QString &domain);
    Q_INVOKABLE OwnedDomain *findOwned(const QString &domain);

signals:
    void sectionChanged();
    void selectedProjectChanged();
    void projectSheetChanged();
    void watchPathChanged();
    void portfolioPathChanged();
    void selectedIdeaChanged();
    void focusCaptureTokenChanged();
    void pendingImportChanged();
    void showActivityChanged();

private:
    void dropDeletedSelection();

    ModelContext *m_context;
    WindowController *m_windows;
    Toasts *m_toasts;

    SidebarSection m_section = SidebarSection::capture;
    QPointer<Project> m_selectedProject;
    std::optional<ProjectSheetRequest> m_projectSheet;
    QStringList m_watchPath;
    QStringList m_portfolioPath;
    QPointer<Idea> m_selectedIdea;
    qint64 m_focusCaptureToken = 0;
    QUrl m_pendingImport;
    bool m_showActivity = false;
};
