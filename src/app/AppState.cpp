#include "AppState.h"

#include "DomainEvent.h"
#include "DomainInput.h"
#include "DomainLookupService.h"
#include "DomainName.h"
#include "LegacyCollections.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "Settings.h"
#include "Store.h"
#include "WatchedDomain.h"

namespace {
AppState *sharedState = nullptr;

namespace Icon {
const QString idea = QStringLiteral("idea");
const QString watch = QStringLiteral("watch");
const QString portfolio = QStringLiteral("portfolio");
const QString error = QStringLiteral("error");
const QString copy = QStringLiteral("copy");
} // namespace Icon
} // namespace

const QString AppState::storeFailurePrefix = QStringLiteral("Unable to open the Quillomere store: ");

AppState::AppState(const Environment &environment)
    : m_windows(environment.windows)
    , m_clipboard(environment.clipboard)
    , m_urlOpener(environment.urlOpener)
    , m_scheduler(environment.scheduler ? environment.scheduler : &Scheduler::system())
    , m_toastDuration(environment.toastDuration)
{
    m_capture = new CaptureModel(environment.lookupService, *m_scheduler, this);
    m_capture->setLiveCheckDelay(environment.liveCheckDelay);
}

std::unique_ptr<AppState> AppState::start(Environment environment, QString *fatalError)
{
    // The capture model and the initial values come first, as the constructor makes them.
    std::unique_ptr<AppState> state(new AppState(environment));

    registerDefaultSettings();

    const QString path = environment.storePath.isEmpty() ? Store::defaultPath() : environment.storePath;
    QString error;
    state->m_context = ModelContext::open(path, &error);
    if (!state->m_context) {
        if (fatalError)
            *fatalError = storeFailurePrefix + error;
        return nullptr;
    }

    if (environment.makeMonitor)
        state->m_monitor = environment.makeMonitor(state->m_context.get());

    migrateLegacyCollections(*state->m_context);

    static QtWindowController qtWindows;
    static QtClipboard qtClipboard;
    static QtUrlOpener qtUrlOpener;
    if (!state->m_windows)
        state->m_windows = &qtWindows;
    if (!state->m_clipboard)
        state->m_clipboard = &qtClipboard;
    if (!state->m_urlOpener)
        state->m_urlOpener = &qtUrlOpener;

    sharedState = state.get();
    return state;
}

AppState::~AppState()
{
    if (sharedState == this)
        sharedState = nullptr;
    m_toastTimer.reset();
    // The monitor's checks refer to the context; it goes first.
    m_monitor.reset();
}

AppState *AppState::shared()
{
    return sharedState;
}

// ------------------------------------------------------------------------- observed properties

void AppState::setSection(SidebarSection section)
{
    const bool changed = section != m_section;
    m_section = section;
    // The section-change step runs on every assignment.
    if (section != SidebarSection::ideas && m_selectedProject)
        setSelectedProject(nullptr);
    if (section != SidebarSection::watchlist)
        setWatchPath({});
    if (section != SidebarSection::portfolio)
        setPortfolioPath({});
    if (changed)
        emit sectionChanged();
}

void AppState::setSelectedProject(Project *project)
{
    if (project == m_selectedProject.data())
        return;
    m_selectedProject = project;
    emit selectedProjectChanged();
}

void AppState::setProjectSheet(const std::optional<ProjectSheetRequest> &request)
{
    m_projectSheet = request;
    emit projectSheetChanged();
}

void AppState::requestProjectSheet(Project *project)
{
    setProjectSheet(ProjectSheetRequest::make(project));
}

void AppState::dismissProjectSheet()
{
    setProjectSheet(std::nullopt);
}

QVariant AppState::projectSheetValue() const
{
    return m_projectSheet ? QVariant::fromValue(*m_projectSheet) : QVariant();
}

void AppState::setWatchPath(const QStringList &path)
{
    if (path == m_watchPath)
        return;
    m_watchPath = path;
    emit watchPathChanged();
}

void AppState::setPortfolioPath(const QStringList &path)
{
    if (path == m_portfolioPath)
        return;
    m_portfolioPath = path;
    emit portfolioPathChanged();
}

void AppState::setSelectedIdea(Idea *idea)
{
    if (idea == m_selectedIdea.data())
        return;
    m_selectedIdea = idea;
    emit selectedIdeaChanged();
}

void AppState::setToast(const std::optional<Toast> &toast)
{
    if (toast == m_toast)
        return;
    m_toast = toast;
    emit toastChanged();
}

QVariant AppState::toastValue() const
{
    return m_toast ? QVariant::fromValue(*m_toast) : QVariant();
}

