/*
 * Carries out additions and deletions on one shared model context and reports the outcome through
 * toasts. An addition first looks for an existing entry, then inserts, saves and asks the monitor
 * for a check. A deletion first updates the navigation, then removes the object and saves; for
 * ideas, watched and owned domains it finally cancels the checks that no remaining entry needs.
 * The overloads taking QVariant values pick out the usable ones and pass them to the typed
 * overloads.
 */
#include "common/EntryOperations.h"

#include "DomainEvent.h"
#include "common/DomainInput.h"
#include "DomainName.h"
#include "Idea.h"
#include "ModelContext.h"
#include "Monitor.h"
#include "common/Navigation.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "common/Toasts.h"
#include "WatchedDomain.h"

#include <QSet>
#include <QUrl>

namespace {
namespace Icon {
const QString idea = QStringLiteral("idea");
const QString watch = QStringLiteral("watch");
const QString portfolio = QStringLiteral("portfolio");
const QString error = QStringLiteral("error");
const QString copy = QStringLiteral("copy");
} // namespace Icon
} // namespace

EntryOperations::EntryOperations(const Environment &environment, QObject *parent)
    : QObject(parent)
    , m_env(environment)
{
    // The monitor is left out because it may be null; the other members are used later without a
    // test. The assertion does nothing in builds that disable Qt's assertions.
    Q_ASSERT(m_env.context && m_env.navigation && m_env.toasts && m_env.clipboard && m_env.urlOpener);
}

QString EntryOperations::domainFromText(const QString &text) const
{
    return DomainInput::domainFromText(text).value_or(QString());
}

Idea *EntryOperations::saveIdea(const QString &input, const QString &notes, const QStringList &tags,
                                const QVariantList &collections, const QVariantList &lookups, bool quiet)
{
    QList<Project *> projects;
    for (const QVariant &value : collections) {
        // A value that holds no object, or an object of another class, gives null here and is
        // skipped.
        if (auto *project = qobject_cast<Project *>(value.value<QObject *>()))
            projects.append(project);
    }
    QList<DomainLookup> typedLookups;
    for (const QVariant &value : lookups) {
        // The type is compared exactly, because value() would turn an unrelated variant into a
        // default lookup instead of reporting a mismatch.
        if (value.metaType() == QMetaType::fromType<DomainLookup>())
            typedLookups.append(value.value<DomainLookup>());
    }
    return saveIdea(input, notes, tags, projects, typedLookups, quiet);
}

Idea *EntryOperations::saveIdea(const QString &input, const QString &notes, const QStringList &tags,
                                const QList<Project *> &collections, const QList<DomainLookup> &lookups, bool quiet)
{
    const std::optional<QString> domain = DomainInput::domainFromText(input);
    if (!domain) {
        m_env.toasts->showToast(QStringLiteral("\u201C") + input + QStringLiteral("\u201D isn't a usable domain"),
                                Icon::error, ToastTint::systemOrange);
        return nullptr;
    }

    // An idea with this primary domain is reused. Its tags, collections and lookups stay as they
    // are, and the notes passed in are taken only if it has none, so text already written is never
    // overwritten.
    if (Idea *existing = findIdea(*domain)) {
        bool saved = true;
        if (!notes.isEmpty() && existing->notes().isEmpty()) {
            existing->setNotes(notes);
            saved = m_env.toasts->saveReporting(*m_env.context);
        }
        // `saved` is still true when there was nothing to write, so the toast also appears for a
        // plain duplicate. `quiet` silences the success toasts only; the one for unusable input is
        // shown regardless.
        if (!quiet && saved)
            m_env.toasts->showToast(DomainName::displayText(existing->primaryDomain())
                                        + QStringLiteral(" is already in Ideas"),
                                    Icon::idea,
                                    ToastTint::appAccent);
        return existing;
    }

    auto *idea = new Idea(*domain, notes, tags);
    QList<Project *> live;
    for (Project *project : collections) {
        // A null or deleted project is dropped, so the new idea is not linked to it.
        if (project && !project->isDeleted())
            live.append(project);
    }
    idea->setCollections(live);
    // The dot belongs to the prefix so that only whole labels match: with the label nova, nova.io
    // is kept but novalis.io is not.
    const QString prefix = DomainName::label(idea->name()) + QLatin1Char('.');
    QMap<QString, DomainLookup> kept;
    for (const DomainLookup &lookup : lookups) {
        if (lookup.availability == Availability::checking || !lookup.domain.startsWith(prefix))
            continue;
        // When a domain occurs twice, its first finished lookup wins; one still being checked was
        // skipped above and cannot take the place.
        if (!kept.contains(lookup.domain))
            kept.insert(lookup.domain, lookup);
    }
    if (!kept.isEmpty())
        idea->setLookups(kept);
    m_env.context->insert(idea);
    const bool saved = m_env.toasts->saveReporting(*m_env.context);

    if (!quiet && saved)
        m_env.toasts->showToast(QStringLiteral("Saved ") + DomainName::displayText(idea->primaryDomain())
                                    + QStringLiteral(" to Ideas"),
                                Icon::idea, ToastTint::appAccent);
    checkIdea(idea);
    return idea;
}

