/*
 * Keeps the watchlist as cards that can be searched, filtered and sorted. Data flows in two steps:
 * fetchEntries() copies the stored items into m_entries and counts them, then reload() picks and
 * orders the entries for m_rows, from which data() makes each card's texts at the time of reading.
 * m_stale decides whether the first step runs, so reload() can work on the entries already read
 * when only the query, filter or sort differs. A timer ages the relative times and rereads on a
 * new day, while the monitor's signal touches only the in-flight role.
 */
#include "watchlist/WatchlistModel.h"

#include "Clock.h"
#include "common/FollowedSource.h"
#include "DomainLookupService.h"
#include "DomainName.h"
#include "FetchDescriptor.h"
#include "Monitor.h"
#include "common/TimeText.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>

namespace {
const QString separator = QStringLiteral(" \u00B7 ");
} // namespace

// A snapshot, so that sorting and filtering don't go back to the store's item for each value. It
// keeps the day count as it was at the time of the copy, which is why the entries have to be made
// anew when the day changes.
WatchEntry WatchEntry::of(const WatchedDomain &item)
{
    WatchEntry entry;
    entry.item = const_cast<WatchedDomain *>(&item);
    entry.id = item.id();
    entry.domain = item.domain();
    entry.stage = lifecycleStageFromText(item.stageRaw());
    entry.estimatedAvailableAt = item.estimatedAvailableAt();
    entry.daysUntilAvailable = item.daysUntilAvailable();
    if (const std::optional<DomainLookup> lookup = item.lookup()) {
        entry.expiresAt = lookup->expiresAt.value_or(QDateTime());
        entry.registrar = lookup->registrar;
    }
    entry.lastCheckedAt = item.lastCheckedAt();
    entry.lastError = item.lastError();
    entry.addedAt = item.addedAt();
    return entry;
}

// An error replaces the whole line. Otherwise the known parts are joined: expiry, registrar and
// check time give "Expires … · registrar · Checked …", and an item never checked and without a
// lookup gives just "Checking…".
QString WatchCard::statusText(const WatchEntry &entry, const QDateTime &now)
{
    if (entry.lastError) {
        // No network is said once above the cards; the technical reason is in the domain's
        // check history.
        if (LookupText::offlineReason(*entry.lastError))
            return QStringLiteral("Couldn't check");
        return *entry.lastError;
    }
    QStringList parts;
    if (entry.expiresAt.isValid())
        parts.append(QStringLiteral("Expires ") + TimeText::day(entry.expiresAt));
    if (entry.registrar)
        parts.append(*entry.registrar);
    if (entry.lastCheckedAt.isValid())
        parts.append(QStringLiteral("Checked ") + TimeText::relativeAbbreviated(entry.lastCheckedAt, now));
    else
        parts.append(QStringLiteral("Checking\u2026"));
    return parts.join(separator);
}

// Uses the day count of the snapshot, not the clock. Released wins over any count; a missing count
// gives a dash in the weak style.
WatchCard::Countdown WatchCard::countdown(const WatchEntry &entry)
{
    if (entry.stage == LifecycleStage::released)
        return {QStringLiteral("Available"), QStringLiteral("register now"), QStringLiteral("green"), true};
    if (!entry.daysUntilAvailable)
        return {QStringLiteral("\u2014"), QString(), QStringLiteral("tertiary"), false};
    const int days = *entry.daysUntilAvailable;
    const QString text = days < 1 ? QStringLiteral("Any day")
        : days == 1               ? QStringLiteral("~1 day")
                                  : QStringLiteral("~%1 days").arg(QLocale().toString(days));
    // The accent marks the last two weeks: 14 days or fewer, overdue ones included, take it, 15
    // take the primary colour.
    return {text, QStringLiteral("until possible drop"),
            days > 14 ? QStringLiteral("primary") : QStringLiteral("accent"), true};
}

// One segment for each step of the lifecycle up to the given stage, so pendingDelete fills 4 and
// released 5.
int WatchCard::filledSegments(LifecycleStage stage)
{
    switch (stage) {
    case LifecycleStage::active: return 1;
    case LifecycleStage::expired: return 2;
    case LifecycleStage::redemption: return 3;
    case LifecycleStage::pendingDelete: return 4;
    case LifecycleStage::released: return 5;
    case LifecycleStage::unknown: return 0;
    }
    return 0;
}

WatchlistModel::WatchlistModel(QObject *parent)
    : WatchlistModel(nullptr, nullptr, parent)
{
}