void AppState::setFocusCaptureToken(qint64 token)
{
    if (token == m_focusCaptureToken)
        return;
    m_focusCaptureToken = token;
    emit focusCaptureTokenChanged();
}

void AppState::requestCaptureFocus()
{
    ++m_focusCaptureToken;
    emit focusCaptureTokenChanged();
}

void AppState::setPendingImport(const QUrl &url)
{
    if (url == m_pendingImport)
        return;
    m_pendingImport = url;
    emit pendingImportChanged();
}

void AppState::setShowActivity(bool show)
{
    if (show == m_showActivity)
        return;
    m_showActivity = show;
    emit showActivityChanged();
}

// ------------------------------------------------------------------------- navigation

void AppState::showMainWindow()
{
    const QString main = QStringLiteral("main");
    if (!m_windows->frontWindow(main) && openWindowAction)
        openWindowAction(main);
    m_windows->activateApplication();
}

void AppState::openFromNotification(const QString &domain, EventSource source)
{
    switch (source) {
    case EventSource::watch:
        if (!findWatched(domain))
            return;
        setSection(SidebarSection::watchlist);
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
        return;
    }
}

void AppState::openFromNotification(const QString &domain, const QString &source)
{
    openFromNotification(domain, eventSourceFromRaw(source));
}

void AppState::openEvent(DomainEvent *event)
{
    if (!event)
        return;
    event->setIsRead(true);
    save();
    setShowActivity(false);
    openFromNotification(event->domain(), eventSourceFromRaw(event->sourceRaw()));
}

WatchedDomain *AppState::findWatched(const QString &domain)
{
    FetchDescriptor descriptor;
    descriptor.predicate = Predicate::equal("domain", domain);
    descriptor.limit = 1;
    const QList<WatchedDomain *> found = m_context->fetch<WatchedDomain>(descriptor);
    return found.value(0);
}

OwnedDomain *AppState::findOwned(const QString &domain)
{
    FetchDescriptor descriptor;
    descriptor.predicate = Predicate::equal("domain", domain);
    descriptor.limit = 1;
    const QList<OwnedDomain *> found = m_context->fetch<OwnedDomain>(descriptor);
    return found.value(0);
}

// ------------------------------------------------------------------------- toasts

void AppState::showToast(const QString &message, const QString &icon, ToastTint tint)
{
    // The old timer is stopped before the new toast shows, so it can never hide the new one.
    m_toastTimer.reset();
    setToast(Toast::make(message, icon, tint));
    m_toastTimer = m_scheduler->after(m_toastDuration, [this] { setToast(std::nullopt); });
}

// ------------------------------------------------------------------------- operations

void AppState::save()
{
    // A refused save keeps the changes pending for the next save; the operations report
    // nothing about it.
    m_context->save();
}

void AppState::cancelChecksFor(const QStringList &domains)
{
    if (!m_monitor)
        return;
    // A watched and an owned domain of one name, or two ideas, can share a domain; the work
    // goes on while anything still needs it.
    QSet<QString> needed;
    for (const WatchedDomain *item : m_context->fetch<WatchedDomain>())
        needed.insert(item->domain());
    for (const OwnedDomain *item : m_context->fetch<OwnedDomain>())
        needed.insert(item->domain());
    for (const Idea *idea : m_context->fetch<Idea>()) {
        needed.insert(idea->primaryDomain());
        for (const QString &domain : idea->otherDomains())
            needed.insert(domain);
    }
    QStringList unneeded;
    for (const QString &domain : domains) {
        if (!needed.contains(domain) && !unneeded.contains(domain))
            unneeded.append(domain);
    }
    if (!unneeded.isEmpty())
        m_monitor->cancelChecks(unneeded);
}

