/*
 * Keeps an idea's own values and derives from them its candidate domains and their availability.
 * The name and extensions give the domains; the domains together with the stored lookup bytes give
 * the available count and the primary availability. These results are cached by const getters,
 * dropped by the setters they depend on, and stamped with the settings generation so that changed
 * default extensions are noticed too. Lookup bytes are loaded on demand and decoded into full
 * records only when needed. Relations to projects are held by guarded pointers, and changing them
 * informs both sides.
 */
#include "Idea.h"

#include "Clock.h"
#include "DomainName.h"
#include "LookupMapReader.h"
#include "ModelContext.h"
#include "Project.h"
#include "RowFields.h"
#include "Settings.h"
#include "Store.h"

#include <QCollator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringBuilder>

#include <algorithm>

Idea::Idea(QObject *parent)
    : PersistentModel(parent), m_createdAt(Clock::now())
{
}

Idea::Idea(const QString &name, const QString &notes, const QStringList &tags,
           const std::optional<QStringList> &extensions, QObject *parent)
    : Idea(parent)
{
    m_name = name;
    m_notes = notes;
    m_tags = tags;
    m_createdAt = Clock::now();
    // Having a list and having an empty one differ: no value follows the default extensions, while
    // an empty list counts as custom and leaves the idea with its primary domain alone.
    m_usesCustomExtensions = extensions.has_value();
    m_customExtensions = extensions.value_or(QStringList());
    m_isFavorite = false;
    m_isArchived = false;
}

void Idea::setName(const QString &name)
{
    // Dropped before the assignment, because a listener of the change signal may ask for the
    // domains at once and must not get the old ones.
    forgetDerived();
    assign(m_name, name, &Idea::nameChanged);
}

void Idea::setNotes(const QString &notes)
{
    assign(m_notes, notes, &Idea::notesChanged);
}

void Idea::setCreatedAt(const QDateTime &createdAt)
{
    assignRequiredDate(m_createdAt, createdAt, &Idea::createdAtChanged);
}

void Idea::setTags(const QStringList &tags)
{
    assign(m_tags, tags, &Idea::tagsChanged);
}

void Idea::setUsesCustomExtensions(bool uses)
{
    forgetDerived();
    assign(m_usesCustomExtensions, uses, &Idea::usesCustomExtensionsChanged);
}

void Idea::setCustomExtensions(const QStringList &extensions)
{
    forgetDerived();
    assign(m_customExtensions, extensions, &Idea::customExtensionsChanged);
}

void Idea::setIsFavorite(bool favorite)
{
    assign(m_isFavorite, favorite, &Idea::isFavoriteChanged);
}

void Idea::setIsArchived(bool archived)
{
    // Without a real change there is nothing to announce; otherwise each collection's count of
    // active ideas is out of date.
    if (!assign(m_isArchived, archived, &Idea::isArchivedChanged))
        return;
    const QList<Project *> list = collections();
    // The set makes a collection that is listed twice announce its count once.
    for (Project *collection : QSet<Project *>(list.cbegin(), list.cend()))
        emit collection->activeIdeaCountChanged();
}

std::optional<QByteArray> Idea::lookupsData() const
{
    loadEncoded();
    return m_lookupsData;
}

void Idea::setLookupsData(const std::optional<QByteArray> &data)
{
    // Everything decoded or counted from the old bytes goes. The domain list stays, as it depends
    // on the name and extensions and not on lookups.
    assignEncoded(m_lookupsData, data, &Idea::lookupsDataChanged, [this] {
        m_decodedLookups.reset();
        m_availableCount = -1;
        m_primaryAvailability.reset();
    });
}

void Idea::setLastCheckedAt(const QDateTime &date)
{
    assign(m_lastCheckedAt, date, &Idea::lastCheckedAtChanged);
}

