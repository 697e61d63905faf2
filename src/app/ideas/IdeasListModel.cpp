/*
 * Turns the stored ideas into the rows of the ideas screen, in two stages. The first copies what a
 * row or a search needs into Entry objects, kept newest first in m_entries; the second, in
 * reload(), narrows, sorts and marks them as m_rows. contextChanged() only notes what a save
 * touched, as m_stale for a full read or in m_saved for single ideas, and the next reload()
 * settles it. Entries are also left on the store, so that a later list can start from them.
 * Actions resolve a row to its idea, edit it or pass it to the operations, and redo an edited
 * idea's entry.
 */
#include "ideas/IdeasListModel.h"

#include "AppState.h"
#include "Clock.h"
#include "common/FollowedSource.h"
#include "DomainName.h"
#include "ParallelWork.h"
#include "Settings.h"
#include "common/TimeText.h"

#include <QLocale>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// The search text: spaces and tabs off both ends (line breaks stay), lower-cased.
QString searchText(const QString &query)
{
    // A query of " \tAcme " becomes "acme"; one of blanks alone becomes empty, which reload()
    // takes as no search. Lower case matches the lowered notes and tags in the entries.
    qsizetype begin = 0;
    qsizetype end = query.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(query.at(begin)))
        ++begin;
    while (end > begin && blank(query.at(end - 1)))
        --end;
    return query.mid(begin, end - begin).toLower();
}

} // namespace

IdeasListModel::IdeasListModel(QObject *parent)
    : LiveListModel(nullptr, ModelEntity::Idea | ModelEntity::Project, parent)
{
    // The menu gets a function instead of values: each call gathers the tags, the choice and the
    // labels as they are at that moment. The setters inside lead back to this list's own, so a
    // choice in the menu takes the same path as one made through a property.
    m_filterMenu = new FilterMenuModel([this] {
        FilterMenuModel::Choices choices;
        choices.filterLabels = filterLabels();
        choices.filter = int(m_filter);
        choices.setFilter = [this](int filter) { setFilter(IdeaFilter(filter)); };
        choices.tags = m_allTags;
        choices.tag = m_tag;
        choices.setTag = [this](const std::optional<QString> &tag) { setTag(tag); };
        choices.sortLabels = sortLabels();
        choices.sort = int(m_sort);
        choices.setSort = [this](int sort) { setSort(IdeaSort(sort)); };
        choices.filtersActive = filtersActive();
        choices.resetFilters = [this] { resetFilters(); };
        return choices;
    }, this);
}

IdeasListModel::IdeasListModel(AppState *state, QObject *parent)
    : IdeasListModel(parent)
{
    Q_ASSERT(state);
    setNavigation(state->navigation());
    setMonitor(state->monitor());
    setOperations(state->operations());
    setCapture(state->capture());
    // Last: the ideas are read once, with the scope and the selection already in place.
    setStore(state->context());
}

IdeasListModel::~IdeasListModel()
{
    // Has to happen in this destructor, while m_entries and m_saved still exist.
    keepEntries();
}

// The ideas screen is made anew each time its section opens, with a new list: reading and
// working out ten thousand entries again would be most of what opening it costs. The entries a
// list last read or redid wait on the store until an idea or a collection changes; a list made
// with other settings reads afresh.
class IdeasListModel::EntriesCache : public QObject
{
public:
    // A child of the store, so it goes away with it and can be found again by name, without a
    // global table of stores.
    explicit EntriesCache(ModelContext *store)
        : QObject(store)
    {
        setObjectName(name());
        // Only the entries are dropped; the object stays for the next list to fill. allTags and
        // settings mean something only while entries holds a value.
        connect(store, &ModelContext::changed, this, [this](ModelEntities touched) {
            if (touched & (ModelEntity::Idea | ModelEntity::Project))
                entries.reset();
        });
    }
    static QString name() { return QStringLiteral("quillomere-ideas-entries"); }
    static EntriesCache *of(ModelContext *store)
    {
        // The class has no Q_OBJECT, so findChild() cannot search for its type: it is found by
        // name, and the cast relies on no other direct child of the store bearing that name.
        return store ? static_cast<EntriesCache *>(store->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly))
                     : nullptr;
    }

    // No value means nothing is kept; an empty list is a valid answer for a store without ideas.
    std::optional<QList<EntryPointer>> entries;
    QStringList allTags; // of those entries
    quint64 settings = 0;
};