Idea *AppState::saveIdea(const QString &input, const QString &notes, const QStringList &tags,
                         const QList<Project *> &collections, const QList<DomainLookup> &lookups, bool quiet)
{
    // Trimmed of white space and line breaks at both ends, then without inner spaces.
    QString compact = input.trimmed();
    compact.remove(QLatin1Char(' '));

    QString domain;
    if (const auto full = DomainName::fullDomain(compact)) {
        domain = *full;
    } else {
        const QString label = DomainName::label(compact);
        if (!DomainName::isValidLabel(label) || DomainInput::hasNonAsciiLetters(compact)) {
            showToast(QStringLiteral("\u201C") + input + QStringLiteral("\u201D isn't a usable domain"), Icon::error,
                      ToastTint::systemOrange);
            return nullptr;
        }
        const QStringList extensions = defaultExtensions();
        domain = label + QLatin1Char('.') + (extensions.isEmpty() ? QStringLiteral("com") : extensions.first());
    }

    if (Idea *existing = findIdea(domain)) {
        if (!notes.isEmpty() && existing->notes().isEmpty()) {
            existing->setNotes(notes);
            save();
        }
        if (!quiet)
            showToast(existing->primaryDomain() + QStringLiteral(" is already in Ideas"), Icon::idea,
                      ToastTint::appAccent);
        return existing;
    }

    auto *idea = new Idea(domain, notes, tags);
    idea->setCollections(collections);
    const QString prefix = DomainName::label(idea->name()) + QLatin1Char('.');
    QMap<QString, DomainLookup> kept;
    for (const DomainLookup &lookup : lookups) {
        if (lookup.availability == Availability::checking || !lookup.domain.startsWith(prefix))
            continue;
        if (!kept.contains(lookup.domain))
            kept.insert(lookup.domain, lookup);
    }
    if (!kept.isEmpty())
        idea->setLookups(kept);
    m_context->insert(idea);
    save();

    if (!quiet)
        showToast(QStringLiteral("Saved ") + idea->primaryDomain() + QStringLiteral(" to Ideas"), Icon::idea,
                  ToastTint::appAccent);
    if (m_monitor)
        m_monitor->checkIdea(idea);
    return idea;
}

Idea *AppState::findIdea(const QString &domain)
{
    const QList<Idea *> ideas = m_context->fetch<Idea>();
    for (Idea *idea : ideas) {
        if (idea->primaryDomain() == domain)
            return idea;
    }
    return nullptr;
}

void AppState::watch(const QString &domain)
{
    if (findWatched(domain)) {
        showToast(domain + QStringLiteral(" is already on your watchlist"), Icon::watch, ToastTint::systemBlue);
        return;
    }
    auto *item = m_context->insert(new WatchedDomain(domain));
    save();
    showToast(QStringLiteral("Watching ") + domain, Icon::watch, ToastTint::systemBlue);
    if (m_monitor)
        m_monitor->checkWatched(item);
}

void AppState::addToPortfolio(const QString &domain, const std::optional<DomainLookup> &lookup)
{
    if (findOwned(domain)) {
        showToast(domain + QStringLiteral(" is already in your portfolio"), Icon::portfolio, ToastTint::systemPurple);
        return;
    }
    std::optional<DomainLookup> registered;
    if (lookup && lookup->availability == Availability::registered)
        registered = lookup;
    auto *item = m_context->insert(new OwnedDomain(domain, registered));
    save();
    showToast(QStringLiteral("Added ") + domain + QStringLiteral(" to Portfolio"), Icon::portfolio,
              ToastTint::systemPurple);
    if (m_monitor)
        m_monitor->checkOwned(item);
}

void AppState::copy(const QString &text)
{
    m_clipboard->setText(text);
    showToast(QStringLiteral("Copied ") + text, Icon::copy, ToastTint::controlAccent);
}

void AppState::openInBrowser(const QString &domain)
{
    // The domain goes in as a host only: a text that is no host name (a path, a port, a space,
    // another scheme) gives no address, and nothing is opened.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(domain, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return;
    m_urlOpener->open(url);
}

void AppState::removeEntry(PersistentModel *item, const QString &domain, EventSource source, QStringList &path,
                           void (AppState::*pathChanged)())
{
    if (!path.isEmpty() && path.last() == domain) {
        path.removeLast();
        emit(this->*pathChanged)();
    }
    FetchDescriptor descriptor;
    descriptor.predicate =
        Predicate::equal("domain", domain) && Predicate::equal("sourceRaw", toText(source));
    const QList<DomainEvent *> events = m_context->fetch<DomainEvent>(descriptor);
    for (DomainEvent *event : events)
        m_context->remove(event);
    m_context->remove(item);
    save();
    cancelChecksFor({domain});
}

void AppState::unwatch(WatchedDomain *item)
{
    if (!item || item->isDeleted())
        return;
    removeEntry(item, item->domain(), EventSource::watch, m_watchPath, &AppState::watchPathChanged);
}

void AppState::removeFromPortfolio(OwnedDomain *item)
{
    if (!item || item->isDeleted())
        return;
    removeEntry(item, item->domain(), EventSource::portfolio, m_portfolioPath, &AppState::portfolioPathChanged);
}

void AppState::deleteIdea(Idea *idea)
{
    if (!idea || idea->isDeleted())
        return;
    if (m_selectedIdea.data() == idea)
        setSelectedIdea(nullptr);
    const QStringList domains = QStringList{idea->primaryDomain()} + idea->otherDomains();
    m_context->remove(idea);
    save();
    cancelChecksFor(domains);
}

void AppState::deleteProject(Project *project)
{
    if (!project || project->isDeleted())
        return;
    if (m_selectedProject.data() == project)
        setSelectedProject(nullptr);
    m_context->remove(project);
    save();
}