// Compares primary domains only and exactly, so the argument must already be in the form
// domainFromText() gives. An idea that merely lists the domain among its other domains is not
// found. The result is null when nothing matches.
Idea *EntryOperations::findIdea(const QString &domain)
{
    const QList<Idea *> ideas = m_env.context->fetch<Idea>();
    for (Idea *idea : ideas) {
        if (idea->primaryDomain() == domain)
            return idea;
    }
    return nullptr;
}

void EntryOperations::watch(const QString &domain)
{
    // A duplicate ends here: nothing is inserted and no new check is requested.
    if (m_env.navigation->findWatched(domain)) {
        m_env.toasts->showToast(DomainName::displayText(domain) + QStringLiteral(" is already on your watchlist"),
                                Icon::watch,
                                ToastTint::systemBlue);
        return;
    }
    auto *item = m_env.context->insert(new WatchedDomain(domain));
    if (m_env.toasts->saveReporting(*m_env.context))
        m_env.toasts->showToast(QStringLiteral("Watching ") + DomainName::displayText(domain), Icon::watch,
                                ToastTint::systemBlue);
    checkWatched(item);
}

void EntryOperations::addToPortfolio(const QString &domain, const QVariant &lookup)
{
    std::optional<DomainLookup> typed;
    // A null or any other type from QML leaves `typed` empty, which means adding the domain
    // without a lookup.
    if (lookup.metaType() == QMetaType::fromType<DomainLookup>())
        typed = lookup.value<DomainLookup>();
    addToPortfolio(domain, typed);
}

void EntryOperations::addToPortfolio(const QString &domain, const std::optional<DomainLookup> &lookup)
{
    if (m_env.navigation->findOwned(domain)) {
        m_env.toasts->showToast(DomainName::displayText(domain) + QStringLiteral(" is already in your portfolio"),
                                Icon::portfolio,
                                ToastTint::systemPurple);
        return;
    }
    // Only a lookup that says the domain is registered is handed to the new entry. Any other
    // answer is dropped and the entry starts without one.
    std::optional<DomainLookup> registered;
    if (lookup && lookup->availability == Availability::registered)
        registered = lookup;
    auto *item = m_env.context->insert(new OwnedDomain(domain, registered));
    if (m_env.toasts->saveReporting(*m_env.context))
        m_env.toasts->showToast(QStringLiteral("Added ") + DomainName::displayText(domain)
                                    + QStringLiteral(" to Portfolio"),
                                Icon::portfolio,
                                ToastTint::systemPurple);
    checkOwned(item);
}

void EntryOperations::copy(const QString &text)
{
    m_env.clipboard->setText(text);
    m_env.toasts->showToast(QStringLiteral("Copied ") + text, Icon::copy, ToastTint::controlAccent);
}

void EntryOperations::openInBrowser(const QString &domain)
{
    // The domain goes in as a host only: a text that is no host name (a path, a port, a space,
    // another scheme) gives no address, and nothing is opened.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(domain, QUrl::StrictMode);
    // The host is tested as well because an empty domain gives strict parsing nothing to reject.
    if (!url.isValid() || url.host().isEmpty())
        return;
    m_env.urlOpener->open(url);
}

