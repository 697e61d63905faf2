/*
 * Builds the searchable, filtered and sorted rows of the owned domains, together with their
 * totals. The work has three layers: derived() computes the costly values of one item and keeps
 * them until an input changes, readEntries() turns the store into entries and totals, and reload()
 * filters and sorts those entries into rows. A new query, filter, tag or sort needs only the last
 * layer; m_stale makes reload() read the store first. When a model ends or leaves its store, its
 * derived values stay behind with that store for the next model to take over.
 */
#include "portfolio/PortfolioModel.h"

#include "Clock.h"
#include "common/FollowedSource.h"
#include "DayHelpers.h"
#include "DomainName.h"
#include "FetchDescriptor.h"
#include "Monitor.h"
#include "OwnedDomain.h"
#include "Settings.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <tuple>

using namespace PortfolioPresentation;

namespace {

// Tabs and the Unicode space separators; line ends stay.
bool isSearchSpace(QChar ch)
{
    return ch == QLatin1Char('\t') || ch.category() == QChar::Separator_Space;
}

// Trims by hand because QString::trimmed() would also remove line ends. Spaces inside stay: "  Foo
// Bar " becomes "foo bar". A query of spaces alone gives an empty term, which reload() treats as
// no search.
QString searchTerm(const QString &query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    while (begin < end && isSearchSpace(query.at(begin)))
        ++begin;
    while (end > begin && isSearchSpace(query.at(end - 1)))
        --end;
    return query.mid(begin, end - begin).toLower();
}

} // namespace

// Compares each value a row stores. A field added to Row has to be added here too, or two rows
// that differ only in it count as equal.
bool PortfolioModel::Row::operator==(const Row &other) const
{
    return id == other.id && item == other.item && domain == other.domain && registrar == other.registrar
        && renewalText == other.renewalText && renewalFraction == other.renewalFraction
        && renewalUrgent == other.renewalUrgent && costText == other.costText && ringGood == other.ringGood
        && ringTotal == other.ringTotal && ringUnchecked == other.ringUnchecked && healthTone == other.healthTone && tileColorIndex == other.tileColorIndex
        && pill == other.pill && shownTags == other.shownTags;
}

PortfolioModel::PortfolioModel(QObject *parent)
    : PortfolioModel(nullptr, nullptr, parent)
{
}

PortfolioModel::PortfolioModel(ModelContext *context, QObject *parent)
    : PortfolioModel(context, nullptr, parent)
{
}

PortfolioModel::PortfolioModel(ModelContext *context, Monitor *monitor, QObject *parent)
    : LiveListModel(context, ModelEntity::OwnedDomain, parent)
{
    // The menu gets a function instead of values, so each call describes the state of that moment.
    // An empty m_tag stands for no tag here, while the menu uses an empty optional; the two are
    // converted in both directions.
    m_filterMenu = new FilterMenuModel([this] {
        FilterMenuModel::Choices choices;
        choices.filterLabels = filterLabels();
        choices.filter = int(m_filter);
        choices.setFilter = [this](int filter) { setFilter(Filter(filter)); };
        choices.tags = m_allTags;
        if (!m_tag.isEmpty())
            choices.tag = m_tag;
        choices.setTag = [this](const std::optional<QString> &tag) { setTag(tag.value_or(QString())); };
        choices.sortLabels = sortLabels();
        choices.sort = int(m_sort);
        choices.setSort = [this](int sort) { setSort(Sort(sort)); };
        choices.filtersActive = filtersActive();
        choices.resetFilters = [this] { resetFilters(); };
        return choices;
    }, this);
    // Comes before the first refresh(), while m_rows is still empty, so inFlightMoved() has no
    // rows to announce yet.
    setMonitor(monitor);
    connect(Settings::instance(), &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKey::renewalWarningDays) {
            // The warning window is an input of the derived values and of the renewing count, so
            // filtering the existing entries again would not be enough.
            m_stale = true;
            refresh();
        }
    });
    refresh();
}

