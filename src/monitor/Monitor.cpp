#include "Monitor.h"

#include "Clock.h"
#include "DayHelpers.h"
#include "DomainEvent.h"
#include "DomainName.h"
#include "Idea.h"
#include "OwnedDomain.h"
#include "Settings.h"
#include "WatchedDomain.h"

#include <QLocale>

#include <algorithm>
#include <utility>

namespace {

// A watched domain this close to its estimated release is rechecked hourly.
constexpr int closeToReleaseDays = 2;
constexpr qint64 hourSeconds = 3600;
constexpr qint64 daySeconds = 86400;

// The cost in the user's currency; "USD" for a locale that names none.
QString currencyText(double amount)
{
    const QLocale locale;
    if (locale.currencySymbol(QLocale::CurrencyIsoCode).isEmpty())
        return QStringLiteral("USD ") + locale.toString(amount, 'f', 2);
    return locale.toCurrencyString(amount);
}

// True when `lastChecked` is older than `waitSeconds` before `now`; a never-checked item is due.
bool isOlderThan(const QDateTime &lastChecked, qint64 waitSeconds, const QDateTime &now)
{
    if (!lastChecked.isValid())
        return true;
    return lastChecked.toMSecsSinceEpoch() < now.toMSecsSinceEpoch() - waitSeconds * 1000;
}

// The sweep's base interval: the setting in hours, below 2 counting as 1. An int of hours in
// milliseconds stays far inside 64 bits.
qint64 sweepIntervalSeconds()
{
    const int hours = Settings::instance()->integer(SettingsKey::checkIntervalHours);
    return qint64(hours < 2 ? 1 : hours) * hourSeconds;
}

bool isWatchedDue(const WatchedDomain *item, qint64 interval, const QDateTime &now)
{
    qint64 wait = interval;
    const QDateTime estimate = item->estimatedAvailableAt();
    if (estimate.isValid() && Date::daysFromToday(estimate) <= closeToReleaseDays
        && item->stageRaw() != toText(LifecycleStage::released))
        wait = std::min(interval, hourSeconds);
    return isOlderThan(item->lastCheckedAt(), wait, now);
}

template<typename T>
QList<qint64> idsOf(const QList<T *> &objects)
{
    QList<qint64> ids;
    ids.reserve(objects.size());
    for (const T *object : objects)
        ids.append(object->id());
    return ids;
}

} // namespace

Monitor::InFlightKey::InFlightKey(Monitor *monitor, const QString &key) : m_monitor(monitor), m_key(key)
{
    m_held = monitor->takeKey(key);
}

Monitor::InFlightKey::~InFlightKey()
{
    if (m_held && m_monitor)
        m_monitor->releaseKey(m_key);
}

Monitor::Monitor(ModelContext *context, std::shared_ptr<MonitorServices> services, Notifier *notifier,
                 QObject *parent)
    : QObject(parent), m_context(context), m_services(std::move(services)), m_notifier(notifier)
{
}

Monitor::~Monitor()
{
    // No check may outlive the monitor: a frame waiting for replies that only an event loop would
    // deliver would wait for ever once the loop has stopped. The checks start and write nothing
    // from here on, and the network work still running for them is cancelled; cancelled work
    // ends at once, so every check, and every sweep waiting on one, runs to its end right here.
    m_closing = true;
    m_loopTimer.stop();
    const QHash<QString, std::weak_ptr<CancelToken>> tokens = std::exchange(m_domainTokens, {});
    for (const std::weak_ptr<CancelToken> &weak : tokens) {
        if (const CancelTokenPtr token = weak.lock())
            token->cancel();
    }
}

bool Monitor::isRunning(const QPointer<Monitor> &monitor)
{
    return monitor && !monitor->m_closing;
}

