/*
 * Keeps the main window's place and turns requests to go somewhere into changes of that state.
 * Sidebar rows, notifications and activity rows all go through the property setters, so the
 * signals and the clearing rules stay in one place. setSection() is the central step: it drops the
 * selected collection and the paths that do not belong to the section being entered. The store is
 * asked whether a notification's domain still has a record, and its change reports lead to deleted
 * selections being dropped.
 */
#include "common/Navigation.h"

#include "DomainEvent.h"
#include "ModelContext.h"
#include "common/Toasts.h"

Navigation::Navigation(ModelContext *context, WindowController *windows, Toasts *toasts, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_windows(windows)
    , m_toasts(toasts)
{
    // All three are kept as plain pointers and used later without a null test, so they must be
    // given and must outlive this object.
    Q_ASSERT(context && windows && toasts);
    // Whoever deletes a collection or an idea (the sidebar, the ideas screen, an import that
    // replaces), the selection must not keep pointing at it.
    connect(m_context, &ModelContext::changed, this, [this](ModelEntities entities) {
        if (entities & (ModelEntity::Idea | ModelEntity::Project))
            dropDeletedSelection();
    });
}

void Navigation::dropDeletedSelection()
{
    // A QPointer turns null by itself only when the object is destroyed; isDeleted() covers a
    // model that is deleted while its object still exists. Going through the setter also tells the
    // views.
    if (m_selectedProject && m_selectedProject->isDeleted())
        setSelectedProject(nullptr);
    if (m_selectedIdea && m_selectedIdea->isDeleted())
        setSelectedIdea(nullptr);
}

// ------------------------------------------------------------------------- observed properties

void Navigation::setSection(SidebarSection section)
{
    // Taken before the assignment, while the signal waits for the end: a listener of
    // sectionChanged() already finds the collection and paths cleared.
    const bool changed = section != m_section;
    m_section = section;
    // The section-change step runs on every assignment.
    if (section != SidebarSection::ideas && m_selectedProject)
        setSelectedProject(nullptr);
    // A section's own path survives: going from the watchlist with path [a, b] to ideas empties
    // it, while assigning the watchlist again keeps it.
    if (section != SidebarSection::watchlist)
        setWatchPath({});
    if (section != SidebarSection::portfolio)
        setPortfolioPath({});
    if (changed)
        emit sectionChanged();
}

void Navigation::setSelectedProject(Project *project)
{
    if (project == m_selectedProject.data())
        return;
    m_selectedProject = project;
    emit selectedProjectChanged();
}

void Navigation::setProjectSheet(const std::optional<ProjectSheetRequest> &request)
{
    m_projectSheet = request;
    emit projectSheetChanged();
}

QVariant Navigation::projectSheetValue() const
{
    return m_projectSheet ? QVariant::fromValue(*m_projectSheet) : QVariant();
}

void Navigation::requestProjectSheet(Project *project)
{
    setProjectSheet(ProjectSheetRequest::make(project));
}

void Navigation::dismissProjectSheet()
{
    setProjectSheet(std::nullopt);
}

void Navigation::setWatchPath(const QStringList &path)
{
    if (path == m_watchPath)
        return;
    m_watchPath = path;
    emit watchPathChanged();
}

void Navigation::setPortfolioPath(const QStringList &path)
{
    if (path == m_portfolioPath)
        return;
    m_portfolioPath = path;
    emit portfolioPathChanged();
}

void Navigation::popWatchPath(const QString &domain)
{
    // Closing a page that is not on top does nothing. With [a, b], closing b leaves [a], and a
    // repeated close of b finds a on top and leaves it open.
    if (!m_watchPath.isEmpty() && m_watchPath.last() == domain) {
        m_watchPath.removeLast();
        emit watchPathChanged();
    }
}

void Navigation::popPortfolioPath(const QString &domain)
{
    if (!m_portfolioPath.isEmpty() && m_portfolioPath.last() == domain) {
        m_portfolioPath.removeLast();
        emit portfolioPathChanged();
    }
}

void Navigation::pushPath(SidebarSection section, const QString &domain)
{
    // The path handed to the setter is one entry longer than the current one, so it always
    // notifies, even for a domain already on top: [a] becomes [a, a].
    if (section == SidebarSection::watchlist)
        setWatchPath(m_watchPath + QStringList{domain});
    else if (section == SidebarSection::portfolio)
        setPortfolioPath(m_portfolioPath + QStringList{domain});
}

void Navigation::popPath(SidebarSection section)
{
    // Passing the last entry makes the match in popWatchPath() succeed, so one entry goes. The
    // argument refers into the path itself, so the pop methods must not read it after
    // removeLast().
    if (section == SidebarSection::watchlist && !m_watchPath.isEmpty())
        popWatchPath(m_watchPath.last());
    else if (section == SidebarSection::portfolio && !m_portfolioPath.isEmpty())
        popPortfolioPath(m_portfolioPath.last());
}

void Navigation::setSelectedIdea(Idea *idea)
{
    if (idea == m_selectedIdea.data())
        return;
    m_selectedIdea = idea;
    emit selectedIdeaChanged();
}

void Navigation::setFocusCaptureToken(qint64 token)
{
    if (token == m_focusCaptureToken)
        return;
    m_focusCaptureToken = token;
    emit focusCaptureTokenChanged();
}

void Navigation::requestCaptureFocus()
{
    // A counter rather than a flag, so that a second request in a row is again a new value.
    ++m_focusCaptureToken;
    emit focusCaptureTokenChanged();
}

void Navigation::setPendingImport(const QUrl &url)
{
    if (url == m_pendingImport)
        return;
    m_pendingImport = url;
    emit pendingImportChanged();
}

void Navigation::setShowActivity(bool show)
{
    if (show == m_showActivity)
        return;
    m_showActivity = show;
    emit showActivityChanged();
}

// ------------------------------------------------------------------------- navigation

void Navigation::showMainWindow()
{
    const QString main = QStringLiteral("main");
    // With neither a main window nor an action set, nothing is opened, but the application is
    // still activated.
    if (!m_windows->frontWindow(main) && openWindowAction)
        openWindowAction(main);
    m_windows->activateApplication();
}

void Navigation::openWindow(const QString &identifier)
{
    if (openWindowAction)
        openWindowAction(identifier);
}

void Navigation::selectSection(SidebarSection section)
{
    setSection(section);
    // setSection() keeps the collection when the section is ideas, so it is cleared here: choosing
    // ideas while a collection is selected leaves that collection.
    setSelectedProject(nullptr);
}

void Navigation::selectProject(Project *project)
{
    setSection(SidebarSection::ideas);
    // For a null or deleted collection the ideas section still opens, with no collection selected.
    setSelectedProject(project && !project->isDeleted() ? project : nullptr);
}

void Navigation::openFromNotification(const QString &domain, EventSource source)
{
    switch (source) {
    case EventSource::watch:
        // A domain that is no longer watched changes nothing: section, path and window stay as
        // they are. The portfolio case below works the same way.
        if (!findWatched(domain))
            return;
        setSection(SidebarSection::watchlist);
        // The path is replaced, not extended: with [a, b] open, a notification for c leaves [c].
        setWatchPath({domain});
        showMainWindow();
        return;
    case EventSource::portfolio:
        if (!findOwned(domain))
            return;
        setSection(SidebarSection::portfolio);
        setPortfolioPath({domain});
        showMainWindow();
        return;
    case EventSource::idea:
        setSection(SidebarSection::ideas);
        return;
    case EventSource::system:
        // A sweep's summary of many alerts names no domain: they are all in the activity feed.
        if (domain.isEmpty()) {
            setShowActivity(true);
            showMainWindow();
        }
        return;
    }
}

void Navigation::openFromNotification(const QString &domain, const QString &source)
{
    openFromNotification(domain, eventSourceFromRaw(source));
}

void Navigation::openEvent(DomainEvent *event)
{
    if (!event || event->isDeleted())
        return;
    // Marked and saved before the routing, so the event counts as read even when its domain is no
    // longer found.
    event->setIsRead(true);
    m_toasts->saveReporting(*m_context);
    // Must come before the routing: a system event without a domain opens the popover again, and
    // closing it afterwards would undo that.
    setShowActivity(false);
    openFromNotification(event->domain(), eventSourceFromRaw(event->sourceRaw()));
}

WatchedDomain *Navigation::findWatched(const QString &domain)
{
    FetchDescriptor descriptor;
    descriptor.predicate = Predicate::equal("domain", domain);
    descriptor.limit = 1;
    // value(0) yields a null pointer when the fetch finds nothing; callers use that as the test
    // for existence.
    return m_context->fetch<WatchedDomain>(descriptor).value(0);
}

OwnedDomain *Navigation::findOwned(const QString &domain)
{
    FetchDescriptor descriptor;
    descriptor.predicate = Predicate::equal("domain", domain);
    descriptor.limit = 1;
    return m_context->fetch<OwnedDomain>(descriptor).value(0);
}
