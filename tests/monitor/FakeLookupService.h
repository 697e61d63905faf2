#pragma once

#include "DomainLookupService.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>

// Answers lookups from a table, at once, unless a domain is held: then the lookup waits until
// the test releases it or its cancel token fires. The result cache is bypassed, so every
// request is seen. Unscripted domains answer as registered.
class FakeLookupService : public DomainLookupService
{
    Q_OBJECT
public:
    using DomainLookupService::DomainLookupService;

    void setAvailability(const QString &domain, Availability availability);
    // The domain fails the way a check with no network does: every server unreachable.
    void setOffline(const QString &domain, const QString &reason = QStringLiteral("Connection refused"));
    // The domain answers exactly this lookup (its domain set to `domain`).
    void setAnswer(const QString &domain, const DomainLookup &lookup);
    void hold(const QString &domain) { m_held.insert(domain); }
    void holdAll() { m_holdAll = true; }
    // Answers a waiting lookup with its table answer; false when none was waiting.
    bool release(const QString &domain);
    void releaseAll();

    static DomainLookup answer(const QString &domain, Availability availability);

    QStringList requests;     // every domain asked for, in order
    QStringList cancelled;    // domains whose waiting lookup was cancelled
    QStringList waiting() const { return m_waiting.keys(); }

    QCoro::Task<DomainLookup> lookup(QString domain, bool force = false, CancelTokenPtr cancel = {}) override;
    QCoro::Task<DomainLookup> perform(QString domain, CancelTokenPtr cancel = {}) override;
    QCoro::Task<DNSSnapshot> quickSnapshot(QString domain, CancelTokenPtr cancel = {}) override;
    QCoro::Task<DNSSnapshot> snapshot(QString domain, CancelTokenPtr cancel = {}) override;

private:
    class Waiter;
    DomainLookup tableAnswer(const QString &domain) const;

    QHash<QString, Availability> m_table;
    QHash<QString, QString> m_offline; // domain → the reason of its unreachable servers
    QHash<QString, DomainLookup> m_answers;
    QSet<QString> m_held;
    bool m_holdAll = false;
    QMultiHash<QString, std::shared_ptr<Waiter>> m_waiting;
};
