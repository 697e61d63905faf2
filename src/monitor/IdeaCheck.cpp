#include "Monitor.h"

#include "Clock.h"
#include "Idea.h"

namespace {

// An answer worth keeping over a later failure.
bool isDefinite(Availability availability)
{
    return availability == Availability::available || availability == Availability::registered
        || availability == Availability::unavailable;
}

QStringList candidatesOf(const Idea *idea)
{
    return QStringList{idea->primaryDomain()} + idea->otherDomains();
}

} // namespace

QCoro::Task<> Monitor::checkIdea(Idea *idea)
{
    if (!idea)
        co_return;
    const qint64 id = idea->id();
    const InFlightKey key(this, ideaKey(idea));
    if (!key.isHeld())
        co_return;

    QPointer<Monitor> self(this);
    QPointer<ModelContext> context = m_context;
    const std::shared_ptr<MonitorServices> services = m_services;

    const QMap<QString, DomainLookup> old = idea->lookups();
    QMap<QString, DomainLookup> working = old;
    // A first check may take what the capture screen has just looked up; later ones ask afresh.
    const bool force = idea->lastCheckedAt().isValid();
    auto tokenFor = [self](const QString &domain) { return self ? self->tokenFor(domain) : CancelTokenPtr{}; };
    const std::unique_ptr<LookupResults> results =
        services->lookups(candidatesOf(idea), ideaLookupWidth, force, tokenFor);

    while (true) {
        const std::optional<DomainLookup> result = co_await results->next();
        if (!result)
            break;
        // Deleted while its lookups ran: the remaining results are dropped unread.
        if (!isRunning(self) || !context)
            co_return;
        Idea *current = context->ideaById(id);
        if (!current)
            co_return;
        self->applyIdeaResult(current, old, &working, *result);
    }

    // The idea may also have gone after its last result, while the stream was ending.
    if (!isRunning(self) || !context)
        co_return;
    if (Idea *current = context->ideaById(id))
        self->finishIdeaCheck(current, working);
}

void Monitor::applyIdeaResult(Idea *idea, const QMap<QString, DomainLookup> &old,
                              QMap<QString, DomainLookup> *working, const DomainLookup &result)
{
    const QString &domain = result.domain;
    const auto before = old.constFind(domain);
    const bool known = before != old.constEnd();

    if (known && before->availability == Availability::registered && result.availability == Availability::available)
        record(EventKind::ideaAvailable, domain, EventSource::idea, domain + QStringLiteral(" is now available"),
               QStringLiteral("A domain for your idea \u201C") + idea->name() + QStringLiteral("\u201D can be registered."));

    // A failed lookup does not overwrite an earlier definite answer.
    if (result.availability == Availability::error && known && isDefinite(before->availability))
        return;
    working->insert(domain, result);
    // Written after every answer, so screens fill in as the answers come.
    idea->setLookups(*working);
}

void Monitor::finishIdeaCheck(Idea *idea, const QMap<QString, DomainLookup> &working)
{
    // The name or the extensions may have changed while the check ran.
    const QStringList candidates = candidatesOf(idea);
    QMap<QString, DomainLookup> kept;
    for (auto it = working.cbegin(); it != working.cend(); ++it) {
        if (candidates.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    idea->setLookups(kept);
    idea->setLastCheckedAt(Clock::now());
    saveContext();
}
