#include "Idea.h"

#include "Clock.h"
#include "DomainName.h"
#include "ModelContext.h"
#include "Project.h"
#include "Settings.h"
#include "Store.h"

#include <QCollator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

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
    m_usesCustomExtensions = extensions.has_value();
    m_customExtensions = extensions.value_or(QStringList());
    m_isFavorite = false;
    m_isArchived = false;
}

void Idea::setName(const QString &name)
{
    m_availableCount = -1;
    assign(m_name, name, &Idea::nameChanged);
}

void Idea::setNotes(const QString &notes)
{
    assign(m_notes, notes, &Idea::notesChanged);
}

void Idea::setCreatedAt(const QDateTime &createdAt)
{
    // A required date: the column refuses "no date", which would fail every later save.
    if (!createdAt.isValid())
        return;
    assign(m_createdAt, createdAt, &Idea::createdAtChanged);
}

void Idea::setTags(const QStringList &tags)
{
    assign(m_tags, tags, &Idea::tagsChanged);
}

void Idea::setUsesCustomExtensions(bool uses)
{
    m_availableCount = -1;
    assign(m_usesCustomExtensions, uses, &Idea::usesCustomExtensionsChanged);
}

void Idea::setCustomExtensions(const QStringList &extensions)
{
    m_availableCount = -1;
    assign(m_customExtensions, extensions, &Idea::customExtensionsChanged);
}

void Idea::setIsFavorite(bool favorite)
{
    assign(m_isFavorite, favorite, &Idea::isFavoriteChanged);
}

void Idea::setIsArchived(bool archived)
{
    if (!assign(m_isArchived, archived, &Idea::isArchivedChanged))
        return;
    const QList<Project *> list = collections();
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
    loadEncoded();
    if (m_lookupsData == data)
        return;
    m_decodedLookups.reset();
    m_availableCount = -1;
    assignEncoded(m_lookupsData, data, &Idea::lookupsDataChanged);
}

void Idea::setLastCheckedAt(const QDateTime &date)
{
    assign(m_lastCheckedAt, date, &Idea::lastCheckedAtChanged);
}

void Idea::setProject(Project *project)
{
    if (project && project->isDeleted())
        project = nullptr;
    Project *previous = m_project.data();
    if (previous == project)
        return;
    m_project = project;
    if (project && context() && !project->context())
        context()->insert(project);
    didChange();
    emit projectChanged();
    if (previous)
        emit previous->ideasChanged();
    if (project)
        emit project->ideasChanged();
}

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
    if (next == m_collections)
        return;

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
        if (!collection->isDeleted())
            collection->announceMembership();
    }
}

void Idea::loadRelations(Project *project, const QList<Project *> &collections)
{
    m_project = project;
    m_collections.clear();
    for (Project *collection : collections)
        m_collections.append(collection);
    m_collectionsChanged = false;
}

QMap<QString, DomainLookup> Idea::lookups() const
{
    loadEncoded();
    if (m_decodedLookups)
        return *m_decodedLookups;
    QMap<QString, DomainLookup> map;
    if (m_lookupsData) {
        const QJsonDocument document = QJsonDocument::fromJson(*m_lookupsData);
        if (document.isObject()) {
            const QJsonObject object = document.object();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                std::optional<DomainLookup> lookup = DomainLookup::fromJson(it.value());
                if (!lookup) {
                    // One unreadable record makes the whole map unreadable.
                    map.clear();
                    break;
                }
                map.insert(it.key(), *lookup);
            }
        }
    }
    m_decodedLookups = map;
    return map;
}