void Idea::setProject(Project *project)
{
    // Linking to a deleted project counts as having none.
    if (project && project->isDeleted())
        project = nullptr;
    Project *previous = m_project.data();
    if (previous == project)
        return;
    m_project = project;
    // A project that is in no context yet joins the idea's, so that the link does not point to an
    // object the context does not know.
    if (project && context() && !project->context())
        context()->insert(project);
    didChange();
    // Signals come last, when the new link is in place: listeners on the idea, the old project and
    // the new one all see the finished state.
    emit projectChanged();
    if (previous)
        emit previous->ideasChanged();
    if (project)
        emit project->ideasChanged();
}

// Members that were destroyed or marked deleted are left out, so the result can be shorter than
// the stored list.
QList<Project *> Idea::collections() const
{
    QList<Project *> list;
    list.reserve(m_collections.size());
    for (const QPointer<Project> &collection : m_collections) {
        if (collection && !collection->isDeleted())
            list.append(collection.data());
    }
    return list;
}

void Idea::setCollections(const QList<Project *> &collections)
{
    QList<QPointer<Project>> next;
    next.reserve(collections.size());
    for (Project *collection : collections) {
        if (collection && !collection->isDeleted())
            next.append(collection);
    }
    // The comparison is with the stored list, order and dead entries included: [A, B] to [B, A] is
    // a change, and so is setting the survivors after a member was destroyed.
    if (next == m_collections)
        return;

    // Old and new members together, since a collection that is left has to refresh as much as one
    // that is joined. Members that stay are told as well.
    QSet<Project *> affected;
    for (const QPointer<Project> &collection : std::as_const(m_collections)) {
        if (collection)
            affected.insert(collection.data());
    }
    for (const QPointer<Project> &collection : std::as_const(next))
        affected.insert(collection.data());

    m_collections = next;
    m_collectionsChanged = true;
    if (context()) {
        for (Project *collection : std::as_const(affected)) {
            if (!collection->context())
                context()->insert(collection);
        }
    }
    didChange();
    emit collectionsChanged();
    for (Project *collection : std::as_const(affected)) {
        // An old member may have been marked deleted since it was stored, and it gets no
        // announcement.
        if (!collection->isDeleted())
            collection->announceMembership();
    }
}

// Puts stored relations in place during loading. It bypasses the setters, so nothing is announced
// and the idea does not count as changed, and it clears the flag that setCollections raises.
void Idea::loadRelations(Project *project, const QList<Project *> &collections)
{
    m_project = project;
    m_collections.clear();
    for (Project *collection : collections)
        m_collections.append(collection);
    m_collectionsChanged = false;
}

namespace {
QMap<QString, DomainLookup> decodeLookups(const std::optional<QByteArray> &data)
{
    return data ? LookupMapReader::read(*data) : QMap<QString, DomainLookup>();
}
} // namespace

QMap<QString, DomainLookup> Idea::lookups() const
{
    loadEncoded();
    // Decoded once and kept until the bytes change. Absent bytes give an empty map, which is kept
    // as well, so an idea without lookups is not decoded again.
    if (!m_decodedLookups)
        m_decodedLookups = decodeLookups(m_lookupsData);
    return *m_decodedLookups;
}

void Idea::decodeEncoded() const
{
    // Every row shows its primary domain and status, and the list filters and sorts by them:
    // worked out here, on the context's threads. The records themselves are built only when
    // asked for (a detail page, a check): a list of ten thousand ideas needs none of them.
    domains();
    workOutAvailability();
}