// The list made here is thrown away; what it has read stays on the store for the next one. Kept
// entries count as present even when the settings have moved on since: takeKeptEntries() notices
// that later and reads afresh.
void IdeasListModel::readAhead(ModelContext *store)
{
    const EntriesCache *kept = EntriesCache::of(store);
    if (!store || (kept && kept->entries))
        return;
    IdeasListModel list;
    list.setStore(store);
}

// Only a complete, current set may be kept: with a full read due or saved ideas not yet redone,
// the next list would take over old rows. The copy shares the Entry objects, so an availability
// worked out later by this list is there for the next one too.
void IdeasListModel::keepEntries()
{
    ModelContext *store = context();
    if (!store || m_stale || !m_saved.isEmpty())
        return;
    EntriesCache *cache = EntriesCache::of(store);
    if (!cache)
        cache = new EntriesCache(store);
    cache->entries = m_entries;
    cache->allTags = m_allTags;
    cache->settings = m_entriesSettings;
}

// The settings generation has to be the very one the entries were made under, since the domains
// depend on the default extensions. On false no member has been touched, and the caller goes on to
// read the store.
bool IdeasListModel::takeKeptEntries()
{
    EntriesCache *cache = EntriesCache::of(context());
    if (!cache || !cache->entries || cache->settings != Settings::instance()->generation())
        return false;
    m_entries = *cache->entries;
    m_allTags = cache->allTags;
    m_entriesSettings = cache->settings;
    return true;
}

// Keeping comes first, as it needs the entries that are cleared next. m_stale then makes the next
// reload() read whatever store is set by that time.
void IdeasListModel::forgetStore()
{
    keepEntries();
    m_entries.clear();
    m_saved.clear();
    m_stale = true;
}

Navigation *IdeasListModel::navigation() const
{
    return m_navigation.data();
}

void IdeasListModel::setNavigation(Navigation *navigation)
{
    // Taken before followSource() replaces m_navigation. Both pointers are only compared
    // afterwards, not followed.
    const Project *scopeBefore = m_navigation ? m_navigation->selectedProject() : nullptr;
    const Idea *selectedBefore = m_navigation ? m_navigation->selectedIdea() : nullptr;
    if (!followSource(m_navigation, navigation, this, [this](Navigation *next) {
            connect(next, &Navigation::selectedProjectChanged, this, &IdeasListModel::parametersMoved);
            connect(next, &Navigation::selectedIdeaChanged, this, &IdeasListModel::parametersMoved);
        }))
        return;
    emit navigationChanged();
    // The rows follow the scope and the selection, nothing else of the navigation.
    const Project *scope = navigation ? navigation->selectedProject() : nullptr;
    const Idea *selected = navigation ? navigation->selectedIdea() : nullptr;
    if (scope != scopeBefore || selected != selectedBefore)
        parametersMoved();
}

Monitor *IdeasListModel::monitor() const
{
    return m_monitor.data();
}

void IdeasListModel::setMonitor(Monitor *monitor)
{
    const QSet<qint64> checkingBefore = checkingIds();
    if (!followSource(m_monitor, monitor, this, [this](Monitor *next) {
            connect(next, &Monitor::inFlightChanged, this, &IdeasListModel::parametersMoved);
        }))
        return;
    emit monitorChanged();
    // Two monitors that are checking the same ideas, or none, give the same rows, so no reload is
    // asked for.
    if (checkingIds() != checkingBefore)
        parametersMoved();
}

EntryOperations *IdeasListModel::operations() const
{
    return m_operations.data();
}

void IdeasListModel::setOperations(EntryOperations *operations)
{
    if (operations == m_operations.data())
        return;
    m_operations = operations;
    emit operationsChanged();
}

CaptureModel *IdeasListModel::capture() const
{
    return m_capture.data();
}

void IdeasListModel::setCapture(CaptureModel *capture)
{
    if (capture == m_capture.data())
        return;
    m_capture = capture;
    emit captureChanged();
}

int IdeasListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// The index check refuses an invalid index, one past the end and one with a parent, so m_rows.at()
// below is in range.
QVariant IdeasListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const Entry &entry = *row.entry;
    switch (role) {
    case IdeaRole:
        return QVariant::fromValue(entry.idea.data());
    case IdRole:
        return entry.id;
    case Qt::DisplayRole:
    case DomainRole:
        return entry.domain;
    case LabelRole:
        return entry.label;
    case FirstCollectionRole:
        return QVariant::fromValue(entry.firstCollection.data());
    case CollectionNameRole:
        return entry.collectionName;
    case CollectionMoreRole:
        return entry.collectionMore;
    case CollectionsHelpRole:
        return entry.collectionsHelp;
    case AvailabilityRole:
        // The first request works the availability out from the idea, so an idea whose row is not
        // asked for need not have its lookups read.
        return entry.availability();
    case LastCheckedRole:
        return entry.lastCheckedAt;
    case FavoriteRole:
        return entry.favorite;
    case ArchivedRole:
        return entry.archived;
    case CheckingRole:
        return row.checking;
    case SelectedRole:
        return row.selected;
    case DividerBelowRole:
        return row.dividerBelow;
    }
    return {};
}

QHash<int, QByteArray> IdeasListModel::roleNames() const
{
    return {
        {IdeaRole, "idea"},
        {IdRole, "ideaId"},
        {DomainRole, "domain"},
        {LabelRole, "label"},
        {FirstCollectionRole, "firstCollection"},
        {CollectionNameRole, "collectionName"},
        {CollectionMoreRole, "collectionMore"},
        {CollectionsHelpRole, "collectionsHelp"},
        {AvailabilityRole, "availability"},
        {LastCheckedRole, "lastCheckedAt"},
        {FavoriteRole, "favorite"},
        {ArchivedRole, "archived"},
        {CheckingRole, "checking"},
        {SelectedRole, "selected"},
        {DividerBelowRole, "dividerBelow"},
    };
}

// ------------------------------------------------------------------------- parameters

void IdeasListModel::setFilter(IdeaFilter filter)
{
    if (filter == m_filter)
        return;
    // Taken before the change, so filtersActiveChanged is sent only when the answer flips: going
    // from active to favorites sends it, going on from favorites to archived does not.
    const bool active = filtersActive();
    m_filter = filter;
    emit filterChanged();
    if (active != filtersActive())
        emit filtersActiveChanged();
    parametersMoved();
}

void IdeasListModel::setSort(IdeaSort sort)
{
    if (sort == m_sort)
        return;
    const bool active = filtersActive();
    m_sort = sort;
    emit sortChanged();
    if (active != filtersActive())
        emit filtersActiveChanged();
    parametersMoved();
}

void IdeasListModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    parametersMoved();
}

void IdeasListModel::setTag(const std::optional<QString> &tag)
{
    if (tag == m_tag)
        return;
    const bool active = filtersActive();
    m_tag = tag;
    emit tagChanged();
    if (active != filtersActive())
        emit filtersActiveChanged();
    parametersMoved();
}

// No tag is passed on as a null value, not as an invalid QVariant, which QML would see as
// undefined.
QVariant IdeasListModel::tagValue() const
{
    return m_tag ? QVariant(*m_tag) : QVariant::fromValue(nullptr);
}

// Null and undefined from QML both clear the tag; anything else is taken as text.
void IdeasListModel::setTagValue(const QVariant &tag)
{
    if (tag.isNull() || !tag.isValid() || tag.metaType() == QMetaType::fromType<std::nullptr_t>())
        setTag(std::nullopt);
    else
        setTag(tag.toString());
}

// The menu gets these beside int(m_filter), and the number it returns is cast to IdeaFilter, so
// the labels have to follow the order of the enumerators. The same holds for sortLabels() and
// IdeaSort.
QStringList IdeasListModel::filterLabels()
{
    return {QStringLiteral("All"), QStringLiteral("Favorites"), QStringLiteral("Available"),
            QStringLiteral("Archived")};
}

QStringList IdeasListModel::sortLabels()
{
    return {QStringLiteral("Newest"), QStringLiteral("Oldest"), QStringLiteral("Name"),
            QStringLiteral("Most Available")};
}

bool IdeasListModel::filtersActive() const
{
    // The search text does not count: "Reset" leaves it alone.
    return m_filter != IdeaFilter::active || m_sort != IdeaSort::newest || m_tag.has_value();
}

// Uses the name copied by the last reload(), so the title changes together with the rows, not at
// the moment the selection moves.
QString IdeasListModel::title() const
{
    return m_scope ? m_scopeName : QStringLiteral("Ideas");
}

// The comparison is relative, so rounding noise from the layout sends no signal; against a width
// of 0 only another 0 counts as equal.
void IdeasListModel::setWidth(qreal width)
{
    if (qFuzzyCompare(width, m_width))
        return;
    m_width = width;
    emit widthChanged();
}

