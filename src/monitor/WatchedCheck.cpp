#include "Monitor.h"

#include "CheckEntry.h"
#include "Clock.h"
#include "DayHelpers.h"
#include "DnsFacts.h"
#include "NotifiedKeys.h"
#include "Settings.h"
#include "WatchedDomain.h"

#include <algorithm>

namespace {

constexpr qint64 renewalSlackSeconds = 86400;

// How a stage is named in the first-check event and in stage-change titles.
QString stageLabel(LifecycleStage stage, const DomainLookup &lookup)
{
    if (stage == LifecycleStage::active && lookup.expiresAt)
        return lifecycleStageTitle(stage) + QStringLiteral(" \u00B7 expires ") + abbreviatedDate(*lookup.expiresAt);
    return lifecycleStageTitle(stage);
}

// How a stage is named in the approaching reminder.
QString approachingLabel(LifecycleStage stage, const DomainLookup &lookup)
{
    if (stage == LifecycleStage::active)
        return QStringLiteral("Taken");
    return stageLabel(stage, lookup);
}

// Only the stages on the way to release explain themselves in an event.
QString stageExplanation(LifecycleStage stage)
{
    switch (stage) {
    case LifecycleStage::expired:
    case LifecycleStage::redemption:
    case LifecycleStage::pendingDelete:
        return lifecycleStageExplanation(stage);
    default:
        return {};
    }
}

void appendHistory(WatchedDomain *item, const CheckEntry &entry)
{
    QList<CheckEntry> history = item->history();
    history.append(entry);
    item->setHistory(history);
}

// A check that only reached DNS records a "Started monitoring" event for a new watch and leaves a
// history entry with its note; the first check with a registry answer then does not start it again.
bool startedBefore(const WatchedDomain *item)
{
    const QList<CheckEntry> history = item->history();
    return std::any_of(history.cbegin(), history.cend(), [](const CheckEntry &entry) {
        return entry.availability == Availability::registered && entry.note.has_value();
    });
}

// DNS change events against the stored picture. A question that failed says nothing about its
// list: no event from it, and no event at all on a first check.
void applyDnsEvents(Monitor &monitor, WatchedDomain *item, const QString &domain, const DNSSnapshot &dns,
                    bool raiseEvents)
{
    if (!raiseEvents || dns.status == DNSSnapshot::Status::error)
        return;
    const EventSource source = EventSource::watch;
    const std::optional<bool> resolves = DnsFacts::watchedResolution(dns);
    const std::optional<bool> stored = item->dnsResolves();
    if (stored && resolves && *stored != *resolves) {
        if (*resolves)
            monitor.record(EventKind::dns, domain, source, domain + QStringLiteral(" is resolving again"),
                           QStringLiteral("Now points to ") + dns.addresses.join(QStringLiteral(", ")));
        else
            monitor.record(EventKind::dns, domain, source, domain + QStringLiteral(" stopped resolving"),
                           QStringLiteral("The domain no longer has DNS address records."));
    }
    const QStringList storedNameservers = item->dnsNameservers();
    if (!storedNameservers.isEmpty() && dns.answered(DNSSnapshot::Question::ns)
        && !DnsFacts::sameSet(storedNameservers, dns.nameservers)) {
        if (!dns.nameservers.isEmpty())
            monitor.record(EventKind::dns, domain, source, QStringLiteral("Nameservers changed for ") + domain,
                           dns.nameservers.join(QStringLiteral(", ")));
        else
            monitor.record(EventKind::dns, domain, source, domain + QStringLiteral(" is no longer delegated"),
                           QStringLiteral("The domain has no nameservers."));
    }
}

// Each stored list changes only with an answer to its own question, so no number of failed
// checks in a row wipes what was last known.
void storeDnsPicture(WatchedDomain *item, const DNSSnapshot &dns)
{
    if (dns.status == DNSSnapshot::Status::error)
        return;
    if (const std::optional<bool> resolves = DnsFacts::watchedResolution(dns))
        item->setDnsResolves(resolves);
    if (dns.answered(DNSSnapshot::Question::ns))
        item->setDnsNameservers(dns.nameservers);
    if (dns.answered(DNSSnapshot::Question::a))
        item->setDnsAddresses(dns.addresses);
}

void applyDnsPicture(Monitor &monitor, WatchedDomain *item, const QString &domain, const DNSSnapshot &dns,
                     bool raiseEvents)
{
    applyDnsEvents(monitor, item, domain, dns, raiseEvents);
    storeDnsPicture(item, dns);
}

// The date-bound reminders, each once per date: the drop day or the approaching availability,
// then the expiry of an active registration.
void raiseReminders(Monitor &monitor, WatchedDomain *item, const QString &domain, LifecycleStage stage,
                    const std::optional<QDateTime> &availableAt, const DomainLookup &lookup)
{
    Settings *settings = Settings::instance();
    if (availableAt && stage != LifecycleStage::released) {
        const int days = Date::daysFromToday(*availableAt);
        if (days <= 0) {
            if (markNotified(item, QStringLiteral("dropday:") + Date::isoDayString(*availableAt)))
                monitor.emitDropDay(domain);
        } else if (days <= settings->integer(SettingsKey::approachingDays)) {
            if (markNotified(item, QStringLiteral("approach:") + Date::isoDayString(*availableAt)))
                monitor.record(EventKind::approaching, domain, EventSource::watch,
                               domain + QStringLiteral(" may become available ") + relativeDayText(days),
                               QStringLiteral("Current stage: ") + approachingLabel(stage, lookup)
                                   + QStringLiteral(". Estimated ") + abbreviatedDate(*availableAt) + QLatin1Char('.'));
        }
    }
    if (stage == LifecycleStage::active && lookup.expiresAt) {
        const QDateTime expiresAt = *lookup.expiresAt;
        const int days = Date::daysFromToday(expiresAt);
        if (days >= 0 && days <= settings->integer(SettingsKey::approachingDays)
            && markNotified(item, QStringLiteral("expiring:") + Date::isoDayString(expiresAt)))
            monitor.emitExpiring(domain, days);
    }
}

} // namespace