WatchlistModel::WatchlistModel(ModelContext *context, Monitor *monitor, QObject *parent)
    : LiveListModel(context, ModelEntity::WatchedDomain, parent)
{
    // The menu gets its choices from this function, so they are read from the model at each call
    // and not stored twice. What is picked goes through setFilter() and setSort(), which send the
    // signals and start the new selection.
    m_filterMenu = new FilterMenuModel([this] {
        FilterMenuModel::Choices choices;
        choices.filterLabels = filterLabels();
        choices.filter = int(m_filter);
        choices.setFilter = [this](int filter) { setFilter(Filter(filter)); };
        choices.sortLabels = sortLabels();
        choices.sort = int(m_sort);
        choices.setSort = [this](int sort) { setSort(Sort(sort)); };
        choices.filtersActive = filtersActive();
        choices.resetFilters = [this] { resetFilters(); };
        return choices;
    }, this);
    // "Checked 5 min. ago" moves on while the list is open, and the countdowns with the day.
    auto *clock = new QTimer(this);
    clock->setInterval(std::chrono::seconds(30));
    connect(clock, &QTimer::timeout, this, [this] {
        // m_today is the day of the last fetch. On another day the copied day counts are out of
        // date, so the entries are marked stale before refresh(); without the mark reload() would
        // reuse them.
        const QDate today = Clock::now().toTimeZone(Clock::timeZone()).date();
        if (today != m_today) {
            m_stale = true;
            refresh();
        } else if (!m_rows.isEmpty()) {
            // On the same day only the relative check time has moved. The list must not be empty
            // here, as the last index would be row -1.
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {StatusTextRole});
        }
    });
    clock->start();
    setMonitor(monitor);
    refresh();
}

// fetchEntries() keeps the old entries when a read fails, so they are cleared here; otherwise the
// former store's domains would stay on show under the new one.
void WatchlistModel::forgetStore()
{
    // Not even after a failed read of the next store.
    m_entries.clear();
    m_stale = true;
}

Monitor *WatchlistModel::monitor() const
{
    return m_monitor.data();
}

void WatchlistModel::setMonitor(Monitor *monitor)
{
    if (!followSource(m_monitor, monitor, this,
                      [this](Monitor *next) { connect(next, &Monitor::inFlightChanged, this, &WatchlistModel::inFlightMoved); }))
        return;
    emit monitorChanged();
    inFlightMoved();
}

void WatchlistModel::inFlightMoved()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {InFlightRole});
}

int WatchlistModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant WatchlistModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WatchEntry &entry = m_rows.at(index.row());
    switch (role) {
    case ItemRole:
        return QVariant::fromValue(entry.item.data());
    case Qt::DisplayRole:
    case DomainRole:
        return entry.domain;
    case StageRole:
        return toText(entry.shownStage());
    case StatusTextRole:
        // The text is made with the time of the reading, so the timer has only to announce the
        // role for "Checked …" to move on.
        return WatchCard::statusText(entry, Clock::now());
    case HasErrorRole:
        // A check that could not run for lack of a network is not the domain's fault: grey.
        return entry.lastError.has_value() && !LookupText::offlineReason(*entry.lastError);
    case CountdownTextRole:
        return WatchCard::countdown(entry).text;
    case CountdownCaptionRole:
        return WatchCard::countdown(entry).caption;
    case CountdownColorRole:
        return WatchCard::countdown(entry).colorName;
    case CountdownStrongRole:
        return WatchCard::countdown(entry).strong;
    case FilledSegmentsRole:
        return WatchCard::filledSegments(entry.shownStage());
    case InFlightRole:
        return m_monitor && m_monitor->inFlight().contains(entry.domain);
    default:
        return {};
    }
}

QHash<int, QByteArray> WatchlistModel::roleNames() const
{
    return {
        {ItemRole, "item"},
        {DomainRole, "domain"},
        {StageRole, "stage"},
        {StatusTextRole, "statusText"},
        {HasErrorRole, "hasError"},
        {CountdownTextRole, "countdownText"},
        {CountdownCaptionRole, "countdownCaption"},
        {CountdownColorRole, "countdownColor"},
        {CountdownStrongRole, "countdownStrong"},
        {FilledSegmentsRole, "filledSegments"},
        {InFlightRole, "inFlight"},
    };
}

void WatchlistModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    parametersChanged();
}

void WatchlistModel::setFilter(Filter filter)
{
    if (filter == m_filter)
        return;
    const bool wasActive = filtersActive();
    m_filter = filter;
    emit filterChanged();
    if (wasActive != filtersActive())
        emit filtersActiveChanged();
    parametersChanged();
}