void IdeasListModel::setListWidth(qreal width)
{
    if (qFuzzyCompare(width, m_listWidth))
        return;
    m_listWidth = width;
    emit listWidthChanged();
}

// A setter whose value is already the default does nothing. With favorites and a tag set,
// setFilter() leaves the filters active because of the tag, and only setTag() sends
// filtersActiveChanged, so it is sent once.
void IdeasListModel::resetFilters()
{
    setFilter(IdeaFilter::active);
    setSort(IdeaSort::newest);
    setTag(std::nullopt);
}

// ------------------------------------------------------------------------- texts

QString IdeasListModel::checkedText(const QDateTime &lastCheckedAt) const
{
    return checkedText(lastCheckedAt, Clock::now());
}

QString IdeasListModel::checkedText(const QDateTime &lastCheckedAt, const QDateTime &now)
{
    if (!lastCheckedAt.isValid())
        return QStringLiteral("Not yet");
    return TimeText::relativeAbbreviated(lastCheckedAt, now);
}

// With an English locale, 1 and no notes give "1 name", 0 gives "0 names", and 1200 with the notes
// "Bakery" gives "1,200 names · Bakery".
QString IdeasListModel::countText(int count, const QString &notes)
{
    QString text = QLocale().toString(count) + QStringLiteral(" name");
    if (count != 1)
        text += QLatin1Char('s');
    if (!notes.isEmpty())
        text += QStringLiteral(" \u00B7 ") + notes;
    return text;
}

// ------------------------------------------------------------------------- rows

IdeasListModel::EntryPointer IdeasListModel::entryOf(Idea *idea)
{
    // Called from several threads at once by readStore(), so it may touch nothing but its own
    // idea, that idea's collections and the new entry. The availability is left out on purpose and
    // worked out on demand.
    auto entry = std::make_shared<Entry>();
    entry->idea = idea;
    entry->id = idea->id();
    entry->createdAt = idea->createdAt().toMSecsSinceEpoch();
    entry->domain = idea->primaryDomain();
    // The domain is not lowered as notes and tags are: the search compares it as it stands and
    // counts on its being lower-case already.
    entry->shownDomain = DomainName::displayText(entry->domain);
    entry->label = DomainName::displayText(DomainName::label(idea->name()));
    entry->notesLower = idea->notes().toLower();
    entry->tags = idea->tags();
    for (const QString &tag : std::as_const(entry->tags))
        entry->tagsLower.append(tag.toLower());
    entry->archived = idea->isArchived();
    entry->favorite = idea->isFavorite();
    const QList<Project *> collections = idea->collections();
    // All of them, not just the first: reload() looks for the selected collection among these
    // pointers.
    for (const Project *project : collections)
        entry->collections.append(project);
    // One collection needs no collation; more are ordered by name as everywhere else.
    const QList<Project *> sorted = collections.size() > 1 ? idea->sortedCollections() : collections;
    if (!sorted.isEmpty()) {
        entry->firstCollection = sorted.first();
        entry->collectionName = sorted.first()->name();
        // Collections Alpha, Beta and Gamma give the name "Alpha", "+2" here and "Alpha, Beta,
        // Gamma" as the help text; a single one leaves this empty.
        if (sorted.size() > 1)
            entry->collectionMore = QLatin1Char('+') + QString::number(sorted.size() - 1);
        QStringList names;
        for (const Project *project : sorted)
            names.append(project->name());
        entry->collectionsHelp = names.join(QStringLiteral(", "));
    }
    entry->lastCheckedAt = idea->lastCheckedAt();
    return entry;
}

void IdeasListModel::Entry::workOutAvailability() const
{
    // A negative count marks an entry not yet worked out; 0 cannot, being a real result. Once set,
    // the values last as long as the entry, so a new check of the idea shows only after entryOf()
    // has made a fresh one.
    if (m_availableCount >= 0)
        return;
    // An idea deleted meanwhile shows as not yet checked, as an idea with no stored lookup does.
    const Idea *source = idea.data();
    m_availability = toText(source ? source->primaryAvailability() : Availability::checking);
    m_availableCount = source ? source->availableCount() : 0;
}

const QString &IdeasListModel::Entry::availability() const
{
    workOutAvailability();
    return m_availability;
}

int IdeasListModel::Entry::availableCount() const
{
    workOutAvailability();
    return m_availableCount;
}