CancelTokenPtr Monitor::tokenFor(const QString &domain)
{
    if (m_closing) {
        // Work asked for while the monitor goes (the next lookup of a stream) ends at once.
        CancelTokenPtr spent = CancelToken::create();
        spent->cancel();
        return spent;
    }
    if (CancelTokenPtr token = m_domainTokens.value(domain).lock(); token && !token->isCancelled())
        return token;
    // Forget the domains whose work has ended, so the table stays as small as the work.
    for (auto it = m_domainTokens.begin(); it != m_domainTokens.end();)
        it = it.value().expired() ? m_domainTokens.erase(it) : std::next(it);
    CancelTokenPtr token = CancelToken::create();
    m_domainTokens.insert(domain, token);
    return token;
}

void Monitor::cancelChecks(const QStringList &domains)
{
    for (const QString &domain : domains) {
        if (CancelTokenPtr token = m_domainTokens.take(domain).lock())
            token->cancel();
    }
}

QStringList Monitor::inFlightList() const
{
    QStringList keys(m_inFlight.cbegin(), m_inFlight.cend());
    keys.sort();
    return keys;
}

bool Monitor::isChecking(Idea *idea) const
{
    return idea && m_inFlight.contains(ideaKey(idea));
}

QString Monitor::ideaKey(const Idea *idea)
{
    return QStringLiteral("idea:") + QString::number(idea->id());
}

bool Monitor::takeKey(const QString &key)
{
    if (m_closing || m_inFlight.contains(key))
        return false;
    m_inFlight.insert(key);
    emit inFlightChanged();
    return true;
}

void Monitor::releaseKey(const QString &key)
{
    if (m_inFlight.remove(key))
        emit inFlightChanged();
}

void Monitor::setLastSweep(const QDateTime &date)
{
    if (m_lastSweep == date && m_lastSweep.isValid() == date.isValid())
        return;
    m_lastSweep = date;
    emit lastSweepChanged();
}

void Monitor::saveContext()
{
    // A refused save keeps the changes pending; the context's autosave tries again.
    if (m_context)
        m_context->save();
}

// ------------------------------------------------------------------------------------ events

namespace {
// A title names the domain as the user reads it: a name in another script in that script rather
// than as the A-label it is checked as (the event keeps the A-label as its domain).
QString shownTitle(const QString &domain, const QString &title)
{
    const QString shown = DomainName::displayText(domain);
    return shown == domain ? title : QString(title).replace(domain, shown);
}
} // namespace

void Monitor::record(EventKind kind, const QString &domain, EventSource source, const QString &rawTitle,
                     const QString &detail)
{
    const QString title = shownTitle(domain, rawTitle);
    Settings *settings = Settings::instance();
    const bool enabled = settings->boolean(SettingsKey::notify(kind));
    const bool alert = enabled && settings->boolean(SettingsKey::notifyInApp);
    if (m_context)
        m_context->insert(new DomainEvent(domain, kind, source, title, detail, alert));
    if (enabled && settings->boolean(SettingsKey::notifyMacOS) && m_notifier)
        m_notifier->post(title, detail, domain, source);
}

void Monitor::recordInfo(const QString &domain, EventSource source, const QString &title, const QString &detail)
{
    if (m_context)
        m_context->insert(new DomainEvent(domain, EventKind::info, source, shownTitle(domain, title), detail, false));
}

void Monitor::emitAvailable(const QString &domain)
{
    Settings *settings = Settings::instance();
    EventKind kind = EventKind::available;
    if (!settings->boolean(SettingsKey::notify(EventKind::available))
        && settings->boolean(SettingsKey::notify(EventKind::dropped)))
        kind = EventKind::dropped;
    record(kind, domain, EventSource::watch, domain + QStringLiteral(" is available"),
           QStringLiteral("It's no longer registered. Register it before someone else does."));
}

void Monitor::emitDropDay(const QString &domain)
{
    record(EventKind::dropDay, domain, EventSource::watch, QStringLiteral("Expected availability day for ") + domain,
           QStringLiteral("Quillomere will check more frequently and alert you the moment it can be registered."));
}

void Monitor::emitExpiring(const QString &domain, int days)
{
    record(EventKind::expiring, domain, EventSource::watch, domain + QStringLiteral(" expires ") + relativeDayText(days),
           QStringLiteral("If it isn't renewed it will enter the grace period."));
}

