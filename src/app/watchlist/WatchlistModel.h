#pragma once

#include "DomainLookup.h"
#include "common/EmptyKind.h"
#include "common/LiveListModel.h"
#include "FilterMenuModel.h"
#include "WatchedDomain.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Monitor;

// What the watchlist needs of one watched domain, read once per store change so that filtering,
// sorting and searching ten thousand entries never decodes a stored lookup again.
struct WatchEntry
{
    QPointer<WatchedDomain> item;
    qint64 id = 0;
    QString domain;
    // The stage named by the stored text; none when the text names no stage. Unknown and none
    // look alike on screen, but only a named stage can be released or dropping.
    std::optional<LifecycleStage> stage;
    QDateTime estimatedAvailableAt;
    // Calendar days from today to the estimate, when there is one.
    std::optional<int> daysUntilAvailable;
    QDateTime expiresAt; // of the last lookup; invalid without one
    std::optional<QString> registrar;
    QDateTime lastCheckedAt;
    std::optional<QString> lastError;
    QDateTime addedAt;

    static WatchEntry of(const WatchedDomain &item);
    // The stage as shown: a text that names no stage is unknown.
    LifecycleStage shownStage() const { return stage.value_or(LifecycleStage::unknown); }

    friend bool operator==(const WatchEntry &a, const WatchEntry &b)
    {
        return a.id == b.id && a.domain == b.domain && a.stage == b.stage
            && a.estimatedAvailableAt == b.estimatedAvailableAt && a.daysUntilAvailable == b.daysUntilAvailable
            && a.expiresAt == b.expiresAt && a.registrar == b.registrar && a.lastCheckedAt == b.lastCheckedAt
            && a.lastError == b.lastError && a.addedAt == b.addedAt;
    }
};

// How a watch card shows its domain: the line under the domain, the countdown column and the
// five-step lifecycle bar.
namespace WatchCard {

// "Expires Mar 5, 2026 · Registrar · Checked 2 hr. ago", or the last error alone; a check that
// reached no server as "Couldn't check" (the list says "offline" once, the history the reason).
QString statusText(const WatchEntry &entry, const QDateTime &now);

struct Countdown
{
    QString text;    // "Available", "~12 days", "Any day", "—"
    QString caption; // "register now", "until possible drop", or empty
    // The colour of the text: "green", "accent", "primary" or "tertiary".
    QString colorName;
    bool strong = true; // semibold; the dash alone is regular

    friend bool operator==(const Countdown &, const Countdown &) = default;
};
Countdown countdown(const WatchEntry &entry);

// How many of the bar's five segments are filled: 1 for active up to 5 for released; 0 for
// unknown.
int filledSegments(LifecycleStage stage);

} // namespace WatchCard