PortfolioModel::~PortfolioModel()
{
    keepDerived();
}

void PortfolioModel::readAhead(ModelContext *store)
{
    // The temporary model does the work by living: its constructor reads the store, and its
    // destructor leaves the derived values there for the next model. The cast selects the
    // constructor with a monitor; a bare nullptr would fit the one with a parent as well.
    if (store)
        PortfolioModel list(store, static_cast<Monitor *>(nullptr));
}

// Carries derived values from one model to the next. As a child of the store it is destroyed with
// it, so values never outlast the items they describe. It is found by object name and then cast
// without a type check, so no other direct child of the store may use that name.
class PortfolioModel::DerivedCache : public QObject
{
public:
    explicit DerivedCache(ModelContext *store)
        : QObject(store)
    {
        setObjectName(name());
    }
    static QString name() { return QStringLiteral("quillomere-portfolio-derived"); }
    static DerivedCache *of(ModelContext *store)
    {
        return store ? static_cast<DerivedCache *>(store->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly))
                     : nullptr;
    }

    QHash<qint64, Derived> values;
};

void PortfolioModel::keepDerived()
{
    ModelContext *store = context();
    // A model that derived nothing leaves the cache as it is instead of overwriting it with an
    // empty hash.
    if (!store || m_derived.isEmpty())
        return;
    DerivedCache *cache = DerivedCache::of(store);
    if (!cache)
        cache = new DerivedCache(store);
    // Replaces what the cache held, without merging: the last model to hand over its values wins.
    cache->values = std::move(m_derived);
    m_derived.clear();
}

void PortfolioModel::forgetStore()
{
    // Has to come first, while context() still gives the store being left and m_derived still
    // holds its values. They are keyed by item id, which says nothing about the items of another
    // store.
    keepDerived();
    // Not even after a failed read of the next store.
    m_entries.clear();
    m_derived.clear();
    m_stale = true;
}

Monitor *PortfolioModel::monitor() const
{
    return m_monitor.data();
}

void PortfolioModel::setMonitor(Monitor *monitor)
{
    if (!followSource(m_monitor, monitor, this,
                      [this](Monitor *next) { connect(next, &Monitor::inFlightChanged, this, &PortfolioModel::inFlightMoved); }))
        return;
    emit monitorChanged();
    inFlightMoved();
}

void PortfolioModel::inFlightMoved()
{
    // The in-flight set is not kept in the rows; data() looks it up on each read. Announcing one
    // role for the whole range is therefore enough, with no rebuild. An empty list has no valid
    // range to announce.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {CheckingRole});
}

int PortfolioModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PortfolioModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case ItemRole:
        // The row holds a guarded pointer, so this is null once the item has been destroyed, even
        // if the row is still listed.
        return QVariant::fromValue(row.item.data());
    case Qt::DisplayRole:
    case DomainRole:
        return row.domain;
    case RegistrarRole:
        return row.registrar;
    case RenewalTextRole:
        return row.renewalText;
    case RenewalFractionRole:
        return row.renewalFraction;
    case RenewalUrgentRole:
        return row.renewalUrgent;
    case CostTextRole:
        return row.costText;
    case RingGoodRole:
        return row.ringGood;
    case RingTotalRole:
        return row.ringTotal;
    case RingLabelRole:
        return ringLabel(row.ringGood, row.ringTotal);
    case RingHelpRole:
        return ringHelp(row.ringGood, row.ringTotal, row.ringUnchecked);
    case HealthToneRole:
        return row.healthTone;
    case TileColorIndexRole:
        return row.tileColorIndex;
    case PillTextRole:
        return row.pill ? row.pill->text : QString();
    case PillToneRole:
        return row.pill ? row.pill->tone : QString();
    case PillTruncatesRole:
        return row.pill && row.pill->truncates;
    case ShownTagsRole:
        return row.shownTags;
    case CheckingRole:
        return m_monitor && m_monitor->inFlight().contains(row.domain);
    default:
        return {};
    }
}

