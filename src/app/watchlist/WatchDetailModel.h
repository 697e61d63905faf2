#pragma once

#include "CheckEntry.h"
#include "DomainEvent.h"
#include "watchlist/LifecycleTrack.h"
#include "WatchedDomain.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ModelContext;
class Monitor;

// One row of the detail's timeline: a watch event of the domain.
struct WatchTimelineRow
{
    Q_GADGET
    QML_VALUE_TYPE(watchTimelineRow)
    Q_PROPERTY(qint64 id MEMBER id FINAL)
    Q_PROPERTY(QString kind MEMBER kind FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString detail MEMBER detail FINAL)
    Q_PROPERTY(QString dateText MEMBER dateText FINAL)

public:
    qint64 id = 0;
    QString kind; // the stored kind text; the view colours one that names no kind as info
    QString title;
    QString detail;
    QString dateText; // day and time

    friend bool operator==(const WatchTimelineRow &, const WatchTimelineRow &) = default;
};

// One row of the detail's check history.
struct CheckHistoryRow
{
    Q_GADGET
    QML_VALUE_TYPE(checkHistoryRow)
    Q_PROPERTY(QString stage MEMBER stage FINAL)
    Q_PROPERTY(QString dateText MEMBER dateText FINAL)
    Q_PROPERTY(QString outcome MEMBER outcome FINAL)

public:
    QString stage; // the entry's stage text: its dot takes the stage's colour
    QString dateText;
    QString outcome; // the stage's short label, or the failed check's note

    friend bool operator==(const CheckHistoryRow &, const CheckHistoryRow &) = default;
};