namespace {
// The order of the store's newest-first fetch: a total order, so sorting restores it exactly.
template<typename Pointer>
bool newerFirst(const Pointer &a, const Pointer &b)
{
    // Of two ideas with the same date the lower id comes first: with equal dates id 4 precedes id
    // 7, but a later date on id 7 puts it ahead. Ids differ between ideas, so no two of them tie.
    return a->createdAt != b->createdAt ? a->createdAt > b->createdAt : a->id < b->id;
}
} // namespace

// Leaves m_entries complete, newest first, and both m_stale and m_saved cleared, either from the
// kept entries or by a full read. Kept entries are refused while the context has unsaved changes,
// because they may lack those edits.
void IdeasListModel::readStore()
{
    // In id order, which the store reads without sorting; the newest-first order is put back
    // below, on the dates already in memory.
    // The stored lookups are left in the store: the first rows on screen read their own, and
    // the filter and sort that need every idea's read them all at once (needAvailability()).
    if (context() && !context()->hasChanges() && takeKeptEntries()) {
        m_stale = false;
        m_saved.clear();
        return;
    }
    const QList<Idea *> ideas = context() ? context()->fetch<Idea>(FetchDescriptor()) : QList<Idea *>();
    // The fetch saved what was pending, which reported a change that is already seen here.
    m_stale = false;
    m_saved.clear();
    m_entriesSettings = Settings::instance()->generation();

    // An entry reads only its own idea (and the names of its collections), and the main thread
    // waits meanwhile: the entries are shared out among threads, as the decoding was.
    const qsizetype count = ideas.size();
    // Sized in full before the threads start, and data() is taken once here: the threads write
    // through the bare pointer, each slot by one thread only, so the list itself is not resized or
    // detached under them.
    QList<EntryPointer> entries(count);
    EntryPointer *out = entries.data();
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        constexpr qsizetype step = 64;
        // Each thread claims the next block of 64 until none is left. For 150 ideas the blocks
        // start at 0, 64 and 128, the last ending at 149; a further claim gets 192 or more and
        // ends that thread's loop.
        for (qsizetype begin; (begin = next.fetch_add(step)) < count;) {
            for (qsizetype i = begin; i < std::min(count, begin + step); ++i)
                out[i] = entryOf(ideas.at(i));
        }
    };
    // One thread for every 512 ideas, at least one and at most what the machine suggests: 300
    // ideas give 0, raised to 1; 10,000 give 19, cut to 8 on a machine with eight. The inner
    // maximum keeps the upper bound from falling below the lower, which std::clamp requires.
    runOnThreads(std::clamp<qsizetype>(count / 512, 1, std::max(1, QThread::idealThreadCount())), work);
    std::sort(entries.begin(), entries.end(), newerFirst<EntryPointer>);
    m_entries = std::move(entries);
    deriveTags();
    // Kept at once, so that a read ahead finds them while this list is still open.
    keepEntries();
}

// Makes sure that every entry has its availability before reload() filters or sorts by it. Entries
// already worked out are not read again, so repeated calls cost little.
void IdeasListModel::needAvailability()
{
    QList<Idea *> unread;
    for (const EntryPointer &entry : std::as_const(m_entries)) {
        if (!entry->hasAvailability() && entry->idea)
            unread.append(entry->idea.data());
    }
    // A few rows are cheaper read one by one, as a row on screen reads its own.
    if (unread.size() > 64 && context())
        context()->prefetchAvailability(unread);
    // Called for its effect, not its result: it fills each entry. It has to follow the prefetch,
    // or each idea would fetch its lookups by itself.
    for (const EntryPointer &entry : std::as_const(m_entries))
        entry->availableCount();
}

// Drawn from all entries whatever the scope and filter, so the menu also offers tags that only
// archived ideas carry. Capitals sort ahead of small letters: "Zoo" stands before "apple".
void IdeasListModel::deriveTags()
{
    QSet<QString> tags;
    for (const EntryPointer &entry : std::as_const(m_entries)) {
        for (const QString &tag : entry->tags)
            tags.insert(tag);
    }
    QStringList allTags(tags.cbegin(), tags.cend());
    std::sort(allTags.begin(), allTags.end()); // by character code
    m_allTags = allTags;
}

