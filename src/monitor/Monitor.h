#pragma once

#include "CancelToken.h"
#include "EventKind.h"
#include "Idea.h"
#include "ModelContext.h"
#include "MonitorServices.h"
#include "Notifier.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class OwnedDomain;
class WatchedDomain;

// The background checker: rechecks the stored ideas, watched domains and owned domains, records
// what changed as activity events and posts the alerts the user asked for.
//
// One per process, created by the application state on the store's main context and confined
// to the main thread, like that context. It does nothing until start() is called or a check is
// asked for.
//
// Use from the application:
// - creation: Monitor(&context, std::make_shared<ServiceMonitorServices>(&lookupService),
//   &notifier); the notifier must outlive it.
// - start(): starts the loop (a first sweep after timing().startDelay, then a sweep after every
//   timing().pause); a second call does nothing.
// - checkIdea(), checkWatched(), checkOwned(): one item's check, awaited or left running
//   (a dropped task keeps running). Each returns at once, doing nothing, while a check with the
//   same key is under way: a watched and an owned domain of one name share their key.
// - sweep(true): checks every watched domain, owned domain and non-archived idea ("Refresh
//   Everything", "Check everything now", "Check Now"); sweep(false) checks the ones that are due:
//   watched and owned domains after "checkIntervalHours" (below 2 counts as 1), a watched domain
//   at most two days from its estimated release hourly, ideas after a day or the interval,
//   whichever is longer. Items are checked one at a time: watched, then owned, then ideas.
// - cancelChecks(): when the user deletes the last entry of a domain, stops the lookups and DNS
//   questions still running for it instead of letting them run for a result nobody keeps.
// - inFlight, isChecking() and lastSweep: observable, for screens that show checks under way and
//   the time of the last sweep.
//
// Every check re-reads its item from the context after each network wait and writes nothing
// for an item deleted meanwhile. Events are inserted into the context as they are made; each
// check saves the context once at its end. Destroying the monitor cancels the checks still
// running: they end there and then, writing nothing, so no check outlives the monitor.
class Monitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isStarted READ isStarted NOTIFY isStartedChanged)
    // The keys of the checks under way: a domain, or "idea:" and the idea's id.
    Q_PROPERTY(QStringList inFlight READ inFlightList NOTIFY inFlightChanged)
    // When the last sweep finished; invalid until one has.
    Q_PROPERTY(QDateTime lastSweep READ lastSweep NOTIFY lastSweepChanged)

public:
    struct Timing
    {
        std::chrono::milliseconds startDelay{3000}; // from start() to the first sweep
        std::chrono::milliseconds pause{600000};    // from the end of one sweep to the next
    };

    // How many lookups of one idea run at once.
    static constexpr int ideaLookupWidth = 6;
    // System notifications one sweep posts one by one; the alerts beyond them go out as one
    // summary when the sweep ends, so a sweep that finds hundreds of changes shows four popups
    // rather than hundreds. Every alert is still stored for the activity feed.
    static constexpr int sweepNotificationLimit = 3;
    // The summary: "666 domains need attention".
    static QString summaryTitle(int domains);
    static const QString summaryBody;

    // `context` must outlive the monitor. `notifier` may be null (nothing is posted then).
    Monitor(ModelContext *context, std::shared_ptr<MonitorServices> services, Notifier *notifier,
            QObject *parent = nullptr);
    ~Monitor() override;

    ModelContext *context() const { return m_context.data(); }
    Notifier *notifier() const { return m_notifier; }

    // Takes effect at the next start().
    void setTiming(const Timing &timing) { m_timing = timing; }
    Timing timing() const { return m_timing; }

    bool isStarted() const { return m_started; }
    QSet<QString> inFlight() const { return m_inFlight; }
    QStringList inFlightList() const;
    QDateTime lastSweep() const { return m_lastSweep; }

    // True while the idea's check runs.
    Q_INVOKABLE bool isChecking(Idea *idea) const;
    static QString ideaKey(const Idea *idea);

    // Stores an event of a kind with its own switch. It is an unread alert when the kind's switch
    // and "notifyInApp" are on, and goes out as a system notification when the kind's switch and
    // "notifyMacOS" are on; otherwise it is stored read. Never saves.
    void record(EventKind kind, const QString &domain, EventSource source, const QString &title,
                const QString &detail);
    // Stores a read information event that never alerts and is never posted. Never saves.
    void recordInfo(const QString &domain, EventSource source, const QString &title, const QString &detail);

    // The fixed alerts. The callers guard the date-bound ones with the item's notified keys.
    void emitAvailable(const QString &domain);
    void emitDropDay(const QString &domain);
    void emitExpiring(const QString &domain, int days);
    void emitUnregistered(const QString &domain);
    void emitSSLIssue(const QString &domain, const QString &detail);
    void emitRenewal(const OwnedDomain *owned, const QString &domain, int days);

    QCoro::Task<> checkIdea(Idea *idea);
    QCoro::Task<> checkWatched(WatchedDomain *item);
    QCoro::Task<> checkOwned(OwnedDomain *item);

    void start();
    QCoro::Task<> sweep(bool force);

    // Cancels the lookups and DNS questions still running for these domains: they end at once
    // with error results. Meant for domains no stored entry needs any more, whose checks then
    // write nothing. Work started later runs afresh.
    void cancelChecks(const QStringList &domains);