QHash<int, QByteArray> PortfolioModel::roleNames() const
{
    return {
        {ItemRole, "item"},
        {DomainRole, "domain"},
        {RegistrarRole, "registrar"},
        {RenewalTextRole, "renewalText"},
        {RenewalFractionRole, "renewalFraction"},
        {RenewalUrgentRole, "renewalUrgent"},
        {CostTextRole, "costText"},
        {RingGoodRole, "ringGood"},
        {RingTotalRole, "ringTotal"},
        {RingLabelRole, "ringLabel"},
        {RingHelpRole, "ringHelp"},
        {HealthToneRole, "healthTone"},
        {TileColorIndexRole, "tileColorIndex"},
        {PillTextRole, "pillText"},
        {PillToneRole, "pillTone"},
        {PillTruncatesRole, "pillTruncates"},
        {ShownTagsRole, "shownTags"},
        {CheckingRole, "checking"},
    };
}

void PortfolioModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    // The query is not part of filtersActive(), so unlike the filter, tag and sort setters this
    // one goes past filtersChanged().
    parametersChanged();
}

void PortfolioModel::setFilter(Filter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit filterChanged();
    filtersChanged();
}

void PortfolioModel::setSort(Sort sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    emit sortChanged();
    filtersChanged();
}

QString PortfolioModel::filterLabel(Filter filter)
{
    switch (filter) {
    case Filter::all: return QStringLiteral("All");
    case Filter::attention: return QStringLiteral("Needs Attention");
    case Filter::renewing: return QStringLiteral("Renewing Soon");
    case Filter::issues: return QStringLiteral("DNS / SSL Issues");
    }
    // Reached by a value without a case above, which a Filter cast from an int can hold.
    return {};
}

QString PortfolioModel::sortLabel(Sort sort)
{
    switch (sort) {
    case Sort::renewal: return QStringLiteral("Renewal Date");
    case Sort::health: return QStringLiteral("Health");
    case Sort::name: return QStringLiteral("Name");
    case Sort::added: return QStringLiteral("Recently Added");
    }
    return {};
}

QStringList PortfolioModel::filterLabels()
{
    // The menu receives these labels beside int(m_filter), so their order has to go with the
    // values of Filter.
    return {filterLabel(Filter::all), filterLabel(Filter::attention), filterLabel(Filter::renewing),
            filterLabel(Filter::issues)};
}

QStringList PortfolioModel::sortLabels()
{
    return {sortLabel(Sort::renewal), sortLabel(Sort::health), sortLabel(Sort::name), sortLabel(Sort::added)};
}

void PortfolioModel::setTag(const QString &tag)
{
    if (tag == m_tag)
        return;
    m_tag = tag;
    emit tagChanged();
    filtersChanged();
}

void PortfolioModel::filtersChanged()
{
    emit filtersActiveChanged();
    parametersChanged();
}

bool PortfolioModel::filtersActive() const
{
    // A sort other than by renewal date counts as active too, which is why setSort() goes through
    // filtersChanged().
    return m_filter != Filter::all || m_sort != Sort::renewal || !m_tag.isEmpty();
}

QString PortfolioModel::annualCostText() const { return costText(m_annualCost); }

EmptyKind PortfolioModel::emptyKind() const
{
    if (!m_rows.isEmpty())
        return EmptyKind::notEmpty;
    // Unreadable is reported only when no earlier entries were kept. If a read fails with 5
    // entries kept and the filter matches none of them, m_totalCount is still 5 and the answer is
    // noMatch.
    if (m_unreadable && m_entries.isEmpty())
        return EmptyKind::unreadable;
    return m_totalCount == 0 ? EmptyKind::nothingYet : EmptyKind::noMatch;
}