// The bytes are the single source: the map is written to JSON keyed by domain and goes through
// setLookupsData, which also drops the caches. The next lookups() call decodes those bytes afresh.
void Idea::setLookups(const QMap<QString, DomainLookup> &lookups)
{
    QJsonObject object;
    for (auto it = lookups.constBegin(); it != lookups.constEnd(); ++it)
        object.insert(it.key(), it.value().toJson());
    setLookupsData(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The reference leads to the cached list, whose content is replaced when the domains are worked
// out again; copy it to keep it across a change of the idea or the settings.
const QStringList &Idea::domains() const
{
    // The domains follow the name, the idea's own extensions and the default extensions; a list
    // asks for them for every row, so they are worked out again only when one of those changed.
    const quint64 settings = Settings::instance()->generation();
    // Two tests for two kinds of change: the flag falls when the idea itself changes, and the
    // generation moves when the settings do, which no idea is told about.
    if (m_domainsValid && m_domainsSettings == settings)
        return m_domains;
    const QStringList defaults = defaultExtensions();
    const QString label = DomainName::label(m_name);
    // Each domain is built in one allocation: ten thousand ideas make eighty thousand of them.
    const auto domainOf = [&label](const QString &extension) {
        return QString(label % QLatin1Char('.') % extension);
    };
    // With the label "acme", a name that is no full domain, defaults com and io, and own
    // extensions net and com, the primary is "acme.com" and the list becomes "acme.com",
    // "acme.net". This path needs at least one default extension.
    QString primary;
    if (const std::optional<QString> full = DomainName::fullDomain(m_name))
        primary = *full;
    else // the first default extension, even when the idea has its own extensions
        primary = domainOf(defaults.constFirst());
    const std::optional<DomainName::Parts> parts = DomainName::split(primary);
    // The extension may have two parts: for a primary "acme.co.uk" it is "co.uk", and that entry
    // is the one skipped below so the primary is not listed twice.
    const QString primaryExtension = parts ? parts->extension : QString();
    const QStringList &extensions = m_usesCustomExtensions ? m_customExtensions : defaults;
    QStringList domains;
    domains.reserve(extensions.size() + 1);
    // The primary comes first and is present even without extensions; primaryDomain, otherDomains
    // and summaryOf rely on both.
    domains.append(primary);
    for (const QString &extension : extensions) {
        if (extension != primaryExtension)
            domains.append(domainOf(extension));
    }
    m_domains = std::move(domains);
    m_domainsSettings = settings;
    m_domainsValid = true;
    return m_domains;
}

// For changes of the name or extensions. A count of -1 and an empty availability mean "not worked
// out". The lookups stay, since they are stored by domain and may still fit the new list.
void Idea::forgetDerived()
{
    m_domainsValid = false;
    m_availableCount = -1;
    m_primaryAvailability.reset();
}

// The result has the length and order of the given domains, with a pending entry where nothing is
// stored. Stored lookups for other domains, such as those of an earlier name, are passed over.
QList<DomainLookup> Idea::lookupsFor(const QStringList &domains) const
{
    const QMap<QString, DomainLookup> stored = lookups();
    QList<DomainLookup> list;
    list.reserve(domains.size());
    for (const QString &domain : domains) {
        const auto it = stored.constFind(domain);
        list.append(it != stored.constEnd() ? *it : DomainLookup::pending(domain));
    }
    return list;
}

QString Idea::primaryDomain() const
{
    return domains().constFirst();
}

// The configured list as it is, which may include the primary's own extension; domains() leaves
// that one out.
QStringList Idea::effectiveExtensions() const
{
    return m_usesCustomExtensions ? m_customExtensions : defaultExtensions();
}

QStringList Idea::otherDomains() const
{
    return domains().mid(1);
}

QList<DomainLookup> Idea::allLookups() const
{
    return lookupsFor(domains());
}

DomainLookup Idea::primaryLookup() const
{
    // A list of one keeps the order-preserving lookup in a single place without building entries
    // for the other domains.
    return lookupsFor(domains().mid(0, 1)).constFirst();
}

QList<DomainLookup> Idea::otherLookups() const
{
    return lookupsFor(domains().mid(1));
}

namespace {
// The available count and the primary availability of `domains` (the primary first), given
// each one's stored availability. Pending lookups never count, so only the stored ones are
// looked at.
template<typename Stored>
std::pair<int, Availability> summaryOf(const QStringList &domains, const Stored &stored)
{
    // A domain without a stored lookup compares unequal to available and adds nothing. If the
    // primary has none and two others are stored as available, the result is (2, checking).
    int count = 0;
    for (const QString &domain : domains)
        count += stored(domain) == Availability::available ? 1 : 0;
    return {count, stored(domains.constFirst()).value_or(Availability::checking)};
}

std::optional<Availability> storedIn(const LookupMapReader::Availabilities &summary, const QString &domain)
{
    // A linear scan that compares each entry's text in place, without making a QString for it.
    for (const LookupMapReader::AvailabilityEntry &entry : summary) {
        if (QLatin1StringView(entry.domain) == domain)
            return entry.availability;
    }
    return std::nullopt;
}

std::optional<Availability> storedIn(const QMap<QString, DomainLookup> &lookups, const QString &domain)
{
    const auto it = lookups.constFind(domain);
    return it != lookups.constEnd() ? std::optional(it->availability) : std::nullopt;
}
} // namespace

// Takes the cheapest source at hand: records already decoded, else the bytes read for
// availabilities alone, else a full decode that is kept for later lookups() calls. An idea without
// stored bytes takes the last path and gets a count of 0 and a primary that is checking.
void Idea::workOutAvailability() const
{
    const QStringList &all = domains();
    loadEncoded();
    // The availabilities straight from the bytes when they are in our writer's form; the
    // decoded records when they are at hand already or the form needs the general reader.
    std::optional<LookupMapReader::Availabilities> summary;
    if (!m_decodedLookups && m_lookupsData)
        summary = LookupMapReader::readAvailabilities(*m_lookupsData);
    if (!summary && !m_decodedLookups)
        m_decodedLookups = decodeLookups(m_lookupsData);
    if (summary)
        keepAvailability(summaryOf(all, [&](const QString &domain) { return storedIn(*summary, domain); }));
    else
        keepAvailability(summaryOf(all, [&](const QString &domain) { return storedIn(*m_decodedLookups, domain); }));
}

// The same result from bytes the caller holds. Neither the idea's own bytes nor its decoded
// records are loaded, read or replaced, so the view must hold this idea's stored lookups for the
// kept values to be right.
void Idea::workOutAvailabilityFrom(QByteArrayView stored) const
{
    const QStringList &all = domains();
    if (const std::optional<LookupMapReader::Availabilities> summary = LookupMapReader::readAvailabilities(stored)) {
        keepAvailability(summaryOf(all, [&](const QString &domain) { return storedIn(*summary, domain); }));
        return;
    }
    // No stored lookups (an empty view) read as the general reader reads absent bytes.
    const QMap<QString, DomainLookup> lookups = stored.isEmpty() ? QMap<QString, DomainLookup>()
                                                                 : LookupMapReader::read(stored.toByteArray());
    keepAvailability(summaryOf(all, [&](const QString &domain) { return storedIn(lookups, domain); }));
}

// Both values get the current generation because both depend on the domain list: new default
// extensions make them stale although the lookups are unchanged.
void Idea::keepAvailability(std::pair<int, Availability> summary) const
{
    const quint64 settings = Settings::instance()->generation();
    m_availableCount = summary.first;
    m_availableCountSettings = settings;
    m_primaryAvailability = summary.second;
    m_primaryAvailabilitySettings = settings;
}

// Tells whether both values can be answered from the cache, without triggering the work or a load
// itself.
bool Idea::hasAvailability() const
{
    const quint64 settings = Settings::instance()->generation();
    return m_availableCount >= 0 && m_availableCountSettings == settings && m_primaryAvailability
        && m_primaryAvailabilitySettings == settings;
}

int Idea::availableCount() const
{
    const quint64 settings = Settings::instance()->generation();
    if (m_availableCount < 0 || m_availableCountSettings != settings)
        workOutAvailability();
    return m_availableCount;
}

Availability Idea::primaryAvailability() const
{
    const quint64 settings = Settings::instance()->generation();
    if (!m_primaryAvailability || m_primaryAvailabilitySettings != settings)
        workOutAvailability();
    // Holds a value here: either it was current, or workOutAvailability has just set it through
    // keepAvailability.
    return *m_primaryAvailability;
}

// Works on the filtered list and stores it through setCollections, so a toggle also clears out
// dead members and announces the change. Removal takes out repeated entries too.
void Idea::toggleCollection(Project *collection)
{
    if (!collection)
        return;
    QList<Project *> list = collections();
    if (list.contains(collection))
        list.removeAll(collection);
    else
        list.append(collection);
    setCollections(list);
}

QList<Project *> Idea::sortedCollections() const
{
    // Qt's collator ignores numeric mode for the C locale, so a user without a locale still
    // gets digit runs compared by value through the root-like English collation.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<Project *> list = collections();
    // Numeric mode puts "List 2" before "List 10". Names that compare equal, such as "Work" and
    // "work", keep their stored order because the sort is stable.
    std::stable_sort(list.begin(), list.end(), [&collator](const Project *a, const Project *b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
    return list;
}

QVariant Idea::lookupsDataValue() const
{
    return variantOf(lookupsData());
}

void Idea::setLookupsDataValue(const QVariant &value)
{
    setLookupsData(optionalOf<QByteArray>(value));
}

const RowFields<Idea> &Idea::rowFields()
{
    // Pairs each stored property with its column, as in "createdAt" with created_at, and is built
    // once. The last list names the encoded column, which is read and bound apart by readEncoded
    // and bindEncoded.
    static const RowFields<Idea> fields{
        QStringLiteral("idea"),
        {
            rowField<&Idea::m_name>("name", QStringLiteral("name")),
            rowField<&Idea::m_notes>("notes", QStringLiteral("notes")),
            rowField<&Idea::m_createdAt>("createdAt", QStringLiteral("created_at")),
            rowField<&Idea::m_tags>("tags", QStringLiteral("tags")),
            rowField<&Idea::m_usesCustomExtensions>("usesCustomExtensions", QStringLiteral("uses_custom_extensions")),
            rowField<&Idea::m_customExtensions>("customExtensions", QStringLiteral("custom_extensions")),
            rowField<&Idea::m_isFavorite>("isFavorite", QStringLiteral("is_favorite")),
            rowField<&Idea::m_isArchived>("isArchived", QStringLiteral("is_archived")),
            rowField<&Idea::m_lastCheckedAt>("lastCheckedAt", QStringLiteral("last_checked_at")),
            // The legacy collection is stored by its id and resolved by the context once all is loaded.
            {"project", QStringLiteral("project_id"),
             [](Idea &idea, const Statement &row, int column) {
                 // Zero means no project. Only the id is noted here, because the project itself
                 // may not have been loaded yet.
                 idea.m_loadedProjectId = row.isNull(column) ? 0 : row.integer(column);
             },
             [](const Idea &idea, Statement &statement, int column) {
                 const Project *project = idea.m_project.data();
                 // Only a project that has an id and is not deleted can be referred to; otherwise
                 // the column becomes NULL. A new project therefore needs its id before the idea's
                 // row is bound.
                 if (project && project->id() > 0 && !project->isDeleted())
                     statement.bindInt(column, project->id());
                 else
                     statement.bindNull(column);
             }},
        },
        {
            {"lookupsData", QStringLiteral("lookups_data")},
        },
    };
    return fields;
}

// Takes the bytes from the given column and drops what was derived from earlier ones. This is
// loading, not editing, so no signal is sent.
void Idea::readEncoded(const Statement &row, int first)
{
    m_lookupsData = row.blob(first);
    m_decodedLookups.reset();
    m_availableCount = -1;
    m_primaryAvailability.reset();
}

// Frees the bytes and records but keeps the count and primary availability, which still describe
// the saved data, so list rows need no reload. The getters that need the bytes call loadEncoded
// first.
void Idea::releaseSavedEncoded()
{
    m_lookupsData.reset();
    m_decodedLookups.reset();
}

void Idea::bindEncoded(Statement &statement, int first) const
{
    statement.bindBlob(first, m_lookupsData);
}