// The watchlist screen: every watched domain, filtered, searched and sorted, with the four
// counters over all of them and the header's subtitle. Filter, sort and search are the screen's
// own state, so each screen makes its own model and they start afresh with it.
//
// Main thread only.
class WatchlistModel : public LiveListModel
{
    Q_OBJECT
    QML_ELEMENT
    // Whose running checks the cards show; none: no card shows one.
    Q_PROPERTY(Monitor *monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(Filter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(Sort sort READ sort WRITE setSort NOTIFY sortChanged)
    // Filter or sort differ from "All" and "Possible Drop": the menu offers "Reset".
    Q_PROPERTY(bool filtersActive READ filtersActive NOTIFY filtersActiveChanged)
    Q_PROPERTY(int total READ total NOTIFY countersChanged)
    Q_PROPERTY(int availableNow READ availableNow NOTIFY countersChanged)
    Q_PROPERTY(int withinThirtyDays READ withinThirtyDays NOTIFY countersChanged)
    Q_PROPERTY(int dropping READ dropping NOTIFY countersChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY countersChanged)
    // The last read of the store failed: the counters are not known.
    Q_PROPERTY(bool unreadable READ unreadable NOTIFY countersChanged)
    // Said once above the cards while a watched domain's last check reached no server, or "":
    // the cards then show only their reasons.
    Q_PROPERTY(QString offlineNotice READ offlineNotice NOTIFY countersChanged)
    Q_PROPERTY(EmptyKind emptyKind READ emptyKind NOTIFY emptyKindChanged)
    Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)
    Q_PROPERTY(QStringList sortLabels READ sortLabels CONSTANT)
    // The filter menu's rows: filters, sorts and "Reset".
    Q_PROPERTY(FilterMenuModel *filterMenu READ filterMenu CONSTANT)

public:
    enum Filter { All, Available, Soon, Dropping };
    Q_ENUM(Filter)
    enum Sort { Drop, Expiry, Name, Added };
    Q_ENUM(Sort)

    enum Roles {
        ItemRole = Qt::UserRole + 1, // the WatchedDomain
        DomainRole,
        StageRole,           // the shown stage's text; one the store names no stage of reads "unknown"
        StatusTextRole,
        HasErrorRole,        // the status text is the last check's error, not the lack of a network
        CountdownTextRole,
        CountdownCaptionRole,
        CountdownColorRole,  // "green", "accent", "primary" or "tertiary"
        CountdownStrongRole,
        FilledSegmentsRole,
        InFlightRole,        // the monitor is checking the domain
    };
    Q_ENUM(Roles)

    // For QML: empty until its creator sets the store.
    explicit WatchlistModel(QObject *parent = nullptr);
    WatchlistModel(ModelContext *context, Monitor *monitor, QObject *parent = nullptr);

    // Reads every watched domain of the store with its last lookup now: the objects stay in the
    // store for the next list made over it.
    static void readAhead(ModelContext *store);

    Monitor *monitor() const;
    void setMonitor(Monitor *monitor);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    // The views sort through the property; the item-model sort stays reachable beside it.
    using QAbstractItemModel::sort;
    Sort sort() const { return m_sort; }
    void setSort(Sort sort);
    bool filtersActive() const { return m_filter != All || m_sort != Drop; }
    // Filter and sort back to their first values; the search stays.
    Q_INVOKABLE void resetFilters();

    int total() const { return m_total; }
    int availableNow() const { return m_availableNow; }
    int withinThirtyDays() const { return m_withinThirtyDays; }
    int dropping() const { return m_dropping; }
    // "3 watching · 1 available now"
    QString subtitle() const;
    bool unreadable() const { return m_unreadable; }
    QString offlineNotice() const;
    // Which placeholder the list shows: none, "Nothing on your radar" (nothingYet) or "No
    // matching domains" (noMatch), or that the store could not be read (unreadable).
    EmptyKind emptyKind() const;

    static QString filterLabel(Filter filter);
    static QString sortLabel(Sort sort);
    QStringList filterLabels() const;
    QStringList sortLabels() const;
    FilterMenuModel *filterMenu() const { return m_filterMenu; }

    Q_INVOKABLE WatchedDomain *itemAt(int row) const;

    // Cards drop the lifecycle bar below 720 points.
    Q_INVOKABLE static bool isCompact(double width) { return width < 720; }
    // The domain the add sheet would watch for typed text, or "" when the text names none.
    Q_INVOKABLE static QString watchableDomain(const QString &text);

    // The rules of the list, on their own for tests.
    static bool passes(Filter filter, const WatchEntry &entry);
    static bool isWithinThirtyDays(const WatchEntry &entry);
    static bool isDropping(const WatchEntry &entry);
    static bool inIncreasingOrder(Sort sort, const WatchEntry &a, const WatchEntry &b);
    // Spaces and tabs trimmed (line breaks kept), lower-cased.
    static QString searchText(const QString &query);

signals:
    void monitorChanged();
    void queryChanged();
    void filterChanged();
    void sortChanged();
    void filtersActiveChanged();
    void countersChanged();
    void emptyKindChanged();

protected:
    void reload() override;
    void forgetStore() override;
    void contextChanged(ModelEntities) override { m_stale = true; }

private:
    void fetchEntries();
    // Every card's running check, shown again.
    void inFlightMoved();

    QPointer<Monitor> m_monitor;
    QList<WatchEntry> m_entries; // every watched domain, in the store's order
    QList<WatchEntry> m_rows;    // those shown
    bool m_stale = true;
    bool m_unreadable = false; // the last fetch failed
    QDate m_today; // the day the entries' day counts were taken on
    QString m_query;
    Filter m_filter = All;
    Sort m_sort = Drop;
    int m_total = 0;
    int m_availableNow = 0;
    int m_withinThirtyDays = 0;
    int m_dropping = 0;
    bool m_offline = false; // some entry's last check reached no server
    EmptyKind m_emptyKind = EmptyKind::notEmpty;
    FilterMenuModel *m_filterMenu = nullptr;
};
