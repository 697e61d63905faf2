/*
 * Serves scripted lookups to tests, at once or when told to. A held lookup parks a Waiter in
 * m_waiting and suspends on its signal; release or the cancel token stores a result in the Waiter
 * and then emits. Table answers are built at release, so the script may still change while a
 * lookup waits.
 */
#include "FakeLookupService.h"

#include <QCoroSignal>
#include <QPointer>

// Shared by the suspended coroutine and m_waiting, so it survives removal from the map. `result`
// must be set before done() is emitted, because the coroutine returns it on waking.
class FakeLookupService::Waiter : public QObject
{
    Q_OBJECT
public:
    bool cancelled = false;
    DomainLookup result;
signals:
    void done();
};

void FakeLookupService::setAvailability(const QString &domain, Availability availability)
{
    m_table.insert(domain, availability);
    m_offline.remove(domain);
    m_answers.remove(domain);
}

void FakeLookupService::setAnswer(const QString &domain, const DomainLookup &lookup)
{
    // Has to run before the insert below, since it drops any exact answer stored for the domain.
    setAvailability(domain, lookup.availability);
    DomainLookup answer = lookup;
    answer.domain = domain;
    m_answers.insert(domain, answer);
}

DomainLookup FakeLookupService::answer(const QString &domain, Availability availability)
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.availability = availability;
    lookup.source = QStringLiteral("RDAP");
    if (availability == Availability::registered)
        lookup.registrar = QStringLiteral("Example Registrar");
    if (availability == Availability::error)
        lookup.message = QStringLiteral("The registry did not answer");
    return lookup;
}

void FakeLookupService::setOffline(const QString &domain, const QString &reason)
{
    setAvailability(domain, Availability::error);
    m_offline.insert(domain, reason);
}

// An exact answer wins; otherwise one is built from the availability, and an offline reason
// replaces its message.
DomainLookup FakeLookupService::tableAnswer(const QString &domain) const
{
    if (m_answers.contains(domain))
        return m_answers.value(domain);
    DomainLookup lookup = answer(domain, m_table.value(domain, Availability::registered));
    if (m_offline.contains(domain))
        lookup.message = LookupText::offlineMessage(m_offline.value(domain));
    return lookup;
}

// Answers every lookup waiting for the domain but does not lift the hold, so the next one waits
// again.
bool FakeLookupService::release(const QString &domain)
{
    const auto waiters = m_waiting.values(domain);
    if (waiters.isEmpty())
        return false;
    m_waiting.remove(domain);
    for (const auto &waiter : waiters) {
        waiter->result = tableAnswer(domain);
        emit waiter->done();
    }
    return true;
}

void FakeLookupService::releaseAll()
{
    m_holdAll = false;
    m_held.clear();
    // keys() repeats a domain for each of its waiters. With two on one domain, the first release
    // answers both and the second finds none and returns false.
    const QStringList domains = m_waiting.keys();
    for (const QString &domain : domains)
        release(domain);
}

QCoro::Task<DomainLookup> FakeLookupService::lookup(QString domain, bool, CancelTokenPtr cancel)
{
    requests.append(domain);
    if (!m_holdAll && !m_held.contains(domain))
        co_return tableAnswer(domain);
    auto waiter = std::make_shared<Waiter>();
    if (cancel) {
        // The token may fire after the service is destroyed, hence the guarded pointer.
        QPointer<FakeLookupService> self(this);
        // The waiter is captured raw: a shared pointer held by the connection would keep it alive
        // as long as the token.
        connect(cancel.get(), &CancelToken::cancelled, waiter.get(), [self, domain, waiter = waiter.get()] {
            if (self) {
                self->cancelled.append(domain);
                // Removes only this waiter; others on the same domain go on waiting.
                for (auto it = self->m_waiting.find(domain); it != self->m_waiting.end() && it.key() == domain;)
                    it = it.value().get() == waiter ? self->m_waiting.erase(it) : std::next(it);
            }
            waiter->cancelled = true;
            waiter->result = answer(domain, Availability::error);
            emit waiter->done();
        });
    }
    m_waiting.insert(domain, waiter);
    // The answer is resumed from the event loop, possibly after this service is gone: from here
    // on only the waiter is used.
    co_await qCoro(waiter.get(), &Waiter::done);
    co_return waiter->result;
}

// Neither logged in `requests` nor subject to holds.
QCoro::Task<DomainLookup> FakeLookupService::perform(QString domain, CancelTokenPtr)
{
    co_return tableAnswer(domain);
}

QCoro::Task<DNSSnapshot> FakeLookupService::quickSnapshot(QString, CancelTokenPtr)
{
    co_return DNSSnapshot{};
}

QCoro::Task<DNSSnapshot> FakeLookupService::snapshot(QString, CancelTokenPtr)
{
    co_return DNSSnapshot{};
}

#include "FakeLookupService.moc"