void PortfolioModel::resetFilters()
{
    // Taken before the values are reset, since afterwards it would be false in every case. All
    // three are then assigned before the first signal, so no handler sees a half-reset state, and
    // filtersChanged() runs once instead of once for each setter.
    const bool changed = filtersActive();
    const Filter oldFilter = m_filter;
    const Sort oldSort = m_sort;
    const QString oldTag = m_tag;
    m_filter = Filter::all;
    m_sort = Sort::renewal;
    m_tag.clear();
    if (oldFilter != m_filter)
        emit filterChanged();
    if (oldSort != m_sort)
        emit sortChanged();
    if (oldTag != m_tag)
        emit tagChanged();
    if (changed)
        filtersChanged();
}

QStringList PortfolioModel::visibleDomains() const
{
    QStringList domains;
    for (const Row &row : m_rows)
        domains.append(row.domain);
    return domains;
}

OwnedDomain *PortfolioModel::itemAt(int row) const
{
    // A row out of range gives null, and so does a row whose item has been destroyed.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).item.data() : nullptr;
}

QString PortfolioModel::ownableDomain(const QString &text) const
{
    // Text that does not yield a full domain gives an empty string.
    return DomainName::fullDomain(text).value_or(QString());
}

namespace {
QDate userToday() { return Clock::now().toTimeZone(Clock::timeZone()).date(); }
} // namespace

void PortfolioModel::followClock()
{
    if (userToday() != m_today) {
        // Without this, refresh() would filter entries whose day counts still belong to the former
        // day.
        m_stale = true;
        refresh();
    }
}

const PortfolioModel::Derived &PortfolioModel::derived(OwnedDomain *item)
{
    // Creates an empty record for an id not seen before; its invalid day forces the computation
    // below. The returned reference points into the hash, so it is to be used only until the next
    // call, which may insert and move the records.
    Derived &d = m_derived[item->id()];
    const QDateTime renewalDate = item->renewalDate();
    const QStringList statuses = item->statuses();
    // The snapshot is compared in its stored bytes, so snapshot() is called only when an input has
    // changed.
    const std::optional<QByteArray> snapshotData = item->snapshotData();
    const double cost = item->renewalCost();
    // These are the inputs of the record. A derived value that comes to depend on another field of
    // the item needs that field here, or it stays outdated after an edit.
    if (!d.today.isValid() || d.today != m_today || d.window != m_window || d.renewalDate != renewalDate
        || d.statuses != statuses || d.snapshotData != snapshotData || d.cost != cost) {
        // Starts from an empty record because days is set only for a valid renewal date: after a
        // date is removed, the old count would otherwise remain.
        d = Derived{};
        d.renewalDate = renewalDate;
        d.statuses = statuses;
        d.snapshotData = snapshotData;
        d.cost = cost;
        d.window = m_window;
        d.today = m_today;

        const std::optional<HealthSnapshot> snapshot = item->snapshot();
        // The item's own day count, taken against the day the rows are read on: the zone
        // conversion of the clock is then made once for all items, not once for each.
        if (renewalDate.isValid())
            d.days = int(m_today.daysTo(renewalDate.toTimeZone(Clock::timeZone()).date()));
        d.issues = item->issues();
        d.healthProblem = item->hasHealthProblem();
        d.dnsOrSslProblem = hasDnsOrSslProblem(snapshot);
        d.hasSnapshot = snapshot.has_value();
        d.score = healthScore(snapshot);
        d.count = healthCount(snapshot);
        // Needs d.issues, as the pill below does, so the issues are taken before both.
        d.healthTone = healthToneName(overallHealth(snapshot, d.issues));
        d.pill = healthPill(d.issues, d.hasSnapshot, d.count);
        // Days are calendar days in the user's zone: with 1 June as today, a renewal on 10 June
        // gives 9 and one on 31 May gives -1. Without a date the optional stays empty.
        d.renewalText = renewalText(d.days);
        d.renewalFraction = renewalFraction(d.days);
        d.renewalUrgent = renewalUrgent(d.days, m_window);
        d.costText = cost > 0 ? costText(cost) : QString();
    }
    return d;
}