void WatchlistModel::setSort(Sort sort)
{
    if (sort == m_sort)
        return;
    const bool wasActive = filtersActive();
    m_sort = sort;
    emit sortChanged();
    if (wasActive != filtersActive())
        emit filtersActiveChanged();
    parametersChanged();
}

// Each setter returns early when its value is already the default, so a reset of an untouched list
// sends nothing.
void WatchlistModel::resetFilters()
{
    setFilter(All);
    setSort(Drop);
}

QString WatchlistModel::subtitle() const
{
    if (m_unreadable)
        return QStringLiteral("Couldn't read the watchlist");
    // 12 entries of which 2 are released give "12 watching · 2 available now"; with none released
    // the second part is left out. Search and filter don't alter the numbers.
    QString text = QLocale().toString(m_total) + QStringLiteral(" watching");
    if (m_availableNow >= 1)
        text += separator + QLocale().toString(m_availableNow) + QStringLiteral(" available now");
    return text;
}

EmptyKind WatchlistModel::emptyKind() const
{
    if (!m_rows.isEmpty())
        return EmptyKind::notEmpty;
    // Entries kept from an earlier read count as a readable list: if the filter hides them all,
    // the answer is noMatch although the last read failed.
    if (m_unreadable && m_entries.isEmpty())
        return EmptyKind::unreadable;
    return m_entries.isEmpty() ? EmptyKind::nothingYet : EmptyKind::noMatch;
}

QString WatchlistModel::filterLabel(Filter filter)
{
    switch (filter) {
    case All: return QStringLiteral("All");
    case Available: return QStringLiteral("Available");
    case Soon: return QStringLiteral("Within 30 Days");
    case Dropping: return QStringLiteral("Dropping");
    }
    return {};
}

QString WatchlistModel::sortLabel(Sort sort)
{
    switch (sort) {
    case Drop: return QStringLiteral("Possible Drop");
    case Expiry: return QStringLiteral("Expiry Date");
    case Name: return QStringLiteral("Name");
    case Added: return QStringLiteral("Recently Added");
    }
    return {};
}

QStringList WatchlistModel::filterLabels() const
{
    return {filterLabel(All), filterLabel(Available), filterLabel(Soon), filterLabel(Dropping)};
}

QStringList WatchlistModel::sortLabels() const
{
    return {sortLabel(Drop), sortLabel(Expiry), sortLabel(Name), sortLabel(Added)};
}

WatchedDomain *WatchlistModel::itemAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).item.data() : nullptr;
}

QString WatchlistModel::watchableDomain(const QString &text)
{
    return DomainName::fullDomain(text).value_or(QString());
}

// A count of 30 passes and 31 doesn't; -3 passes as well. A missing count fails.
bool WatchlistModel::isWithinThirtyDays(const WatchEntry &entry)
{
    // Past estimates count: a domain overdue to drop is the most imminent of all.
    return entry.stage != LifecycleStage::released && entry.daysUntilAvailable && *entry.daysUntilAvailable < 31;
}

bool WatchlistModel::isDropping(const WatchEntry &entry)
{
    return entry.stage == LifecycleStage::expired || entry.stage == LifecycleStage::redemption
        || entry.stage == LifecycleStage::pendingDelete;
}

// The filters overlap: a domain in pendingDelete with 3 days left passes both Soon and Dropping,
// and fetchEntries() counts it in both.
bool WatchlistModel::passes(Filter filter, const WatchEntry &entry)
{
    switch (filter) {
    case All: return true;
    case Available: return entry.stage == LifecycleStage::released;
    case Soon: return isWithinThirtyDays(entry);
    case Dropping: return isDropping(entry);
    }
    return true;
}

namespace {
// Missing dates are the distant future: they go last and tie with one another.
bool earlier(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid())
        return false;
    if (!b.isValid())
        return true;
    return a < b;
}
} // namespace

bool WatchlistModel::inIncreasingOrder(Sort sort, const WatchEntry &a, const WatchEntry &b)
{
    switch (sort) {
    case Drop: {
        const bool aReleased = a.stage == LifecycleStage::released;
        const bool bReleased = b.stage == LifecycleStage::released;
        // Released domains lead whatever their estimate; the dates decide only between two of the
        // same group.
        if (aReleased != bReleased)
            return aReleased;
        return earlier(a.estimatedAvailableAt, b.estimatedAvailableAt);
    }
    case Expiry:
        return earlier(a.expiresAt, b.expiresAt);
    case Name:
        return a.domain < b.domain;
    case Added:
        return earlier(b.addedAt, a.addedAt) && a.addedAt.isValid();
    }
    return false;
}