// Redoes the entries of the given ideas and tells whether each living one had an entry. On false
// the list lacks an idea it should hold, and the callers set m_stale so that the store is read
// again.
bool IdeasListModel::updateEntries(const QList<QPointer<Idea>> &ideas)
{
    // A set, because an idea saved several times since the last reload is listed several times;
    // counted once, it can still equal found.
    QSet<const Idea *> wanted;
    for (const QPointer<Idea> &idea : ideas) {
        if (idea)
            wanted.insert(idea.data());
    }
    qsizetype found = 0;
    for (EntryPointer &entry : m_entries) {
        if (Idea *idea = entry->idea.data(); idea && wanted.contains(idea)) {
            // Replaced by a new object, not edited in place: the old one may still be held by the
            // rows shown, which have to differ from the new ones, and by the entries kept on the
            // store.
            entry = entryOf(idea);
            ++found;
        }
    }
    // A saved date moves the idea: the fetch's order again.
    if (!std::is_sorted(m_entries.cbegin(), m_entries.cend(), newerFirst<EntryPointer>))
        std::sort(m_entries.begin(), m_entries.end(), newerFirst<EntryPointer>);
    deriveTags();
    return found == wanted.size();
}

// Shows an edit made here before it is saved. When the context saves it later, contextChanged()
// lists the idea again and its entry is simply redone.
void IdeasListModel::updateEntry(Idea *idea)
{
    if (!updateEntries({idea}))
        m_stale = true;
    parametersMoved();
}

void IdeasListModel::contextChanged(ModelEntities touched)
{
    // Added or removed ideas, any collection change (the rows show collection names and
    // colours) and changed default extensions (the domains follow them) need every idea read
    // again; ideas saved in place need only their own entries redone.
    const SaveSummary &save = context()->lastSave();
    if (m_stale || (touched & ModelEntity::Project) || (save.structural & ModelEntity::Idea)
        || m_entriesSettings != Settings::instance()->generation()) {
        // From here on single saved ideas need no record, since the full read covers them; that is
        // why m_saved is emptied and nothing is added while m_stale is set.
        m_stale = true;
        m_saved.clear();
        return;
    }
    for (PersistentModel *object : save.updated) {
        if (auto *idea = qobject_cast<Idea *>(object))
            m_saved.append(idea);
    }
}

void IdeasListModel::parametersMoved()
{
    parametersChanged();
}

// The keys look like "idea:42", which gives 42; keys with another prefix belong to other kinds of
// checks and are passed over.
QSet<qint64> IdeasListModel::checkingIds() const
{
    QSet<qint64> ids;
    const Monitor *monitor = m_monitor.data();
    if (!monitor)
        return ids;
    const QString prefix = QStringLiteral("idea:");
    for (const QString &key : monitor->inFlight()) {
        if (key.startsWith(prefix))
            ids.insert(key.mid(prefix.size()).toLongLong());
    }
    return ids;
}

