/*
 * Turns the owned domains in the store into list rows and summary figures. reload() does the work
 * in one pass: it counts each domain into the figures, drops those that fail the search, tag or
 * filter, builds rows for the rest, sorts them and hands them to applyRows(). The setters only
 * store a parameter, emit its signal and call parametersChanged(). data() and the other getters
 * read what the last reload() left, so m_rows, the counts and m_today belong to the same
 * derivation.
 */
#include "PortfolioModel.h"

#include "AppState.h"
#include "Clock.h"
#include "DayHelpers.h"
#include "DomainName.h"
#include "FetchDescriptor.h"
#include "OwnedDomain.h"
#include "Settings.h"

#include <QSet>

#include <algorithm>

using namespace PortfolioPresentation;

namespace {

// Tabs and the Unicode space separators; line ends stay.
bool isSearchSpace(QChar ch)
{
    return ch == QLatin1Char('\t') || ch.category() == QChar::Separator_Space;
}

// Trims both ends and lowers the case, keeping inner spaces: "  My Shop " becomes "my shop". A
// query of spaces alone gives an empty term, which reload() takes as no search.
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

// Covers the identity and every stored value that data() hands out. A field added to data()
// belongs here too, or two rows that differ only in it compare equal.
bool PortfolioModel::Row::operator==(const Row &other) const
{
    return id == other.id && item == other.item && domain == other.domain && registrar == other.registrar
        && renewalText == other.renewalText && renewalFraction == other.renewalFraction
        && renewalUrgent == other.renewalUrgent && costText == other.costText && ringGood == other.ringGood
        && ringTotal == other.ringTotal && healthTone == other.healthTone && tileColorIndex == other.tileColorIndex
        && pill == other.pill && shownTags == other.shownTags;
}

// Without a shared application state the context is null, and reload() then yields an empty list.
PortfolioModel::PortfolioModel(QObject *parent)
    : PortfolioModel(AppState::shared() ? AppState::shared()->context() : nullptr, parent)
{
}

PortfolioModel::PortfolioModel(ModelContext *context, QObject *parent)
    : LiveListModel(context, ModelEntity::OwnedDomain, parent)
{
    // The warning window decides the renewing count, the renewing filter and the urgent mark, yet
    // it lives in the settings, so a change to it has to ask for a new derivation itself.
    connect(Settings::instance(), &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKey::renewalWarningDays)
            refresh();
    });
    // The first fill is asked for here because a base class constructor cannot reach this class's
    // reload().
    refresh();
}

int PortfolioModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PortfolioModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case ItemRole:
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
        // The label and help are worked out from the two stored counts on each read, so they need
        // no fields of their own in Row.
        return ringLabel(row.ringGood, row.ringTotal);
    case RingHelpRole:
        return ringHelp(row.ringGood, row.ringTotal);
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
    };
}

// The text is compared and kept as typed; trimming waits until reload(). The search is no part of
// isFiltered(), so this skips filtersChanged().
void PortfolioModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    parametersChanged();
}

// An unknown label is ignored and the current filter stays, without a signal.
void PortfolioModel::setFilter(const QString &label)
{
    const std::optional<Filter> filter = filterFromLabel(label);
    if (!filter || *filter == m_filter)
        return;
    m_filter = *filter;
    emit filterChanged();
    filtersChanged();
}

void PortfolioModel::setSort(const QString &label)
{
    const std::optional<Sort> sort = sortFromLabel(label);
    if (!sort || *sort == m_sort)
        return;
    m_sort = *sort;
    emit sortChanged();
    filtersChanged();
}

// An empty tag means no tag filter. Any other text is accepted, and one that no domain carries
// leaves the list without rows.
void PortfolioModel::setTag(const QString &tag)
{
    if (tag == m_tag)
        return;
    m_tag = tag;
    emit tagChanged();
    filtersChanged();
}

// isFilteredChanged goes out even when the value stays the same, as when one filter replaces
// another.
void PortfolioModel::filtersChanged()
{
    emit isFilteredChanged();
    parametersChanged();
}

// A sort other than by renewal counts as filtered although it hides nothing, so resetFilters()
// restores it too.
bool PortfolioModel::isFiltered() const
{
    return m_filter != Filter::all || m_sort != Sort::renewal || !m_tag.isEmpty();
}

QString PortfolioModel::annualCostText() const { return costText(m_annualCost); }

// The total is taken before filtering, which tells the two empty cases apart: 12 owned domains
// with none matching give "noMatch", 0 owned give "empty".
QString PortfolioModel::emptyKind() const
{
    if (!m_rows.isEmpty())
        return QStringLiteral("none");
    return m_totalCount == 0 ? QStringLiteral("empty") : QStringLiteral("noMatch");
}

void PortfolioModel::resetFilters()
{
    // Read before the members are cleared, as isFiltered() is false afterwards. All three are
    // reset before the first signal, so a handler sees the finished state, and filtersChanged()
    // runs once rather than once for each. The search text is kept.
    const bool changed = isFiltered();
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
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).item.data() : nullptr;
}

// Empty when the text yields no full domain.
QString PortfolioModel::ownableDomain(const QString &text) const
{
    return DomainName::fullDomain(text).value_or(QString());
}

namespace {
// The time is moved to the user's zone before the date is taken: 23:30 UTC on the 4th is already
// the 5th at UTC+2.
QDate userToday() { return Clock::now().toTimeZone(Clock::timeZone()).date(); }
} // namespace