void Monitor::emitUnregistered(const QString &domain)
{
    record(EventKind::attention, domain, EventSource::portfolio, domain + QStringLiteral(" appears to be unregistered"),
           QStringLiteral("The registry reports no registration for this domain."));
}

void Monitor::emitSSLIssue(const QString &domain, const QString &detail)
{
    record(EventKind::ssl, domain, EventSource::portfolio, QStringLiteral("SSL issue on ") + domain, detail);
}

void Monitor::emitRenewal(const OwnedDomain *owned, const QString &domain, int days)
{
    const QString title = days < 0 ? domain + QStringLiteral(" has expired")
                                   : domain + QStringLiteral(" renews ") + relativeDayText(days);
    QString detail = owned && owned->autoRenew() ? QStringLiteral("Auto-renew is on") : QStringLiteral("Auto-renew is off");
    if (owned && owned->renewalCost() > 0)
        detail += QStringLiteral(" \u00B7 ") + currencyText(owned->renewalCost());
    record(EventKind::renewal, domain, EventSource::portfolio, title, detail);
}

// ------------------------------------------------------------------------------ loop, sweep

void Monitor::start()
{
    if (m_started)
        return;
    m_started = true;
    emit isStartedChanged();
    // The loop is a timer the monitor owns rather than a coroutine that sleeps: a sleeping frame
    // would outlive the monitor, and the process's end, with its timer.
    m_loopPause = m_timing.pause;
    m_loopTimer.setSingleShot(true);
    connect(&m_loopTimer, &QTimer::timeout, this, &Monitor::loopSweep);
    m_loopTimer.start(m_timing.startDelay);
}

void Monitor::loopSweep()
{
    // The next pause starts when this sweep has finished, so sweeps begin at least a pause apart.
    QCoro::connect(sweep(false), this, [this] {
        if (!m_closing)
            m_loopTimer.start(m_loopPause);
    });
}

QCoro::Task<> Monitor::sweep(bool force)
{
    // Every check below suspends; the monitor or its context may be gone when it resumes.
    QPointer<Monitor> self(this);
    QPointer<ModelContext> context = m_context;
    if (!context)
        co_return;
    const qint64 interval = sweepIntervalSeconds();

    // Each list is fetched when its pass begins, so items added meanwhile are seen by the
    // later passes. Items are looked up by id again before their turn: one deleted while an
    // earlier check ran is passed over.
    const QList<qint64> watched = idsOf(context->fetch<WatchedDomain>());
    for (const qint64 id : watched) {
        if (!isRunning(self) || !context)
            co_return;
        WatchedDomain *item = context->watchedDomainById(id);
        if (item && (force || isWatchedDue(item, interval, Clock::now())))
            co_await self->checkWatched(item);
    }

    if (!isRunning(self) || !context)
        co_return;
    const QList<qint64> owned = idsOf(context->fetch<OwnedDomain>());
    for (const qint64 id : owned) {
        if (!isRunning(self) || !context)
            co_return;
        OwnedDomain *item = context->ownedDomainById(id);
        if (item && (force || isOlderThan(item->lastCheckedAt(), interval, Clock::now())))
            co_await self->checkOwned(item);
    }

    if (!isRunning(self) || !context)
        co_return;
    const qint64 ideaWait = std::max(daySeconds, interval);
    FetchDescriptor active;
    active.predicate = Predicate::equal("isArchived", false);
    const QList<qint64> ideas = idsOf(context->fetch<Idea>(active));
    for (const qint64 id : ideas) {
        if (!isRunning(self) || !context)
            co_return;
        Idea *idea = context->ideaById(id);
        if (idea && !idea->isArchived() && (force || isOlderThan(idea->lastCheckedAt(), ideaWait, Clock::now())))
            co_await self->checkIdea(idea);
    }

    if (isRunning(self))
        self->setLastSweep(Clock::now());
}