// Brings the entries up to date, then runs them through scope, filter, tag, search and sort, and
// finally swaps the rows. The order matters: a failed update of single entries sets m_stale, which
// the very next test turns into a full read.
void IdeasListModel::reload()
{
    if (!m_stale && !m_saved.isEmpty()) {
        // Emptied before the update starts, so each saved idea is handled once.
        const QList<QPointer<Idea>> saved = std::exchange(m_saved, {});
        if (!updateEntries(saved))
            m_stale = true;
    }
    if (m_stale)
        readStore();

    // Scope: the selected collection's ideas, or all.
    Project *scope = m_navigation ? m_navigation->selectedProject() : nullptr;
    m_scope = scope;
    m_scopeName = scope ? scope->name() : QString();
    // Pointers into m_entries, which spare copying the shared pointers. They hold only while
    // m_entries is neither changed nor detached, so nothing up to the building of the rows may
    // write to it.
    QList<const EntryPointer *> scoped;
    scoped.reserve(m_entries.size());
    for (const EntryPointer &entry : std::as_const(m_entries)) {
        if (!scope || entry->collections.contains(scope))
            scoped.append(&entry);
    }

    // Before the loop, as that asks each entry for its availability in turn, and reading the
    // lookups together is cheaper.
    if (m_filter == IdeaFilter::available || m_sort == IdeaSort::available)
        needAvailability();

    // Filter, tag and search.
    const QString text = searchText(m_query);
    const QString availableText = toText(Availability::available);
    QList<const EntryPointer *> kept;
    kept.reserve(scoped.size());
    // Counted ahead of filter, tag and search, so the subtitle describes the scope, not the rows:
    // with 12 ideas, 3 of them archived, it says "9 names" even while the archived ones are shown.
    int activeCount = 0;
    for (const EntryPointer *pointer : std::as_const(scoped)) {
        const Entry *entry = pointer->get();
        if (!entry->archived)
            ++activeCount;
        bool keep = false;
        switch (m_filter) {
        case IdeaFilter::active:
            keep = !entry->archived;
            break;
        case IdeaFilter::favorites:
            keep = entry->favorite && !entry->archived;
            break;
        case IdeaFilter::available:
            keep = !entry->archived && entry->availability() == availableText;
            break;
        case IdeaFilter::archived:
            keep = entry->archived;
            break;
        }
        // A tag has to match exactly, case included, while the search below finds any part of a
        // tag in lower case.
        if (keep && m_tag)
            keep = entry->tags.contains(*m_tag);
        if (keep && !text.isEmpty()) {
            // "bücher" finds xn--bcher-kva.de, and so does the A-label it is stored as.
            keep = entry->shownDomain.contains(text)
                || (entry->shownDomain != entry->domain && entry->domain.contains(text))
                || entry->notesLower.contains(text)
                || std::any_of(entry->tagsLower.cbegin(), entry->tagsLower.cend(),
                               [&text](const QString &tag) { return tag.contains(text); });
        }
        if (keep)
            kept.append(pointer);
    }

    // A stable sort keeps the newest-first order among equals.
    using Kept = const EntryPointer *;
    switch (m_sort) {
    case IdeaSort::newest:
        std::stable_sort(kept.begin(), kept.end(), [](Kept a, Kept b) { return (*a)->createdAt > (*b)->createdAt; });
        break;
    case IdeaSort::oldest:
        // Not the exact reverse of newest: ideas with the same date keep the order of m_entries,
        // so id 4 stays ahead of id 7 in both.
        std::stable_sort(kept.begin(), kept.end(), [](Kept a, Kept b) { return (*a)->createdAt < (*b)->createdAt; });
        break;
    case IdeaSort::name:
        std::stable_sort(kept.begin(), kept.end(), [](Kept a, Kept b) {
            // Sorted by the text on screen, not by the stored A-label, and by character code, so
            // the order does not depend on the locale.
            return QStringView((*a)->shownDomain).compare(QStringView((*b)->shownDomain), Qt::CaseSensitive) < 0;
        });
        break;
    case IdeaSort::available:
        std::stable_sort(kept.begin(), kept.end(),
                         [](Kept a, Kept b) { return (*a)->availableCount() > (*b)->availableCount(); });
        break;
    }

    const Idea *selected = m_navigation ? m_navigation->selectedIdea() : nullptr;
    const QSet<qint64> checking = checkingIds();
    QList<Row> next;
    next.reserve(kept.size());
    // Each row copies the shared pointer, so its entry stays alive after m_entries has been
    // replaced.
    for (const EntryPointer *entry : std::as_const(kept))
        next.append(Row{*entry, checking.contains((*entry)->id), selected && (*entry)->idea == selected, false});
    // A selected row has no divider on either side. Of four rows with the third selected, only the
    // first gets one: the second touches the selection, the third is it, and the last has nothing
    // below.
    for (qsizetype i = 0; i + 1 < next.size(); ++i)
        next[i].dividerBelow = !next[i].selected && !next[i + 1].selected;

    const QString subtitle = countText(activeCount, scope ? scope->notes() : QString());
    // An empty scope says there is nothing yet; ideas that are all filtered out say there is no
    // match, as when a collection holds only archived ideas under the default filter. Worked out
    // before next is moved from below.
    const EmptyKind emptyKind = !next.isEmpty() ? EmptyKind::notEmpty
        : scoped.isEmpty()                      ? EmptyKind::nothingYet
                                                : EmptyKind::noMatch;
    // Rows are matched by id, not by entry, because a saved idea has a new entry but is still the
    // same row.
    applyRows(m_rows, std::move(next), [](const Row &a, const Row &b) { return a.entry->id == b.entry->id; });
    m_subtitle = subtitle;
    m_emptyKind = emptyKind;
    // Sent after the rows and all derived values are in place, so a reader of one of them does not
    // meet the old state of another.
    emit derivedChanged();
}

// One element per row, null where the idea was destroyed after the last reload().
QList<Idea *> IdeasListModel::ideas() const
{
    QList<Idea *> list;
    for (const Row &row : m_rows)
        list.append(row.entry->idea.data());
    return list;
}

// Null both for a row out of range and for an idea that is gone; the actions below test for it
// before doing anything.
Idea *IdeasListModel::ideaAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).entry->idea.data() : nullptr;
}