void PortfolioModel::readEntries()
{
    // Day and window are fixed before the loop, since derived() compares each record with them;
    // the whole pass then uses one day, even across midnight.
    m_today = userToday();
    m_window = Settings::instance()->integer(SettingsKey::renewalWarningDays);

    FetchDescriptor descriptor;
    // This order also settles ties later: the sort in reload() is stable, so entries with equal
    // keys stay ordered by domain.
    descriptor.sortBy = {SortDescriptor{"domain"}};
    descriptor.prefetchEncoded = true;
    // A failed read keeps what was last read and says so: an empty list would claim the user
    // owns nothing.
    const std::optional<QList<OwnedDomain *>> fetched =
        context() ? context()->tryFetch<OwnedDomain>(descriptor) : std::optional<QList<OwnedDomain *>>(QList<OwnedDomain *>());
    // Having no store counts as an empty result, not as a failed read. After a failure m_stale
    // stays set, which is what brings the next attempt.
    m_unreadable = !fetched;
    // A failed read is tried again at the next refresh.
    if (!fetched)
        return;
    const QList<OwnedDomain *> &items = *fetched;
    // Only a model without values of its own takes over the cached ones. The exchange empties the
    // cache, so the records are moved and not copied.
    if (m_derived.isEmpty()) {
        if (DerivedCache *cache = DerivedCache::of(context()))
            m_derived = std::exchange(cache->values, {});
    }

    QSet<QString> tagSet;
    int renewing = 0;
    int attention = 0;
    int healthIssues = 0;
    int unchecked = 0;
    double cost = 0;
    QSet<qint64> present;
    present.reserve(items.size());
    m_derived.reserve(items.size());
    // Entries and totals are collected in locals and assigned together after the loop.
    QList<Entry> entries;
    entries.reserve(items.size());
    for (OwnedDomain *item : items) {
        const Derived &d = derived(item);
        present.insert(item->id());

        Entry entry;
        entry.tags = item->tags();
        entry.days = d.days;
        entry.hasIssues = !d.issues.isEmpty();
        entry.dnsOrSslProblem = d.dnsOrSslProblem;
        entry.score = d.score;
        entry.renewal = d.renewalDate;
        entry.added = item->addedAt();

        for (const QString &tag : std::as_const(entry.tags))
            tagSet.insert(tag);
        // The counts are independent of each other: one domain can add to several of them.
        if (isRenewing(d.days, m_window))
            ++renewing;
        cost += d.cost;
        if (entry.hasIssues || d.healthProblem)
            ++attention;
        if (d.dnsOrSslProblem)
            ++healthIssues;
        // Counts the domain once, however many of its checks are open.
        if (d.count.unchecked > 0)
            ++unchecked;

        Row &row = entry.row;
        row.id = item->id();
        row.item = item;
        row.domain = item->domain();
        row.registrar = item->registrar().isEmpty() ? QStringLiteral("Registrar unknown") : item->registrar();
        row.renewalText = d.renewalText;
        row.renewalFraction = d.renewalFraction;
        row.renewalUrgent = d.renewalUrgent;
        row.costText = d.costText;
        row.ringGood = d.count.good;
        // The total is the number of checks that were made, not of all checks: 3 good among 4
        // checked with 2 unchecked gives 3 of 4, with the 2 kept apart for the help text.
        row.ringTotal = d.count.checked;
        row.ringUnchecked = d.count.unchecked;
        row.healthTone = d.healthTone;
        row.tileColorIndex = tileColorIndex(row.domain);
        row.pill = d.pill;
        // The row carries the first two tags at most; entry.tags keeps all of them for the search
        // and the tag filter.
        row.shownTags = entry.tags.mid(0, 2);
        entries.append(std::move(entry));
    }
    // Items that left the store take their derived values with them.
    for (auto it = m_derived.begin(); it != m_derived.end();) {
        // erase() returns the following position, so the iterator is advanced only for a record
        // that stays.
        if (present.contains(it.key()))
            ++it;
        else
            it = m_derived.erase(it);
    }

    QStringList allTags(tagSet.cbegin(), tagSet.cend());
    // A QSet has no defined order; sorting keeps the menu's tags in the same order from one read
    // to the next.
    std::sort(allTags.begin(), allTags.end());
    m_entries = std::move(entries);
    m_allTags = allTags;
    m_totalCount = int(items.size());
    m_renewingCount = renewing;
    m_annualCost = cost;
    m_attentionCount = attention;
    m_healthIssueCount = healthIssues;
    m_uncheckedCount = unchecked;
    m_stale = false;
}

