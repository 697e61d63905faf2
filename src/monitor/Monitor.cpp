#include "Monitor.h"

#include "Clock.h"
#include "DayHelpers.h"
#include "DueItems.h"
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

// The cost in the user's currency; "USD" for a locale that names none.
QString currencyText(double amount)
{
    const QLocale locale;
    if (locale.currencySymbol(QLocale::CurrencyIsoCode).isEmpty())
        return QStringLiteral("USD ") + locale.toString(amount, 'f', 2);
    return locale.toCurrencyString(amount);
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

std::optional<Monitor::DomainCheck> Monitor::openDomainCheck(const QString &domain, qint64 id)
{
    auto key = std::make_unique<InFlightKey>(this, domain);
    if (!key->isHeld())
        return std::nullopt;
    return DomainCheck{domain, id, std::move(key), QPointer<Monitor>(this), m_context, m_services, tokenFor(domain)};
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
        notify(title, detail, domain, source);
}

const QString Monitor::summaryBody = QStringLiteral("Open the activity feed to see what changed.");

QString Monitor::summaryTitle(int domains)
{
    return QLocale().toString(domains)
        + (domains == 1 ? QStringLiteral(" domain needs attention") : QStringLiteral(" domains need attention"));
}

void Monitor::notify(const QString &title, const QString &detail, const QString &domain, EventSource source)
{
    if (m_sweepDepth == 0) {
        m_notifier->post(title, detail, domain, source);
        return;
    }
    m_sweepAlertDomains.insert(domain);
    if (m_sweepPosted < sweepNotificationLimit) {
        ++m_sweepPosted;
        m_notifier->post(title, detail, domain, source);
        return;
    }
    ++m_sweepHeld;
}

void Monitor::beginSweep()
{
    if (m_sweepDepth++ > 0)
        return;
    m_sweepPosted = 0;
    m_sweepHeld = 0;
    m_sweepAlertDomains.clear();
}

void Monitor::endSweep()
{
    if (m_sweepDepth == 0 || --m_sweepDepth > 0)
        return;
    const int held = std::exchange(m_sweepHeld, 0);
    const int domains = int(m_sweepAlertDomains.size());
    m_sweepAlertDomains.clear();
    // Not from a monitor being torn down: its sweeps end unfinished.
    if (held > 0 && !m_closing && m_notifier)
        m_notifier->post(summaryTitle(domains), summaryBody, QString(), EventSource::system);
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

namespace {
// What a sweep pass needs to know of one kind of item: which items there are, which are due, how
// to find one again by id and whether it still wants its check, and the check itself.
template<typename T>
struct SweepList;

template<>
struct SweepList<WatchedDomain>
{
    static QList<qint64> all(ModelContext &context) { return idsOf(context.fetch<WatchedDomain>()); }
    static qint64 maxId(ModelContext &context) { return DueItems::maxWatchedId(context); }
    static QList<qint64> due(ModelContext &context, qint64 interval, qint64 maxId)
    {
        return DueItems::dueWatched(context, interval, Clock::now(), maxId);
    }
    static WatchedDomain *byId(ModelContext &context, qint64 id) { return context.watchedDomainById(id); }
    static bool wantsCheck(const WatchedDomain *item, bool force, qint64 interval)
    {
        return force || DueItems::isWatchedDue(item, interval, Clock::now());
    }
    static QCoro::Task<> check(Monitor *monitor, WatchedDomain *item) { return monitor->checkWatched(item); }
};

template<>
struct SweepList<OwnedDomain>
{
    static QList<qint64> all(ModelContext &context) { return idsOf(context.fetch<OwnedDomain>()); }
    static qint64 maxId(ModelContext &context) { return DueItems::maxOwnedId(context); }
    static QList<qint64> due(ModelContext &context, qint64 interval, qint64 maxId)
    {
        return DueItems::dueOwned(context, interval, Clock::now(), maxId);
    }
    static OwnedDomain *byId(ModelContext &context, qint64 id) { return context.ownedDomainById(id); }
    static bool wantsCheck(const OwnedDomain *item, bool force, qint64 interval)
    {
        return force || DueItems::isOwnedDue(item, interval, Clock::now());
    }
    static QCoro::Task<> check(Monitor *monitor, OwnedDomain *item) { return monitor->checkOwned(item); }
};

// Archived ideas are never checked, not even by a forced sweep.
template<>
struct SweepList<Idea>
{
    static QList<qint64> all(ModelContext &context)
    {
        FetchDescriptor active;
        active.predicate = Predicate::equal("isArchived", false);
        return idsOf(context.fetch<Idea>(active));
    }
    static qint64 maxId(ModelContext &context) { return DueItems::maxIdeaId(context); }
    static QList<qint64> due(ModelContext &context, qint64 interval, qint64 maxId)
    {
        return DueItems::dueIdeas(context, interval, Clock::now(), maxId);
    }
    static Idea *byId(ModelContext &context, qint64 id) { return context.ideaById(id); }
    static bool wantsCheck(const Idea *idea, bool force, qint64 interval)
    {
        return !idea->isArchived() && (force || DueItems::isIdeaDue(idea, interval, Clock::now()));
    }
    static QCoro::Task<> check(Monitor *monitor, Idea *idea) { return monitor->checkIdea(idea); }
};
} // namespace

template<typename T>
QCoro::Task<bool> Monitor::sweepPass(QPointer<Monitor> self, QPointer<ModelContext> context, bool force,
                                     qint64 interval)
{
    using List = SweepList<T>;
    // The list is taken when the pass begins, so items added meanwhile are seen by the later
    // passes. Items are looked up by id again before their turn: one deleted while an earlier
    // check ran is passed over. A forced pass takes every item; otherwise the store's indexes
    // name the items due, and once those are done the pass asks again (the time has moved on),
    // until it finds nothing due it has not visited: so an item falling due during the pass is
    // still checked in it, and a pass with nothing due reads no item.
    QSet<qint64> visited;
    const qint64 maxId = force ? 0 : List::maxId(*context);
    for (;;) {
        QList<qint64> round = force ? List::all(*context) : List::due(*context, interval, maxId);
        round.removeIf([&](qint64 id) { return visited.contains(id); });
        if (round.isEmpty())
            break;
        for (const qint64 id : std::as_const(round)) {
            if (!isRunning(self) || !context)
                co_return false;
            visited.insert(id);
            T *item = List::byId(*context, id);
            if (item && List::wantsCheck(item, force, interval))
                co_await List::check(self, item);
        }
        if (force || !isRunning(self) || !context)
            break;
    }
    co_return true;
}

QCoro::Task<> Monitor::sweep(bool force)
{
    // Every check below suspends; the monitor or its context may be gone when it resumes.
    QPointer<Monitor> self(this);
    QPointer<ModelContext> context = m_context;
    if (!context)
        co_return;
    const qint64 interval = DueItems::intervalSeconds();

    // Alerts are counted over the sweep, however it ends.
    beginSweep();
    struct SweepEnd
    {
        QPointer<Monitor> monitor;
        ~SweepEnd()
        {
            if (monitor)
                monitor->endSweep();
        }
    } sweepEnd{self};

    if (!co_await sweepPass<WatchedDomain>(self, context, force, interval))
        co_return;
    if (!isRunning(self) || !context)
        co_return;
    if (!co_await sweepPass<OwnedDomain>(self, context, force, interval))
        co_return;
    if (!isRunning(self) || !context)
        co_return;
    if (!co_await sweepPass<Idea>(self, context, force, interval))
        co_return;

    if (isRunning(self))
        self->setLastSweep(Clock::now());
}