int IdeasListModel::rowOf(Idea *idea) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // The test for null matters: a row whose idea is gone holds a null pointer too and would
        // otherwise match.
        if (idea && m_rows.at(i).entry->idea == idea)
            return int(i);
    }
    return -1;
}

// ------------------------------------------------------------------------- actions

void IdeasListModel::tap(int row)
{
    Idea *idea = ideaAt(row);
    if (!idea || !m_navigation)
        return;
    // A second tap closes the panel and asks for no check.
    if (m_navigation->selectedIdea() == idea) {
        m_navigation->setSelectedIdea(nullptr);
        return;
    }
    m_navigation->setSelectedIdea(idea);
    if (m_operations)
        m_operations->checkIdea(idea);
}

void IdeasListModel::toggleFavorite(int row)
{
    if (Idea *idea = ideaAt(row)) {
        // Kept by the context's automatic saving; the row shows the change at once.
        idea->setIsFavorite(!idea->isFavorite());
        // The row may leave the list through this, as when an idea loses its mark under the
        // favorites filter, so the row number should not be used afterwards.
        updateEntry(idea);
    }
}

void IdeasListModel::toggleCollection(int row, Project *project)
{
    Idea *idea = ideaAt(row);
    // An open menu can still offer a collection that was removed after the menu was built.
    if (!idea || !project || project->isDeleted())
        return;
    idea->toggleCollection(project);
    updateEntry(idea);
}

// The action names are the ones runAction() compares with, so both have to change together. The
// collections entry carries toggles instead of an action, and the divider has neither.
QVariantList IdeasListModel::menuEntries(int row) const
{
    const Idea *idea = ideaAt(row);
    if (!idea)
        return {};
    const auto action = [](const QString &name, const QString &title, bool destructive = false) {
        IdeaMenuEntry entry;
        entry.kind = QStringLiteral("action");
        entry.action = name;
        entry.title = title;
        entry.destructive = destructive;
        return QVariant::fromValue(entry);
    };
    QVariantList entries;
    entries.append(action(QStringLiteral("favorite"),
                          idea->isFavorite() ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite")));

    FetchDescriptor byName;
    byName.sortBy = {SortDescriptor{"name", Qt::AscendingOrder}};
    const QList<Project *> projects = context() ? context()->fetch<Project>(byName) : QList<Project *>();
    // Without any collection the submenu is left out entirely.
    if (!projects.isEmpty()) {
        IdeaMenuEntry collections;
        collections.kind = QStringLiteral("collections");
        collections.title = QStringLiteral("Collections");
        const QList<Project *> member = idea->collections();
        for (Project *project : projects)
            collections.toggles.append(QVariant::fromValue(IdeaMenuToggle{project, project->name(), member.contains(project)}));
        entries.append(QVariant::fromValue(collections));
    }
    entries.append(action(QStringLiteral("archive"),
                          idea->isArchived() ? QStringLiteral("Unarchive") : QStringLiteral("Archive")));
    entries.append(action(QStringLiteral("check"), QStringLiteral("Check Availability")));
    entries.append(action(QStringLiteral("openInCapture"), QStringLiteral("Open in Capture")));
    IdeaMenuEntry divider;
    divider.kind = QStringLiteral("divider");
    entries.append(QVariant::fromValue(divider));
    entries.append(action(QStringLiteral("delete"), QStringLiteral("Delete"), true));
    return entries;
}

// The idea is looked up once at the start, since an action may move or remove its row. A name that
// matches no branch does nothing.
void IdeasListModel::runAction(int row, const QString &action)
{
    Idea *idea = ideaAt(row);
    if (!idea)
        return;
    if (action == QLatin1String("favorite")) {
        toggleFavorite(row);
    } else if (action == QLatin1String("archive")) {
        idea->setIsArchived(!idea->isArchived());
        updateEntry(idea);
    } else if (action == QLatin1String("check")) {
        if (m_operations)
            m_operations->checkIdea(idea);
    } else if (action == QLatin1String("openInCapture")) {
        // Both are needed, and tested before the first step, so the section is not switched
        // without a domain being submitted.
        if (!m_navigation || !m_capture)
            return;
        // The field shows the name as the list does; it maps back to the same domain.
        const QString domain = DomainName::displayText(idea->primaryDomain());
        m_navigation->setSection(SidebarSection::capture);
        m_capture->submit(domain);
        m_navigation->showMainWindow();
    } else if (action == QLatin1String("delete")) {
        // At once and without confirmation, as every list's delete.
        if (m_operations)
            m_operations->deleteIdea(idea);
    }
}