QCoro::Task<> Monitor::checkWatched(WatchedDomain *item)
{
    if (!item)
        co_return;
    const std::optional<DomainCheck> check = openDomainCheck(item->domain(), item->id());
    if (!check)
        co_return;
    const QString &domain = check->domain;

    auto lookupTask = check->services->lookup(domain, true, check->cancel);
    auto dnsTask = check->services->quickSnapshot(domain, check->cancel);
    const DomainLookup lookup = co_await std::move(lookupTask);
    const DNSSnapshot dns = co_await std::move(dnsTask);

    // The item may have been deleted while the requests ran: then nothing is written.
    if (!check->mayWrite())
        co_return;
    if (WatchedDomain *current = check->context->watchedDomainById(check->id))
        check->self->applyWatchedCheck(current, domain, lookup, dns);
}

void Monitor::applyWatchedCheck(WatchedDomain *item, const QString &domain, const DomainLookup &lookup,
                                const DNSSnapshot &dns)
{
    // A failed lookup counts as a check for the due rule too.
    item->setLastCheckedAt(Clock::now());

    const LifecycleStage previous = item->stage();
    const std::optional<bool> resolves = DnsFacts::watchedResolution(dns);
    const std::optional<DomainLookup> oldLookup = item->lookup();
    const bool first = !oldLookup || previous == LifecycleStage::unknown;
    const EventSource source = EventSource::watch;

    // A failed lookup leaves everything but the check's own trace as it was.
    if (lookup.availability == Availability::error) {
        item->setLastError(lookup.message);
        appendHistory(item, CheckEntry{Clock::now(), lookup.availability, previous, resolves, lookup.message});
        saveContext();
        return;
    }

    // A lookup only inferred from DNS knows nothing of expiry: it leaves the stage, its start, the
    // estimate and the stored lookup as they were (an inferred "registered" would turn a domain in
    // its grace period into a renewed one, and back again at the next real answer). What does not
    // depend on the registry still happens: the DNS picture, the reminders from the stored dates,
    // and the start of a new watch.
    if (DnsFacts::isInferredFromDns(lookup)) {
        if (first && !startedBefore(item)) {
            recordInfo(domain, source, QStringLiteral("Started monitoring"),
                       stageLabel(LifecycleStage::active, DomainLookup()));
        }
        applyDnsPicture(*this, item, domain, dns, !first);
        const QDateTime availableAt = item->estimatedAvailableAt();
        raiseReminders(*this, item, domain, previous,
                       availableAt.isValid() ? std::optional<QDateTime>(availableAt) : std::nullopt,
                       oldLookup.value_or(DomainLookup()));
        item->setLastError(lookup.message);
        appendHistory(item, CheckEntry{Clock::now(), lookup.availability, previous, resolves, lookup.message});
        saveContext();
        return;
    }

    const QDateTime storedStart = item->stageEnteredAt();
    const MonitorServices::Estimate estimate = m_services->estimate(
        lookup, previous, storedStart.isValid() ? std::optional<QDateTime>(storedStart) : std::nullopt);
    const LifecycleStage stage = estimate.stage;

    if (first) {
        if (!startedBefore(item))
            recordInfo(domain, source, QStringLiteral("Started monitoring"), stageLabel(stage, lookup));
        if (stage == LifecycleStage::released)
            emitAvailable(domain);
    } else if (stage == previous) {
        if (oldLookup->expiresAt && lookup.expiresAt
            && *lookup.expiresAt > oldLookup->expiresAt->addSecs(renewalSlackSeconds))
            recordInfo(domain, source, QStringLiteral("Renewed"),
                       QStringLiteral("Now expires ") + abbreviatedDate(*lookup.expiresAt));
        if (oldLookup->registrar && lookup.registrar && *oldLookup->registrar != *lookup.registrar)
            recordInfo(domain, source, QStringLiteral("Registrar changed"),
                       *oldLookup->registrar + QStringLiteral(" \u2192 ") + *lookup.registrar);
    } else {
        switch (stage) {
        case LifecycleStage::active:
            record(EventKind::stageChange, domain, source,
                   domain + (previous == LifecycleStage::released ? QStringLiteral(" was registered again")
                                                                  : QStringLiteral(" was renewed")),
                   lookup.registrar ? QStringLiteral("Registrar: ") + *lookup.registrar : QString());
            break;
        case LifecycleStage::expired:
        case LifecycleStage::redemption:
        case LifecycleStage::pendingDelete: {
            QString detail = stageExplanation(stage);
            if (estimate.availableAt)
                detail += QStringLiteral(" Estimated availability: ") + abbreviatedDate(*estimate.availableAt)
                    + QLatin1Char('.');
            record(EventKind::stageChange, domain, source,
                   domain + QStringLiteral(" entered ") + stageLabel(stage, lookup).toLower(), detail);
            break;
        }
        case LifecycleStage::released:
            emitAvailable(domain);
            break;
        case LifecycleStage::unknown:
            break;
        }
    }

    // The events come in the order of the check's steps, the stored DNS fields at its end.
    applyDnsEvents(*this, item, domain, dns, !first);
    raiseReminders(*this, item, domain, stage, estimate.availableAt, lookup);

    const QDateTime now = Clock::now();
    if (stage != previous)
        item->setStageEnteredAt(now);
    item->setLookup(lookup);
    item->setLastError(std::nullopt);
    item->setStage(stage);
    item->setEstimatedAvailableAt(estimate.availableAt.value_or(QDateTime()));
    storeDnsPicture(item, dns);
    appendHistory(item, CheckEntry{now, lookup.availability, stage, resolves, std::nullopt});
    saveContext();
}