// Does nothing while the day is the one reload() last worked with. Once it has turned, the day
// counts in the rows are out of date and are derived again.
void PortfolioModel::followClock()
{
    if (userToday() != m_today)
        refresh();
}

void PortfolioModel::reload()
{
    // The day is kept for followClock(), and the window is read once so that the counts, the
    // filter and the rows of one pass agree on it.
    m_today = userToday();
    m_window = Settings::instance()->integer(SettingsKey::renewalWarningDays);

    FetchDescriptor descriptor;
    descriptor.sortBy = {SortDescriptor{"domain"}};
    descriptor.prefetchEncoded = true;
    const QList<OwnedDomain *> items = context() ? context()->fetch<OwnedDomain>(descriptor) : QList<OwnedDomain *>();

    struct Candidate
    {
        Row row;
        std::optional<int> days;
        double score = 2.0;
        QDateTime renewal;
        QDateTime added;
    };

    const QString term = searchTerm(m_query);
    QSet<QString> tagSet;
    int renewing = 0;
    int attention = 0;
    int healthIssues = 0;
    double cost = 0;
    QList<Candidate> kept;
    for (OwnedDomain *item : items) {
        const std::optional<HealthSnapshot> snapshot = item->snapshot();
        const std::optional<int> days = item->daysUntilRenewal();
        const QStringList issues = item->issues();
        const QStringList tags = item->tags();
        const bool problem = hasDnsOrSslProblem(snapshot);

        // Tags and figures are gathered before any `continue` below, so they describe the whole
        // portfolio and stay the same whatever is searched or filtered.
        for (const QString &tag : tags)
            tagSet.insert(tag);
        if (isRenewing(days, m_window))
            ++renewing;
        cost += item->renewalCost();
        if (!issues.isEmpty() || item->hasHealthProblem())
            ++attention;
        if (problem)
            ++healthIssues;

        // A part of the domain or of any one tag is enough: "shop" keeps "myshop.com" and also a
        // domain tagged "shops". The tag filter below needs the whole tag.
        if (!term.isEmpty() && !item->domain().contains(term)
            && std::none_of(tags.cbegin(), tags.cend(), [&term](const QString &tag) { return tag.contains(term); }))
            continue;
        if (!m_tag.isEmpty() && !tags.contains(m_tag))
            continue;
        // A `continue` in here skips the domain in the surrounding loop, while `break` only leaves
        // the switch and goes on to build the row.
        switch (m_filter) {
        case Filter::all:
            break;
        case Filter::attention:
            if (issues.isEmpty())
                continue;
            break;
        case Filter::renewing:
            if (!isRenewing(days, m_window))
                continue;
            break;
        case Filter::issues:
            if (!problem)
                continue;
            break;
        }

        Candidate candidate;
        Row &row = candidate.row;
        row.id = item->id();
        row.item = item;
        row.domain = item->domain();
        row.registrar = item->registrar().isEmpty() ? QStringLiteral("Registrar unknown") : item->registrar();
        row.renewalText = renewalText(days);
        row.renewalFraction = renewalFraction(days);
        row.renewalUrgent = renewalUrgent(days, m_window);
        // No cost shows as empty text, not as a formatted zero.
        row.costText = item->renewalCost() > 0 ? costText(item->renewalCost()) : QString();
        // Without a snapshot the ring counts keep their defaults.
        if (snapshot) {
            const auto [good, total] = snapshot->score();
            row.ringGood = good;
            row.ringTotal = total;
        }
        row.healthTone = healthToneName(overallHealth(snapshot, issues));
        row.tileColorIndex = tileColorIndex(row.domain);
        row.pill = healthPill(issues, snapshot.has_value());
        row.shownTags = tags.mid(0, 2);
        candidate.days = days;
        candidate.score = healthScore(snapshot);
        candidate.renewal = item->renewalDate();
        candidate.added = item->addedAt();
        kept.append(std::move(candidate));
    }

    // Domains without a renewal date come last: a dated one goes before an undated one, never the
    // reverse, and two undated ones count as equal. Health puts the lowest score first, and added
    // puts the newest first.
    const auto before = [this](const Candidate &a, const Candidate &b) {
        switch (m_sort) {
        case Sort::renewal:
            if (!a.renewal.isValid())
                return false;
            return !b.renewal.isValid() || a.renewal < b.renewal;
        case Sort::health:
            return a.score < b.score;
        case Sort::name:
            return a.row.domain < b.row.domain;
        case Sort::added:
            return a.added > b.added;
        }
        return false;
    };
    // The sort must be stable, as domains that compare equal then keep the alphabetical order of
    // the fetch.
    std::stable_sort(kept.begin(), kept.end(), before);

    QList<Row> next;
    next.reserve(kept.size());
    for (Candidate &candidate : kept)
        next.append(std::move(candidate.row));

    QStringList allTags(tagSet.cbegin(), tagSet.cend());
    // A set has no fixed order, so the tags are sorted to keep the list the same from one
    // derivation to the next.
    std::sort(allTags.begin(), allTags.end());
    m_allTags = allTags;
    // The figures are stored before the rows change, so whatever reacts to the rows already reads
    // matching totals.
    m_totalCount = int(items.size());
    m_renewingCount = renewing;
    m_annualCost = cost;
    m_attentionCount = attention;
    m_healthIssueCount = healthIssues;

    // Rows are matched by id, so a domain whose values changed still counts as the same row.
    applyRows(m_rows, next, [](const Row &a, const Row &b) { return a.id == b.id; });
    // Sent last, when rows and counts are both in place, as emptyKind() reads both.
    emit figuresChanged();
}