void EntryOperations::removeEntry(PersistentModel *item, const QString &domain, EventSource source)
{
    FetchDescriptor descriptor;
    // Both conditions are needed because a domain can be watched and owned at once: unwatching it
    // must leave the events that came from the portfolio.
    descriptor.predicate = Predicate::equal("domain", domain) && Predicate::equal("sourceRaw", toText(source));
    const QList<DomainEvent *> events = m_env.context->fetch<DomainEvent>(descriptor);
    for (DomainEvent *event : events)
        m_env.context->remove(event);
    m_env.context->remove(item);
    // One save covers the events and the entry. The checks are cancelled after the removal, since
    // the entry would otherwise still count as needing its domain.
    m_env.toasts->saveReporting(*m_env.context);
    cancelChecksFor({domain});
}

void EntryOperations::unwatch(WatchedDomain *item)
{
    if (!item || item->isDeleted())
        return;
    // The navigation is told before the removal, while the entry can still be asked for its
    // domain.
    m_env.navigation->popWatchPath(item->domain());
    removeEntry(item, item->domain(), EventSource::watch);
}

void EntryOperations::removeFromPortfolio(OwnedDomain *item)
{
    if (!item || item->isDeleted())
        return;
    m_env.navigation->popPortfolioPath(item->domain());
    removeEntry(item, item->domain(), EventSource::portfolio);
}

void EntryOperations::deleteIdea(Idea *idea)
{
    if (!idea || idea->isDeleted())
        return;
    // The selection is cleared first so that the navigation does not keep pointing at a removed
    // idea.
    if (m_env.navigation->selectedIdea() == idea)
        m_env.navigation->setSelectedIdea(nullptr);
    // The domains are collected before the removal because they are needed afterwards, when the
    // idea should no longer be read.
    const QStringList domains = QStringList{idea->primaryDomain()} + idea->otherDomains();
    m_env.context->remove(idea);
    m_env.toasts->saveReporting(*m_env.context);
    cancelChecksFor(domains);
}

void EntryOperations::deleteProject(Project *project)
{
    if (!project || project->isDeleted())
        return;
    if (m_env.navigation->selectedProject() == project)
        m_env.navigation->setSelectedProject(nullptr);
    // No checks are cancelled here, since cancelChecksFor() looks at ideas, watched and owned
    // domains, not at projects.
    m_env.context->remove(project);
    m_env.toasts->saveReporting(*m_env.context);
}

// Call this only after the removal, or the deleted entry would keep its own domains in `needed`.
// For example, deleting an idea with nova.com and nova.io while nova.io is still watched cancels
// only nova.com.
void EntryOperations::cancelChecksFor(const QStringList &domains)
{
    if (!m_env.monitor)
        return;
    // A watched and an owned domain of one name, or two ideas, can share a domain; the work
    // goes on while anything still needs it.
    QSet<QString> needed;
    for (const WatchedDomain *item : m_env.context->fetch<WatchedDomain>())
        needed.insert(item->domain());
    for (const OwnedDomain *item : m_env.context->fetch<OwnedDomain>())
        needed.insert(item->domain());
    for (const Idea *idea : m_env.context->fetch<Idea>()) {
        needed.insert(idea->primaryDomain());
        // An idea needs its other domains too, not just the primary one.
        for (const QString &domain : idea->otherDomains())
            needed.insert(domain);
    }
    QStringList unneeded;
    for (const QString &domain : domains) {
        // The second test keeps a domain that was passed twice from being listed twice.
        if (!needed.contains(domain) && !unneeded.contains(domain))
            unneeded.append(domain);
    }
    if (!unneeded.isEmpty())
        m_env.monitor->cancelChecks(unneeded);
}

// ------------------------------------------------------------------------- checks

void EntryOperations::checkIdea(Idea *idea)
{
    // Without a monitor, or for a null or deleted idea, the request is dropped silently; callers
    // therefore need no test of their own. The two methods below follow the same rule.
    if (m_env.monitor && idea && !idea->isDeleted())
        m_env.monitor->checkIdea(idea);
}

void EntryOperations::checkWatched(WatchedDomain *item)
{
    if (m_env.monitor && item && !item->isDeleted())
        m_env.monitor->checkWatched(item);
}

void EntryOperations::checkOwned(OwnedDomain *item)
{
    if (m_env.monitor && item && !item->isDeleted())
        m_env.monitor->checkOwned(item);
}

void EntryOperations::refreshEverything()
{
    // Without a monitor nothing happens, and no toast says so.
    if (m_env.monitor)
        m_env.monitor->sweep(true);
}