// Trims spaces and tabs, no other blanks, and lowers the case, as shownMatches() compares
// case-sensitively. "\t Foo " has size 6: start stops at 2, end at 5, and mid(2, 3) gives "foo"
// once lowered. Blanks alone give an empty text, which reload() takes as no search.
QString WatchlistModel::searchText(const QString &query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(query.at(start)))
        ++start;
    while (end > start && blank(query.at(end - 1)))
        --end;
    return query.mid(start, end - start).toLower();
}

// The list lives for this one statement: its constructor runs refresh() on the store and the model
// is thrown away. What stays is whatever the store keeps of the read.
void WatchlistModel::readAhead(ModelContext *store)
{
    if (store)
        WatchlistModel list(store, nullptr);
}

void WatchlistModel::fetchEntries()
{
    // Each card shows its domain's last lookup: read and decoded for all of them in one go, not
    // one query each, and without the check histories the cards don't show (16 KB a domain).
    FetchDescriptor descriptor;
    descriptor.prefetchEncoded = true;
    // A failed read keeps what was last read and says so: an empty list would claim there is
    // nothing watched.
    const std::optional<QList<WatchedDomain *>> items =
        context() ? context()->tryFetch<WatchedDomain>(descriptor) : std::optional<QList<WatchedDomain *>>(QList<WatchedDomain *>());
    // No store gives an empty list, not a missing one, so it counts as read with nothing watched
    // and not as unreadable.
    const bool unreadable = !items;
    const bool unreadableChanged = unreadable != m_unreadable;
    m_unreadable = unreadable;
    if (items) {
        QList<WatchEntry> entries;
        entries.reserve(items->size());
        for (WatchedDomain *item : *items)
            entries.append(WatchEntry::of(*item));
        m_entries = std::move(entries);
    }
    m_today = Clock::now().toTimeZone(Clock::timeZone()).date();
    // After the fetch: the save a fetch makes first reports a change that this fetch has seen.
    // A failed read is tried again at the next refresh.
    m_stale = unreadable;

    // Counted over all entries, before search and filter. After a failed read these are the kept
    // entries, so the counters stay in step with them. A single entry with an offline error sets
    // offline for the whole list.
    int available = 0;
    int soon = 0;
    int dropping = 0;
    bool offline = false;
    for (const WatchEntry &entry : std::as_const(m_entries)) {
        offline = offline || (entry.lastError && LookupText::offlineReason(*entry.lastError));
        available += entry.stage == LifecycleStage::released ? 1 : 0;
        soon += isWithinThirtyDays(entry) ? 1 : 0;
        dropping += isDropping(entry) ? 1 : 0;
    }
    const int total = int(m_entries.size());
    // unreadableChanged belongs here because subtitle() depends on it too. The members are set
    // before the one signal, so its handlers read the new values.
    if (unreadableChanged || total != m_total || available != m_availableNow || soon != m_withinThirtyDays
        || dropping != m_dropping || offline != m_offline) {
        m_offline = offline;
        m_total = total;
        m_availableNow = available;
        m_withinThirtyDays = soon;
        m_dropping = dropping;
        emit countersChanged();
    }
}

namespace {
// A search finds a domain by the A-label it is stored as and by the name it is shown as.
bool shownMatches(const QString &domain, const QString &search)
{
    // The stored form is tried first, and only names with an "xn--" label are converted for the
    // second try: "büch" isn't in "xn--bcher-kva.example" but is in "bücher.example".
    return domain.contains(search)
        || (domain.contains(QLatin1String("xn--")) && DomainName::displayText(domain).contains(search));
}
} // namespace

QString WatchlistModel::offlineNotice() const
{
    return m_offline ? LookupText::offline : QString();
}

void WatchlistModel::reload()
{
    // Taken before the fetch, which may alter both m_entries and m_unreadable; the comparison at
    // the end would otherwise miss the change.
    const EmptyKind emptyBefore = emptyKind();
    if (m_stale)
        fetchEntries();

    const QString search = searchText(m_query);
    QList<WatchEntry> next;
    for (const WatchEntry &entry : std::as_const(m_entries)) {
        if (passes(m_filter, entry) && (search.isEmpty() || shownMatches(entry.domain, search)))
            next.append(entry);
    }
    const Sort sort = m_sort;
    // Stable, so entries that tie, such as those without an expiry date, keep the order of the
    // fetch instead of swapping places at a reload.
    std::stable_sort(next.begin(), next.end(),
                     [sort](const WatchEntry &a, const WatchEntry &b) { return inIncreasingOrder(sort, a, b); });
    applyRows(m_rows, next, [](const WatchEntry &a, const WatchEntry &b) { return a.id == b.id; });

    if (emptyKind() != emptyBefore)
        emit emptyKindChanged();
}
