#include "Monitor.h"

#include "Clock.h"
#include "DayHelpers.h"
#include "DnsFacts.h"
#include "NotifiedKeys.h"
#include "OwnedDomain.h"
#include "Settings.h"

namespace {

constexpr qint64 renewalSlackSeconds = 86400;
constexpr int lastWeekDays = 7;

// Registry statuses that put the domain at risk: a status change naming one is an alert.
bool hasWorryingStatus(const DomainLookup &lookup)
{
    static const QStringList worrying{QStringLiteral("clienthold"), QStringLiteral("serverhold"),
                                      QStringLiteral("redemptionperiod"), QStringLiteral("pendingdelete")};
    const QStringList statuses = lookup.normalizedStatuses();
    for (const QString &status : statuses) {
        for (const QString &token : worrying) {
            if (status.contains(token))
                return true;
        }
    }
    return false;
}

QStringList lowercased(const QStringList &texts)
{
    QStringList result;
    result.reserve(texts.size());
    for (const QString &text : texts)
        result.append(text.toLower());
    return result;
}

} // namespace

QCoro::Task<> Monitor::checkOwned(OwnedDomain *item)
{
    if (!item)
        co_return;
    const std::optional<DomainCheck> check = openDomainCheck(item->domain(), item->id());
    if (!check)
        co_return;
    const QString &domain = check->domain;

    auto lookupTask = check->services->lookup(domain, true, check->cancel);
    auto dnsTask = check->services->snapshot(domain, check->cancel);
    auto inspectTask = check->services->inspect(domain, check->cancel);
    const DomainLookup lookup = co_await std::move(lookupTask);
    const DNSSnapshot dns = co_await std::move(dnsTask);
    const MonitorServices::Inspection inspection = co_await std::move(inspectTask);

    // The domain may have been deleted while the network work ran: then nothing is written.
    if (!check->mayWrite())
        co_return;
    if (OwnedDomain *current = check->context->ownedDomainById(check->id))
        check->self->applyOwnedCheck(current, domain, lookup, dns, inspection);
}

