#pragma once

#include "common/LiveListModel.h"
#include "FilterMenuModel.h"
#include "common/EmptyKind.h"
#include "portfolio/PortfolioPresentation.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class Monitor;
class OwnedDomain;

// The portfolio screen's list: every owned domain that passes the search, the tag and the
// filter, in the chosen order, with what a card shows; and the figures over all of them.
//
// The search trims tabs and spaces (not line ends) and lower-cases only the term; it matches
// a domain or any tag as stored. A chosen tag stays chosen when no item carries it any longer,
// which empties the list until it is cleared. Sorting is stable on domain order.
//
// Filter and sort are enums; their menu labels are only shown. The renewal window is read from the
// settings at every fetch.
class PortfolioModel : public LiveListModel
{
    Q_OBJECT
    QML_ELEMENT
    // Whose running checks the cards show; none: no card shows one.
    Q_PROPERTY(Monitor *monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(Filter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(Sort sort READ sort WRITE setSort NOTIFY sortChanged)
    Q_PROPERTY(QString tag READ tag WRITE setTag NOTIFY tagChanged)
    Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)
    Q_PROPERTY(QStringList sortLabels READ sortLabels CONSTANT)
    // The filter menu's rows: filters, tags, sorts and "Reset".
    Q_PROPERTY(FilterMenuModel *filterMenu READ filterMenu CONSTANT)
    Q_PROPERTY(QStringList allTags READ allTags NOTIFY figuresChanged)
    // Filter, sort or tag differ from "All", "Renewal Date" and no tag: the menu offers "Reset".
    Q_PROPERTY(bool filtersActive READ filtersActive NOTIFY filtersActiveChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY figuresChanged)
    Q_PROPERTY(int renewingCount READ renewingCount NOTIFY figuresChanged)
    Q_PROPERTY(double annualCost READ annualCost NOTIFY figuresChanged)
    Q_PROPERTY(QString annualCostText READ annualCostText NOTIFY figuresChanged)
    Q_PROPERTY(int attentionCount READ attentionCount NOTIFY figuresChanged)
    Q_PROPERTY(int healthIssueCount READ healthIssueCount NOTIFY figuresChanged)
    // Owned domains with a health check that could not be made (no answer, no network).
    Q_PROPERTY(int uncheckedCount READ uncheckedCount NOTIFY figuresChanged)
    // The last read of the store failed: the figures are not known.
    Q_PROPERTY(bool unreadable READ unreadable NOTIFY figuresChanged)
    Q_PROPERTY(int renewalWindow READ renewalWindow NOTIFY figuresChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY figuresChanged)
    Q_PROPERTY(QString renewalsCaption READ renewalsCaption NOTIFY figuresChanged)
    Q_PROPERTY(QString attentionCaption READ attentionCaption NOTIFY figuresChanged)
    // notEmpty while some card shows, unreadable when the store could not be read (and nothing
    // was read before), nothingYet with no owned domain at all, noMatch otherwise.
    Q_PROPERTY(EmptyKind emptyKind READ emptyKind NOTIFY figuresChanged)

public:
    enum class Filter { all, attention, renewing, issues };
    Q_ENUM(Filter)
    enum class Sort { renewal, health, name, added };
    Q_ENUM(Sort)

    enum Roles {
        ItemRole = Qt::UserRole + 1,
        DomainRole,
        RegistrarRole,
        RenewalTextRole,
        RenewalFractionRole,
        RenewalUrgentRole,
        CostTextRole,
        RingGoodRole,
        RingTotalRole,
        RingLabelRole,
        RingHelpRole,
        HealthToneRole,
        TileColorIndexRole,
        PillTextRole,
        PillToneRole,
        PillTruncatesRole,
        ShownTagsRole,
        CheckingRole, // the monitor is checking the domain
    };
    Q_ENUM(Roles)

    // For QML: empty until its creator sets the store.
    explicit PortfolioModel(QObject *parent = nullptr);
    explicit PortfolioModel(ModelContext *context, QObject *parent = nullptr);
    PortfolioModel(ModelContext *context, Monitor *monitor, QObject *parent = nullptr);
    ~PortfolioModel() override;

    // Reads the owned domains and works out what the cards show, and leaves it on the store for
    // the first list made after it (see keepDerived).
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
    QString tag() const { return m_tag; }
    // The empty text is no tag.
    void setTag(const QString &tag);
    static QString filterLabel(Filter filter);
    static QString sortLabel(Sort sort);
    static QStringList filterLabels();
    static QStringList sortLabels();
    FilterMenuModel *filterMenu() const { return m_filterMenu; }

    QStringList allTags() const { return m_allTags; }
    bool filtersActive() const;
    int totalCount() const { return m_totalCount; }
    int renewingCount() const { return m_renewingCount; }
    double annualCost() const { return m_annualCost; }
    QString annualCostText() const;
    int attentionCount() const { return m_attentionCount; }
    int healthIssueCount() const { return m_healthIssueCount; }
    int uncheckedCount() const { return m_uncheckedCount; }
    bool unreadable() const { return m_unreadable; }
    int renewalWindow() const { return m_window; }
    QString subtitle() const
    {
        return m_unreadable ? QStringLiteral("Couldn't read the portfolio") : PortfolioPresentation::subtitle(m_totalCount);
    }
    QString renewalsCaption() const { return PortfolioPresentation::renewalsCaption(m_window); }
    QString attentionCaption() const
    {
        if (m_unreadable)
            return QStringLiteral("couldn't be read");
        return PortfolioPresentation::attentionCaption(m_healthIssueCount, m_attentionCount, m_uncheckedCount);
    }
    EmptyKind emptyKind() const;

    // Filter, sort and tag back to their first values; the search stays.
    Q_INVOKABLE void resetFilters();
    // The domains shown, in order (for tests and keyboard walks).
    Q_INVOKABLE QStringList visibleDomains() const;
    Q_INVOKABLE OwnedDomain *itemAt(int row) const;
    // The full domain typed text names ("https://www.Shop.co.uk/x" is shop.co.uk), or "" when
    // it names none: a name without an extension is not one.
    Q_INVOKABLE QString ownableDomain(const QString &text) const;
    // The day counts ("Renews in 3 days", the bar, "Renewals") are taken on the day of the
    // last fetch; once the clock has moved into another day this fetches again. The screen
    // calls it on the application's clock tick.
    Q_INVOKABLE void followClock();

signals:
    void queryChanged();
    void monitorChanged();
    void filterChanged();
    void sortChanged();
    void tagChanged();
    void filtersActiveChanged();
    void figuresChanged();

protected:
    void reload() override;
    void forgetStore() override;
    void contextChanged(ModelEntities) override { m_stale = true; }

private:
    struct Row
    {
        qint64 id = 0;
        QPointer<OwnedDomain> item;
        QString domain;
        QString registrar;
        QString renewalText;
        double renewalFraction = 0;
        bool renewalUrgent = false;
        QString costText;
        int ringGood = 0;
        int ringTotal = 0; // the checks that could be made
        int ringUnchecked = 0;
        QString healthTone;
        int tileColorIndex = 0;
        std::optional<PortfolioPresentation::HealthPill> pill;
        QStringList shownTags;

        bool operator==(const Row &other) const;
    };

    // One owned domain as the last store change left it: its card and what the search, the
    // filter and the sorts read. A choice of filter, sort, tag or search runs over these alone.
    struct Entry
    {
        Row row;
        QStringList tags;
        std::optional<int> days;
        bool hasIssues = false;
        bool dnsOrSslProblem = false;
        double score = 2.0;
        QDateTime renewal;
        QDateTime added;
    };
    // What is derived from an item's renewal date, statuses, snapshot and cost (the day counts,
    // the issues, the health) with the inputs it was derived from. Deriving reads the clock in
    // the user's zone, the settings and the stored snapshot, which over thousands of items is
    // most of a store change's cost; an item whose inputs are unchanged keeps what it had.
    struct Derived
    {
        QDateTime renewalDate;
        QStringList statuses;
        std::optional<QByteArray> snapshotData;
        double cost = 0;
        int window = 0;
        QDate today;

        std::optional<int> days;
        QStringList issues;
        bool healthProblem = false;
        bool dnsOrSslProblem = false;
        bool hasSnapshot = false;
        double score = 2.0;
        PortfolioPresentation::HealthCount count;
        QString healthTone;
        std::optional<PortfolioPresentation::HealthPill> pill;
        QString renewalText;
        double renewalFraction = 0;
        bool renewalUrgent = false;
        QString costText;
    };

    void filtersChanged();
    // Every card's running check, shown again.
    void inFlightMoved();
    // Reads every owned domain again (after a store change, a change of the renewal window or
    // of the day) into the entries and the figures.
    void readEntries();
    const Derived &derived(OwnedDomain *item);
    // The derived values wait on the store for the next list (the screen makes a new one each
    // time its section opens); each is checked against its inputs before it is used again.
    class DerivedCache;
    void keepDerived();

    QPointer<Monitor> m_monitor;
    FilterMenuModel *m_filterMenu = nullptr;
    QList<Row> m_rows;
    QList<Entry> m_entries;
    QHash<qint64, Derived> m_derived;
    bool m_stale = true;
    bool m_unreadable = false; // the last read failed
    QString m_query;
    Filter m_filter = Filter::all;
    Sort m_sort = Sort::renewal;
    QString m_tag;
    QStringList m_allTags;
    int m_totalCount = 0;
    int m_renewingCount = 0;
    double m_annualCost = 0;
    int m_attentionCount = 0;
    int m_healthIssueCount = 0;
    int m_uncheckedCount = 0;
    int m_window = 30;
    QDate m_today; // the user's day the rows were taken on
};