// The page of one watched domain: the summary and status panel, the lifecycle track, the
// registration and DNS facts, the timeline of its watch events and the history of its checks.
// It follows the store: a check that writes the item, a new event or the item's removal shows
// at once. A domain with no record (never watched, or removed meanwhile) is `found` false.
//
// The day settings are read at every refresh, not observed.
//
// Main thread only.
class WatchDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Without a store the model finds nothing and reads nothing; it fills once one is set.
    Q_PROPERTY(ModelContext *store READ store WRITE setStore NOTIFY storeChanged)
    // Without a monitor no check is ever under way.
    Q_PROPERTY(Monitor *monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    Q_PROPERTY(QString domain READ domain WRITE setDomain NOTIFY domainChanged)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(WatchedDomain *item READ item NOTIFY changed)
    Q_PROPERTY(QString notWatchedMessage READ notWatchedMessage NOTIFY domainChanged)
    Q_PROPERTY(QString confirmationTitle READ confirmationTitle NOTIFY domainChanged)
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    Q_PROPERTY(bool released READ released NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString statusHeadline READ statusHeadline NOTIFY changed)
    // "green", "tertiary" or "primary"
    Q_PROPERTY(QString statusHeadlineColor READ statusHeadlineColor NOTIFY changed)
    Q_PROPERTY(QString statusCaption READ statusCaption NOTIFY changed)
    Q_PROPERTY(QString statusNote READ statusNote NOTIFY changed)
    Q_PROPERTY(QString registrar READ registrar NOTIFY changed)
    Q_PROPERTY(QString registered READ registered NOTIFY changed)
    Q_PROPERTY(QString expires READ expires NOTIFY changed)
    Q_PROPERTY(QString lastChanged READ lastChanged NOTIFY changed)
    Q_PROPERTY(QStringList statusLabels READ statusLabels NOTIFY changed)
    Q_PROPERTY(QString dnsStatus READ dnsStatus NOTIFY changed)
    // "neutral", "green" or "orange"
    Q_PROPERTY(QString dnsStatusTone READ dnsStatusTone NOTIFY changed)
    Q_PROPERTY(QString addresses READ addresses NOTIFY changed)
    Q_PROPERTY(QString nameservers READ nameservers NOTIFY changed)
    Q_PROPERTY(QString lastChecked READ lastChecked NOTIFY changed)
    // Of WatchTimelineRow, CheckHistoryRow and LifecycleMilestone values.
    Q_PROPERTY(QVariantList timelineItems READ timelineItems NOTIFY changed)
    Q_PROPERTY(QVariantList historyItems READ historyItems NOTIFY changed)
    Q_PROPERTY(QVariantList milestoneItems READ milestoneItems NOTIFY changed)
    Q_PROPERTY(int currentMilestone READ currentMilestone NOTIFY changed)
    Q_PROPERTY(QString trackFooter READ trackFooter NOTIFY changed)
    Q_PROPERTY(bool inFlight READ inFlight NOTIFY inFlightChanged)

public:
    static constexpr int timelineLimit = 20;
    static constexpr int historyLimit = 20;

    // For QML: empty until its creator sets the store.
    explicit WatchDetailModel(QObject *parent = nullptr);
    WatchDetailModel(ModelContext *context, Monitor *monitor, QObject *parent = nullptr);

    ModelContext *store() const { return m_context.data(); }
    void setStore(ModelContext *context);
    Monitor *monitor() const { return m_monitor.data(); }
    void setMonitor(Monitor *monitor);

    QString domain() const { return m_domain; }
    void setDomain(const QString &domain);
    bool found() const { return m_item != nullptr; }
    WatchedDomain *item() const { return m_item.data(); }
    QString notWatchedMessage() const { return m_domain + QStringLiteral(" isn't on your watchlist."); }
    QString confirmationTitle() const { return QStringLiteral("Stop watching ") + m_domain + QStringLiteral("?"); }

    QString stage() const { return toText(m_stage); }
    bool released() const { return m_stage == LifecycleStage::released; }
    QString explanation() const { return stageExplanation(m_stage); }
    QString statusHeadline() const { return m_statusHeadline; }
    QString statusHeadlineColor() const { return m_statusHeadlineColor; }
    QString statusCaption() const { return m_statusCaption; }
    QString statusNote() const { return m_statusNote; }
    QString registrar() const { return m_registrar; }
    QString registered() const { return m_registered; }
    QString expires() const { return m_expires; }
    QString lastChanged() const { return m_lastChanged; }
    QStringList statusLabels() const { return m_statusLabels; }
    QString dnsStatus() const { return m_dnsStatus; }
    QString dnsStatusTone() const { return m_dnsStatusTone; }
    QString addresses() const { return m_addresses; }
    QString nameservers() const { return m_nameservers; }
    QString lastChecked() const { return m_lastChecked; }
    QList<WatchTimelineRow> timeline() const { return m_timeline; }
    QList<CheckHistoryRow> history() const { return m_history; }
    QList<LifecycleMilestone> milestones() const { return m_milestones; }
    QVariantList timelineItems() const { return variants(m_timeline); }
    QVariantList historyItems() const { return variants(m_history); }
    QVariantList milestoneItems() const { return variants(m_milestones); }
    int currentMilestone() const { return LifecycleTrack::currentIndex(m_stage); }
    QString trackFooter() const { return m_trackFooter; }
    bool inFlight() const;

    // Reads the store and the settings again.
    Q_INVOKABLE void refresh();
    // The blocks stack one above the other below 760 points.
    Q_INVOKABLE static bool isStacked(double width) { return width < 760; }

    struct StatusPanel
    {
        QString headline;      // "Available now", "—", "Any day now", "~12 days"
        QString headlineColor; // "green", "tertiary" or "primary"
        QString caption;       // "Register it before someone else does", "Possible drop · Mar 4, 2027", …
        QString note;          // "if the owner doesn't renew", or empty

        friend bool operator==(const StatusPanel &, const StatusPanel &) = default;
    };
    static StatusPanel statusPanel(LifecycleStage stage, const QDateTime &estimatedAvailableAt);
    // The sentence under the title.
    static QString stageExplanation(LifecycleStage stage);
    // The newest `historyLimit` checks, newest first; a failed one gives its note or "Check failed".
    static QList<CheckHistoryRow> historyRows(const QList<CheckEntry> &history);
    // A failed check's outcome in the history: its note, "Offline · " and the reason for a check
    // that reached no server (the whole sentence on every row would crowd out the dates), or
    // "Check failed" without a note.
    static QString failedCheckText(const std::optional<QString> &note);

signals:
    void storeChanged();
    void monitorChanged();
    void domainChanged();
    void changed();
    void inFlightChanged();

private:
    template<typename T>
    static QVariantList variants(const QList<T> &values)
    {
        QVariantList list;
        for (const T &value : values)
            list.append(QVariant::fromValue(value));
        return list;
    }

    QPointer<ModelContext> m_context;
    QPointer<Monitor> m_monitor;
    QString m_domain;
    QPointer<WatchedDomain> m_item;
    LifecycleStage m_stage = LifecycleStage::unknown;
    QString m_statusHeadline;
    QString m_statusHeadlineColor;
    QString m_statusCaption;
    QString m_statusNote;
    QString m_registrar;
    QString m_registered;
    QString m_expires;
    QString m_lastChanged;
    QStringList m_statusLabels;
    QString m_dnsStatus;
    QString m_dnsStatusTone;
    QString m_addresses;
    QString m_nameservers;
    QString m_lastChecked;
    QList<WatchTimelineRow> m_timeline;
    QList<CheckHistoryRow> m_history;
    QList<LifecycleMilestone> m_milestones;
    QString m_trackFooter;
};