void Monitor::applyOwnedCheck(OwnedDomain *item, const QString &domain, const DomainLookup &lookup,
                              const DNSSnapshot &dns, const MonitorServices::Inspection &inspection)
{
    const EventSource source = EventSource::portfolio;
    const std::optional<HealthSnapshot> oldSnapshot = item->snapshot();

    // The checks grade what this check saw; the stored DNS picture keeps the lists whose
    // questions failed this time as they were known before.
    HealthSnapshot snapshot;
    snapshot.checkedAt = Clock::now();
    snapshot.dns = DnsFacts::keepKnownLists(dns, oldSnapshot ? std::optional<DNSSnapshot>(oldSnapshot->dns) : std::nullopt);
    snapshot.ssl = inspection.first;
    snapshot.http = inspection.second;
    const QList<HealthCheck::Kind> kinds = HealthCheck::allKinds();
    for (const HealthCheck::Kind kind : kinds)
        snapshot.checks.append(m_services->evaluate(kind, dns, inspection.first, inspection.second));

    const bool first = !item->lastCheckedAt().isValid();
    const bool dnsUsable = dns.status != DNSSnapshot::Status::error;

    // Registry facts.
    if (lookup.availability == Availability::available) {
        if (markNotified(item, QStringLiteral("unregistered:") + Date::isoDayString(Clock::now())))
            emitUnregistered(domain);
    } else if (lookup.availability == Availability::registered) {
        // An answer inferred from nameservers names no registrar, dates or statuses: only its
        // nameservers are news. Taking its empty status list would report a status change now
        // and another one when the registry answers again.
        const bool inferred = DnsFacts::isInferredFromDns(lookup);
        if (!inferred) {
            if (item->registrar().isEmpty() && lookup.registrar)
                item->setRegistrar(*lookup.registrar);
            if (!item->registeredAt().isValid())
                item->setRegisteredAt(lookup.createdAt.value_or(QDateTime()));
            if (lookup.expiresAt) {
                const QDateTime stored = item->renewalDate();
                if (stored.isValid() && !first && *lookup.expiresAt > stored.addSecs(renewalSlackSeconds))
                    recordInfo(domain, source, QStringLiteral("Renewed"),
                               QStringLiteral("Now renews ") + abbreviatedDate(*lookup.expiresAt));
                item->setRenewalDate(*lookup.expiresAt);
            }
            if (!first && !DnsFacts::sameSet(lowercased(item->statuses()), lowercased(lookup.statuses))) {
                const QString title = QStringLiteral("Domain status changed");
                const QString detail = lookup.statusLabels().join(QStringLiteral(", "));
                if (hasWorryingStatus(lookup))
                    record(EventKind::attention, domain, source, title, detail);
                else
                    recordInfo(domain, source, title, detail);
            }
            item->setStatuses(lookup.statuses);
        }
        if (!lookup.nameservers.isEmpty())
            item->setNameservers(lookup.nameservers);
        else if (dnsUsable && dns.answered(DNSSnapshot::Question::ns))
            item->setNameservers(dns.nameservers);
    }

    // DNS and website changes, against the previous snapshot. A list whose question failed this
    // time is not compared (it was carried over above); a list that was not known before is not
    // compared at all. A list carried in the previous snapshot is the last one known, so a change
    // seen after an outage still raises its event.
    if (oldSnapshot && dnsUsable) {
        const DNSSnapshot &before = oldSnapshot->dns;
        const DNSSnapshot &now = snapshot.dns;
        using Question = DNSSnapshot::Question;
        const std::optional<bool> resolvesNow = DnsFacts::resolution(now);
        const bool addressesDiffer = before.known(Question::a) && now.answered(Question::a)
            && !DnsFacts::sameSet(before.addresses, now.addresses);
        const bool mxDiffer = before.known(Question::mx) && now.answered(Question::mx)
            && !DnsFacts::sameSet(before.mx, now.mx);

        if (DnsFacts::hasAddresses(before) && resolvesNow == false) {
            record(EventKind::dns, domain, source, domain + QStringLiteral(" stopped resolving"),
                   QStringLiteral("No A or AAAA records were returned."));
        } else if (!before.nameservers.isEmpty() && now.answered(Question::ns)
                   && !DnsFacts::sameSet(before.nameservers, now.nameservers)) {
            record(EventKind::dns, domain, source, QStringLiteral("Nameservers changed for ") + domain,
                   now.nameservers.join(QStringLiteral(", ")));
        } else if (addressesDiffer || mxDiffer) {
            record(EventKind::dns, domain, source, QStringLiteral("DNS records changed for ") + domain,
                   QStringLiteral("A: ") + now.addresses.join(QStringLiteral(", ")) + QStringLiteral(" \u00B7 MX: ")
                       + QString::number(now.mx.size()));
        }

        if (oldSnapshot->http.reachable && !inspection.second.reachable && DnsFacts::hasAddresses(now))
            record(EventKind::attention, domain, source, domain + QStringLiteral(" is unreachable"),
                   inspection.second.error.value_or(QStringLiteral("The website didn't respond.")));
    }

    // Certificate problems, once per distinct problem text.
    if (const std::optional<HealthCheck> ssl = snapshot.check(HealthCheck::Kind::ssl)) {
        if ((ssl->state == HealthState::bad || ssl->state == HealthState::warning)
            && markNotified(item, QStringLiteral("ssl:") + ssl->detail))
            emitSSLIssue(domain, ssl->detail);
    }

    // Renewal reminders: the window, the last week and the day itself, once each per date.
    const QDateTime renewalDate = item->renewalDate();
    if (renewalDate.isValid()) {
        const int days = Date::daysFromToday(renewalDate);
        const int window = Settings::instance()->integer(SettingsKey::renewalWarningDays);
        if (days <= window) {
            const QString stage = days <= 0 ? QStringLiteral("due")
                : days <= lastWeekDays      ? QStringLiteral("7")
                                            : QStringLiteral("window");
            if (markNotified(item, QStringLiteral("renew:") + Date::isoDayString(renewalDate) + QLatin1Char(':') + stage))
                emitRenewal(item, domain, days);
        }
    }

    if (first) {
        // A check that could not be made (offline, no answer) is neither passing nor failing.
        int good = 0;
        int made = 0;
        for (const HealthCheck &check : std::as_const(snapshot.checks)) {
            made += check.state == HealthState::unknown ? 0 : 1;
            good += check.state == HealthState::good ? 1 : 0;
        }
        const int unmade = int(snapshot.checks.size()) - made;
        QString detail = made == 0 ? QStringLiteral("Health couldn't be checked")
                                   : QStringLiteral("Health: ") + QString::number(good) + QStringLiteral(" of ")
                + QString::number(made) + QStringLiteral(" checks passing");
        if (made > 0 && unmade > 0)
            detail += QStringLiteral(" \u00B7 ") + QString::number(unmade) + QStringLiteral(" couldn't be checked");
        recordInfo(domain, source, QStringLiteral("Added to portfolio"), detail);
    }

    item->setSnapshot(snapshot);
    item->setLastCheckedAt(Clock::now());
    saveContext();
}
