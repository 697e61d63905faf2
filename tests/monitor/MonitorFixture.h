#pragma once

#include "FakeMonitorServices.h"
#include "FixedClock.h"
#include "Monitor.h"
#include "RecordingNotifier.h"
#include "TempSettings.h"
#include "TempStore.h"

#include "DomainEvent.h"
#include "Idea.h"
#include "OwnedDomain.h"
#include "WatchedDomain.h"

#include <QLocale>

#include <memory>

// A monitor on a temporary store with fake services, a recording notifier, private settings and
// a pinned clock (UTC, English dates). Autosave is off, so only the monitor's own saves reach
// the disk and can be counted.
class MonitorFixture
{
public:
    explicit MonitorFixture(const QDateTime &now = defaultNow());
    ~MonitorFixture();

    static QDateTime defaultNow() { return QDateTime(QDate(2026, 3, 7), QTime(15, 0), Qt::UTC); }

    ModelContext &context() { return store.context(); }
    Settings *settingsStore() { return Settings::instance(); }
    void set(const QString &key, const QVariant &value) { Settings::instance()->setValue(key, value); }

    WatchedDomain *addWatched(const QString &domain);
    OwnedDomain *addOwned(const QString &domain);
    Idea *addIdea(const QString &name, const std::optional<QStringList> &extensions = std::nullopt);

    // Every stored event, oldest first (saves what is pending first).
    QList<DomainEvent *> events();
    QStringList eventTitles();
    // Events recorded since the last call of takeEvents().
    QList<DomainEvent *> takeEvents();
    QStringList takeTitles();

    // Runs a check to its end.
    bool run(QCoro::Task<> &&task);

    TempSettings settings;
    FixedClock clock;
    TempStore store;
    std::shared_ptr<FakeMonitorServices> services;
    RecordingNotifier notifier;
    std::unique_ptr<Monitor> monitor;
    // Saves that wrote something.
    int saves = 0;

private:
    qint64 m_seenEventId = 0;
    QLocale m_previousLocale;
};

// A DNS snapshot with the given lists, every question answered.
DNSSnapshot dnsWith(const QStringList &nameservers, const QStringList &addresses, const QStringList &mx = {},
                    const QStringList &ipv6 = {});