void PortfolioModel::reload()
{
    if (m_stale)
        readEntries();

    const QString term = searchTerm(m_query);
    // Points into m_entries to avoid copying entries that are filtered out or moved by the sort.
    // The pointers hold because m_entries is not changed again in this call.
    QList<const Entry *> kept;
    kept.reserve(m_entries.size());
    for (const Entry &entry : std::as_const(m_entries)) {
        // The A-label it is stored as, or the name it is shown as ("bücher").
        if (!term.isEmpty() && !entry.row.domain.contains(term)
            && !(entry.row.domain.contains(QLatin1String("xn--"))
                 && DomainName::displayText(entry.row.domain).contains(term))
            && std::none_of(entry.tags.cbegin(), entry.tags.cend(),
                            [&term](const QString &tag) { return tag.contains(term); }))
            continue;
        // Matches a whole tag, unlike the search above: the tag "shop" keeps only items with
        // exactly that tag, while the search term "shop" also finds "shopping".
        if (!m_tag.isEmpty() && !entry.tags.contains(m_tag))
            continue;
        // Inside this switch, continue drops the entry and goes on with the next one, while break
        // accepts it.
        switch (m_filter) {
        case Filter::all:
            break;
        case Filter::attention:
            if (!entry.hasIssues)
                continue;
            break;
        case Filter::renewing:
            // The same test and window as in readEntries(), so this filter and the renewing count
            // agree.
            if (!isRenewing(entry.days, m_window))
                continue;
            break;
        case Filter::issues:
            if (!entry.dnsOrSslProblem)
                continue;
            break;
        }
        kept.append(&entry);
    }

    const auto before = [this](const Entry *a, const Entry *b) {
        switch (m_sort) {
        case Sort::renewal:
            // Entries without a date go last: undated, 10 June, 1 June becomes 1 June, 10 June,
            // undated. Two undated ones compare as equal, as the sort requires.
            if (!a->renewal.isValid())
                return false;
            return !b->renewal.isValid() || a->renewal < b->renewal;
        case Sort::health:
            // Lowest score first.
            return a->score < b->score;
        case Sort::name:
            return a->row.domain < b->row.domain;
        case Sort::added:
            // The comparison is reversed to put the newest first.
            return a->added > b->added;
        }
        return false;
    };
    std::stable_sort(kept.begin(), kept.end(), before);

    QList<Row> next;
    next.reserve(kept.size());
    // Rows are copied, not moved out: m_entries has to stay whole for the next change of query,
    // filter or sort.
    for (const Entry *entry : std::as_const(kept))
        next.append(entry->row);

    // Handed over, not shared: a shared list would be copied whole on the first row it gives.
    applyRows(m_rows, std::move(next), [](const Row &a, const Row &b) { return a.id == b.id; });
    // Sent after each reload, not only after a read of the store, because emptyKind() depends on
    // the filtered rows as well.
    emit figuresChanged();
}