void Idea::setLookups(const QMap<QString, DomainLookup> &lookups)
{
    QJsonObject object;
    for (auto it = lookups.constBegin(); it != lookups.constEnd(); ++it)
        object.insert(it.key(), it.value().toJson());
    setLookupsData(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The default extensions are a setting, read afresh by every derived value; a derived value
// that needs them several times reads them once.
class Idea::Defaults
{
public:
    const QStringList &get()
    {
        if (!m_list)
            m_list = defaultExtensions();
        return *m_list;
    }

private:
    std::optional<QStringList> m_list;
};

QString Idea::primaryDomain(Defaults &defaults) const
{
    if (const std::optional<QString> full = DomainName::fullDomain(m_name))
        return *full;
    // The first default extension, even when the idea has its own extensions.
    return DomainName::label(m_name) + QLatin1Char('.') + defaults.get().constFirst();
}

QStringList Idea::otherDomains(Defaults &defaults) const
{
    const std::optional<DomainName::Parts> parts = DomainName::split(primaryDomain(defaults));
    const QString primaryExtension = parts ? parts->extension : QString();
    const QString label = DomainName::label(m_name);
    QStringList domains;
    for (const QString &extension : m_usesCustomExtensions ? m_customExtensions : defaults.get()) {
        if (extension == primaryExtension)
            continue;
        domains.append(label + QLatin1Char('.') + extension);
    }
    return domains;
}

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
    Defaults defaults;
    return primaryDomain(defaults);
}

QStringList Idea::effectiveExtensions() const
{
    return m_usesCustomExtensions ? m_customExtensions : defaultExtensions();
}

QStringList Idea::otherDomains() const
{
    Defaults defaults;
    return otherDomains(defaults);
}

QList<DomainLookup> Idea::allLookups() const
{
    Defaults defaults;
    return lookupsFor(QStringList{primaryDomain(defaults)} + otherDomains(defaults));
}

DomainLookup Idea::primaryLookup() const
{
    return lookupsFor({primaryDomain()}).constFirst();
}

QList<DomainLookup> Idea::otherLookups() const
{
    return lookupsFor(otherDomains());
}

int Idea::availableCount() const
{
    const quint64 settings = Settings::instance()->generation();
    if (m_availableCount >= 0 && m_availableCountSettings == settings)
        return m_availableCount;
    const QList<DomainLookup> all = allLookups();
    m_availableCount = int(std::count_if(all.cbegin(), all.cend(), [](const DomainLookup &lookup) {
        return lookup.availability == Availability::available;
    }));
    m_availableCountSettings = settings;
    return m_availableCount;
}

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
    std::stable_sort(list.begin(), list.end(), [&collator](const Project *a, const Project *b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
    return list;
}

QVariant Idea::lookupsDataValue() const
{
    const std::optional<QByteArray> data = lookupsData();
    return data ? QVariant(*data) : QVariant();
}

void Idea::setLookupsDataValue(const QVariant &value)
{
    setLookupsData(value.isNull() ? std::nullopt : std::optional<QByteArray>(value.toByteArray()));
}

const EntityColumns &Idea::columns()
{
    static const EntityColumns columns{
        QStringLiteral("idea"),
        {
            {"name", QStringLiteral("name")},
            {"notes", QStringLiteral("notes")},
            {"createdAt", QStringLiteral("created_at")},
            {"tags", QStringLiteral("tags")},
            {"usesCustomExtensions", QStringLiteral("uses_custom_extensions")},
            {"customExtensions", QStringLiteral("custom_extensions")},
            {"isFavorite", QStringLiteral("is_favorite")},
            {"isArchived", QStringLiteral("is_archived")},
            {"lastCheckedAt", QStringLiteral("last_checked_at")},
            {"project", QStringLiteral("project_id")},
        },
        {
            {"lookupsData", QStringLiteral("lookups_data")},
        },
    };
    return columns;
}

void Idea::readRow(const Statement &row, int first)
{
    m_name = row.text(first);
    m_notes = row.text(first + 1);
    m_createdAt = row.date(first + 2);
    m_tags = row.textList(first + 3);
    m_usesCustomExtensions = row.boolean(first + 4);
    m_customExtensions = row.textList(first + 5);
    m_isFavorite = row.boolean(first + 6);
    m_isArchived = row.boolean(first + 7);
    m_lastCheckedAt = row.date(first + 8);
    m_loadedProjectId = row.isNull(first + 9) ? 0 : row.integer(first + 9);
}

void Idea::bindRow(Statement &statement, int first) const
{
    statement.bindText(first, m_name);
    statement.bindText(first + 1, m_notes);
    statement.bindDate(first + 2, m_createdAt);
    statement.bindTextList(first + 3, m_tags);
    statement.bindBool(first + 4, m_usesCustomExtensions);
    statement.bindTextList(first + 5, m_customExtensions);
    statement.bindBool(first + 6, m_isFavorite);
    statement.bindBool(first + 7, m_isArchived);
    statement.bindDate(first + 8, m_lastCheckedAt);
    const Project *project = m_project.data();
    if (project && project->id() > 0 && !project->isDeleted())
        statement.bindInt(first + 9, project->id());
    else
        statement.bindNull(first + 9);
}

void Idea::readEncoded(const Statement &row, int first)
{
    m_lookupsData = row.blob(first);
    m_decodedLookups.reset();
    m_availableCount = -1;
}

void Idea::bindEncoded(Statement &statement, int first) const
{
    statement.bindBlob(first, m_lookupsData);
}