signals:
    void isStartedChanged();
    void inFlightChanged();
    void lastSweepChanged();

private:
    // Holds one check's in-flight key and gives it back on every way out of the check.
    class InFlightKey
    {
    public:
        InFlightKey(Monitor *monitor, const QString &key);
        ~InFlightKey();
        InFlightKey(const InFlightKey &) = delete;
        InFlightKey &operator=(const InFlightKey &) = delete;
        // False when another check already held the key.
        bool isHeld() const { return m_held; }

    private:
        QPointer<Monitor> m_monitor;
        QString m_key;
        bool m_held = false;
    };

    // What a check of one watched or owned domain holds while its requests run: the domain's
    // in-flight key (given back when the check ends), what it re-checks after each co_await, and
    // the cancellation token of its requests. The entry is found again by id before anything is
    // written, as it may have been deleted meanwhile.
    struct DomainCheck
    {
        QString domain;
        qint64 id = 0;
        std::unique_ptr<InFlightKey> key;
        QPointer<Monitor> self;
        QPointer<ModelContext> context;
        std::shared_ptr<MonitorServices> services;
        CancelTokenPtr cancel;

        // The monitor still runs and the store is still there.
        bool mayWrite() const { return isRunning(self) && context; }
    };
    // None when another check already holds the domain.
    std::optional<DomainCheck> openDomainCheck(const QString &domain, qint64 id);

    // Insert-if-absent; false when the key was already taken, or the monitor is going.
    bool takeKey(const QString &key);
    // Whether a check or sweep that held the monitor may go on: false once the monitor is gone
    // or being destroyed.
    static bool isRunning(const QPointer<Monitor> &monitor);
    void releaseKey(const QString &key);
    void setLastSweep(const QDateTime &date);
    // One pass of a sweep over the items of one kind (see SweepList in Monitor.cpp); false when
    // the monitor or its context went away during it, so the sweep ends there.
    template<typename T>
    static QCoro::Task<bool> sweepPass(QPointer<Monitor> self, QPointer<ModelContext> context, bool force,
                                       qint64 interval);

    void applyIdeaResult(Idea *idea, const QMap<QString, DomainLookup> &old, QMap<QString, DomainLookup> *working,
                         const DomainLookup &result);
    void finishIdeaCheck(Idea *idea, const QMap<QString, DomainLookup> &working);
    void applyWatchedCheck(WatchedDomain *item, const QString &domain, const DomainLookup &lookup,
                           const DNSSnapshot &dns);
    void applyOwnedCheck(OwnedDomain *item, const QString &domain, const DomainLookup &lookup,
                         const DNSSnapshot &dns, const MonitorServices::Inspection &inspection);
    void saveContext();
    void loopSweep();
    // Posts one notification now, or, past the limit within a sweep, holds it for the summary.
    void notify(const QString &title, const QString &detail, const QString &domain, EventSource source);
    void beginSweep();
    void endSweep();
    // The token every piece of work for the domain carries until cancelChecks() fires it.
    CancelTokenPtr tokenFor(const QString &domain);

    QPointer<ModelContext> m_context;
    std::shared_ptr<MonitorServices> m_services;
    QPointer<Notifier> m_notifier;
    Timing m_timing;
    bool m_started = false;
    QTimer m_loopTimer;
    std::chrono::milliseconds m_loopPause{0};
    QSet<QString> m_inFlight;
    QDateTime m_lastSweep;
    // Set first thing in the destructor: from then on no check starts or writes anything.
    bool m_closing = false;
    // Sweeps under way (a forced sweep can start while the loop's runs) and what their alerts
    // have posted and held so far.
    int m_sweepDepth = 0;
    int m_sweepPosted = 0;
    int m_sweepHeld = 0;
    QSet<QString> m_sweepAlertDomains;
    // Held weakly: a token lives as long as the work that carries it.
    QHash<QString, std::weak_ptr<CancelToken>> m_domainTokens;
};
