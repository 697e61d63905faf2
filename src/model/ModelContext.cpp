#include "ModelContext.h"

#include "DomainEvent.h"
#include "Idea.h"
#include "OwnedDomain.h"
#include "ParallelWork.h"
#include "Project.h"
#include "RowFields.h"
#include "WatchedDomain.h"

#include <QMap>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <utility>

#include <sqlite3.h>

template<typename T>
struct ModelContext::Registry
{
    // Loaded or inserted and not removed, by id. A hash: the identity map is asked for every row
    // of every fetch, and an ordered map's cost per row grew with the number of rows held.
    QHash<qint64, T *> live;
    // Pending inserts, in insertion order.
    QList<T *> inserted;
    // Stored objects removed since the last save.
    QList<T *> removed;
    QSet<qint64> removedIds;
    qint64 nextId = 1;
    bool allLoaded = false;
};

namespace {
template<typename T>
ModelEntity entityOf();
template<>
ModelEntity entityOf<Idea>() { return ModelEntity::Idea; }
template<>
ModelEntity entityOf<Project>() { return ModelEntity::Project; }
template<>
ModelEntity entityOf<WatchedDomain>() { return ModelEntity::WatchedDomain; }
template<>
ModelEntity entityOf<OwnedDomain>() { return ModelEntity::OwnedDomain; }
template<>
ModelEntity entityOf<DomainEvent>() { return ModelEntity::DomainEvent; }

// The SQL of each model class, built once from its column lists.
template<typename T>
struct Sql
{
    static QStringList names(const QList<std::pair<QByteArray, QString>> &columns)
    {
        QStringList list;
        for (const auto &column : columns)
            list.append(column.second);
        return list;
    }
    static bool hasEncoded() { return !T::rowFields().columns().encoded.isEmpty(); }
    // The plain columns, id first.
    static const QString &select()
    {
        static const QString sql = QStringLiteral("SELECT id, %1 FROM %2")
                                       .arg(names(T::rowFields().columns().columns).join(QLatin1String(", ")), T::rowFields().columns().table);
        return sql;
    }
    static const QString &selectEncoded()
    {
        static const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                                       .arg(names(T::rowFields().columns().encoded).join(QLatin1String(", ")), T::rowFields().columns().table);
        return sql;
    }
    // Plain columns, then encoded ones.
    static const QString &insert()
    {
        static const QString sql = [] {
            const QStringList columns = QStringList{QStringLiteral("id")} + names(T::rowFields().columns().columns)
                + names(T::rowFields().columns().encoded);
            return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(T::rowFields().columns().table, columns.join(QLatin1String(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QLatin1String(", ")));
        }();
        return sql;
    }
    // Never an upsert: a row that is gone stays gone.
    static QString update(const QList<std::pair<QByteArray, QString>> &columns)
    {
        QStringList assignments;
        for (const QString &column : names(columns))
            assignments.append(column + QLatin1String(" = ?"));
        return QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(T::rowFields().columns().table, assignments.join(QLatin1String(", ")));
    }
    static const QString &updatePlain()
    {
        static const QString sql = update(T::rowFields().columns().columns);
        return sql;
    }
    static const QString &updateEncoded()
    {
        static const QString sql = update(T::rowFields().columns().encoded);
        return sql;
    }
    static const QString &remove()
    {
        static const QString sql = QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(T::rowFields().columns().table);
        return sql;
    }
};

template<typename T>
constexpr bool hasEncodedColumns = requires(T *object, const Statement &row, Statement &stmt) {
    object->readEncoded(row, 0);
    object->bindEncoded(stmt, 1);
};

// How many of the encoded columns, from the first, a list's prefetch reads; the rest stay on
// disk until the object's own loadEncoded(). All of them unless the class names fewer.
template<typename T>
constexpr int listEncodedCount()
{
    if constexpr (requires { T::listEncodedCount; })
        return T::listEncodedCount;
    else
        return -1;
}

// Rows are read by id in batches of one statement shape, so the statement stays prepared; a
// short last batch repeats its last id.
constexpr int idBatch = 128;

// The parameters of one batch: "?,?,…,?".
const QString &idBatchMarks()
{
    static const QString marks = [] {
        QStringList list;
        for (int i = 0; i < idBatch; ++i)
            list.append(QStringLiteral("?"));
        return list.join(QLatin1Char(','));
    }();
    return marks;
}

// The id and the encoded columns a list reads, of one batch of rows.
template<typename T>
const QString &encodedBatchSql()
{
    static const QString sql =
        QStringLiteral("SELECT id, %1 FROM %2 WHERE id IN (%3)")
            .arg(Sql<T>::names(T::rowFields().columns().encoded.mid(0, listEncodedCount<T>())).join(QLatin1String(", ")),
                 T::rowFields().columns().table, idBatchMarks());
    return sql;
}
} // namespace

// ------------------------------------------------------------------------------ construction

ModelContext::ModelContext(std::unique_ptr<Store> store)
    : m_store(std::move(store)),
      m_ideas(std::make_unique<Registry<Idea>>()),
      m_projects(std::make_unique<Registry<Project>>()),
      m_watched(std::make_unique<Registry<WatchedDomain>>()),
      m_owned(std::make_unique<Registry<OwnedDomain>>()),
      m_events(std::make_unique<Registry<DomainEvent>>())
{
    m_ideas->nextId = nextIdFor(Idea::rowFields().columns().table);
    m_projects->nextId = nextIdFor(Project::rowFields().columns().table);
    m_watched->nextId = nextIdFor(WatchedDomain::rowFields().columns().table);
    m_owned->nextId = nextIdFor(OwnedDomain::rowFields().columns().table);
    m_events->nextId = nextIdFor(DomainEvent::rowFields().columns().table);

    m_autosave.setSingleShot(true);
    connect(&m_autosave, &QTimer::timeout, this, [this] {
        if (!save())
            emit autosaveFailed(m_lastError);
    });
    // Damage is found in the middle of a read or a save; listeners hear of it once that is over.
    m_store->setProblemHandler([this] {
        m_autosave.stop();
        QMetaObject::invokeMethod(this, &ModelContext::problemChanged, Qt::QueuedConnection);
    });
}

bool ModelContext::verify()
{
    return m_store->verify();
}

QString ModelContext::problem() const
{
    return m_store->problemText();
}

bool ModelContext::isWritable() const
{
    return m_store->isWritable();
}

std::unique_ptr<ModelContext> ModelContext::open(const QString &path, QString *errorText)
{
    std::unique_ptr<Store> store = Store::open(path, errorText);
    if (!store)
        return nullptr;
    return std::unique_ptr<ModelContext>(new ModelContext(std::move(store)));
}

ModelContext::~ModelContext()
{
    flush();
}

qint64 ModelContext::nextIdFor(const QString &table)
{
    // Ids are handed out at insert, before the row exists, so relationships and callers can
    // use them at once. Starting above both the highest id ever given (AUTOINCREMENT's record)
    // and the highest present keeps them unique for the life of the file.
    Statement stmt = m_store->prepare(
        QStringLiteral("SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = ?1), 0),"
                       " COALESCE((SELECT MAX(id) FROM %1), 0))")
            .arg(table));
    stmt.bindText(1, table);
    if (stmt.step() != SQLITE_ROW)
        return 1;
    return stmt.integer(0) + 1;
}

template<>
ModelContext::Registry<Idea> &ModelContext::registry<Idea>() { return *m_ideas; }
template<>
ModelContext::Registry<Project> &ModelContext::registry<Project>() { return *m_projects; }
template<>
ModelContext::Registry<WatchedDomain> &ModelContext::registry<WatchedDomain>() { return *m_watched; }
template<>
ModelContext::Registry<OwnedDomain> &ModelContext::registry<OwnedDomain>() { return *m_owned; }
template<>
ModelContext::Registry<DomainEvent> &ModelContext::registry<DomainEvent>() { return *m_events; }

// ------------------------------------------------------------------------- insert and remove

namespace {
// Calls f with the object cast to its model class.
template<typename F>
void dispatch(PersistentModel *object, F &&f)
{
    if (auto *idea = qobject_cast<Idea *>(object))
        f(idea);
    else if (auto *project = qobject_cast<Project *>(object))
        f(project);
    else if (auto *watched = qobject_cast<WatchedDomain *>(object))
        f(watched);
    else if (auto *owned = qobject_cast<OwnedDomain *>(object))
        f(owned);
    else if (auto *event = qobject_cast<DomainEvent *>(object))
        f(event);
}
} // namespace

void ModelContext::insert(PersistentModel *object)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!object || object->m_deleted || object->m_context)
        return;
    dispatch(object, [this](auto *typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        Registry<T> &reg = registry<T>();
        typed->m_context = this;
        typed->m_id = reg.nextId++;
        typed->m_pendingInsert = true;
        typed->setParent(this);
        reg.live.insert(typed->m_id, typed);
        reg.inserted.append(typed);
        emit typed->idChanged();
    });

    if (auto *idea = qobject_cast<Idea *>(object)) {
        // The related collections go into the store with the idea.
        const QList<Project *> collections = idea->collections();
        for (Project *collection : collections) {
            if (!collection->context())
                insert(collection);
        }
        if (Project *legacy = idea->project()) {
            if (!legacy->context())
                insert(legacy);
            emit legacy->ideasChanged();
        }
        for (Project *collection : QSet<Project *>(collections.cbegin(), collections.cend()))
            collection->announceMembership();
    }
    scheduleAutosave();
}

void ModelContext::remove(PersistentModel *object)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!object || object->m_context != this || object->m_deleted)
        return;
    dispatch(object, [this](auto *typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        Registry<T> &reg = registry<T>();
        reg.live.remove(typed->m_id);
        if (typed->m_pendingInsert) {
            reg.inserted.removeOne(typed);
            typed->m_pendingInsert = false;
        } else {
            reg.removed.append(typed);
            reg.removedIds.insert(typed->m_id);
        }
    });
    m_dirty.remove(object);
    object->m_deleted = true;
    emit object->isDeletedChanged();

    if (auto *project = qobject_cast<Project *>(object)) {
        // Nullify: loaded ideas let go of the collection now; the rows of ideas not loaded are
        // cleared by the schema's ON DELETE rules when the removal is saved.
        // A copy: the change signals reach code that may fetch, and so grow the identity map.
        const QList<Idea *> loaded = m_ideas->live.values();
        for (Idea *idea : loaded) {
            if (idea->m_project.data() == project)
                idea->setProject(nullptr);
            if (idea->m_collections.contains(project))
                idea->setCollections(idea->collections());
        }
    } else if (auto *idea = qobject_cast<Idea *>(object)) {
        if (Project *legacy = idea->project())
            emit legacy->ideasChanged();
        const QList<Project *> collections = idea->collections();
        for (Project *collection : QSet<Project *>(collections.cbegin(), collections.cend()))
            collection->announceMembership();
    }
    scheduleAutosave();
}

// Encoded records a list does not keep reading (a watch's long check history, an idea's lookups,
// of which a list shows the status of the rows on screen) go back to disk once saved: a sweep
// writes to every item, and keeping each one's record afterwards would grow the application by
// the size of the whole table.
void ModelContext::releaseSavedEncoded(PersistentModel *object)
{
    if (object->m_deleted || object->m_pendingInsert || object->m_encodedPending)
        return;
    dispatch(object, [object](auto *typed) {
        if constexpr (requires { typed->releaseSavedEncoded(); }) {
            typed->releaseSavedEncoded();
            object->m_encodedPending = true;
        }
    });
}

void ModelContext::loadEncoded(PersistentModel *object)
{
    Q_ASSERT(QThread::currentThread() == thread());
    dispatch(object, [this](auto *typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        if constexpr (hasEncodedColumns<T>) {
            Statement &stmt = m_store->cached(Sql<T>::selectEncoded());
            stmt.bindInt(1, typed->m_id);
            // A row deleted meanwhile has nothing to give: the fields stay absent.
            if (stmt.step() == SQLITE_ROW)
                typed->readEncoded(stmt, 0);
            stmt.reset();
        }
    });
}

void ModelContext::objectChanged(PersistentModel *object)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // A pending insert writes its current values anyway.
    if (!object->m_pendingInsert)
        m_dirty.insert(object);
    scheduleAutosave();
}

bool ModelContext::hasChanges() const
{
    return !m_dirty.isEmpty() || !m_ideas->inserted.isEmpty() || !m_ideas->removed.isEmpty()
        || !m_projects->inserted.isEmpty() || !m_projects->removed.isEmpty()
        || !m_watched->inserted.isEmpty() || !m_watched->removed.isEmpty()
        || !m_owned->inserted.isEmpty() || !m_owned->removed.isEmpty()
        || !m_events->inserted.isEmpty() || !m_events->removed.isEmpty();
}

// ---------------------------------------------------------------------------------- autosave

void ModelContext::setAutosaveDelay(std::chrono::milliseconds delay)
{
    m_autosaveDelay = delay;
}

void ModelContext::setAutosaveEnabled(bool enabled)
{
    m_autosaveEnabled = enabled;
    if (!enabled)
        m_autosave.stop();
    else if (hasChanges())
        scheduleAutosave();
}

void ModelContext::scheduleAutosave()
{
    // Not restarted by later edits: a steady stream of edits still reaches the disk within
    // one delay of the first.
    if (m_autosaveEnabled && !m_autosave.isActive() && m_store->isWritable())
        m_autosave.start(m_autosaveDelay);
}

// -------------------------------------------------------------------------------------- save

template<typename T>
bool ModelContext::writeDeletes(ModelEntities *touched)
{
    Registry<T> &reg = registry<T>();
    for (T *object : std::as_const(reg.removed)) {
        Statement &stmt = m_store->cached(Sql<T>::remove());
        stmt.bindInt(1, object->m_id);
        if (stmt.step() != SQLITE_DONE)
            return false;
        *touched |= entityOf<T>();
    }
    return true;
}

template<typename T>
bool ModelContext::writeInserts(ModelEntities *touched)
{
    Registry<T> &reg = registry<T>();
    for (T *object : std::as_const(reg.inserted)) {
        Statement &stmt = m_store->cached(Sql<T>::insert());
        stmt.bindInt(1, object->m_id);
        T::rowFields().bind(*object, stmt, 2);
        if constexpr (hasEncodedColumns<T>)
            object->bindEncoded(stmt, 2 + int(T::rowFields().columns().columns.size()));
        if (stmt.step() != SQLITE_DONE)
            return false;
        *touched |= entityOf<T>();
    }
    return true;
}

template<typename T>
bool ModelContext::writeUpdates(ModelEntities *touched, QList<PersistentModel *> *vanished)
{
    const int idParameter = int(T::rowFields().columns().columns.size()) + 1;
    for (PersistentModel *changed : std::as_const(m_dirty)) {
        T *object = qobject_cast<T *>(changed);
        if (!object || object->m_deleted || object->m_pendingInsert)
            continue;
        Statement &stmt = m_store->cached(Sql<T>::updatePlain());
        T::rowFields().bind(*object, stmt, 1);
        stmt.bindInt(idParameter, object->m_id);
        if (stmt.step() != SQLITE_DONE)
            return false;
        if (sqlite3_changes(m_store->handle()) == 0) {
            vanished->append(object); // deleted behind our back: nothing is written for it
            continue;
        }
        *touched |= entityOf<T>();
        if constexpr (hasEncodedColumns<T>) {
            // The encoded records are written only when they changed: an edited note must not
            // rewrite a long history.
            if (object->m_encodedChanged) {
                Statement &encoded = m_store->cached(Sql<T>::updateEncoded());
                object->bindEncoded(encoded, 1);
                encoded.bindInt(int(T::rowFields().columns().encoded.size()) + 1, object->m_id);
                if (encoded.step() != SQLITE_DONE)
                    return false;
            }
        }
    }
    return true;
}

bool ModelContext::writeCollections(Idea *idea)
{
    Statement &clear = m_store->cached(QStringLiteral("DELETE FROM idea_collection WHERE idea_id = ?"));
    clear.bindInt(1, idea->m_id);
    if (clear.step() != SQLITE_DONE)
        return false;
    const QList<Project *> collections = idea->collections();
    for (int position = 0; position < collections.size(); ++position) {
        Statement &link = m_store->cached(
            QStringLiteral("INSERT INTO idea_collection (idea_id, position, project_id) VALUES (?, ?, ?)"));
        link.bindInt(1, idea->m_id);
        link.bindInt(2, position);
        link.bindInt(3, collections.at(position)->m_id);
        if (link.step() != SQLITE_DONE)
            return false;
    }
    return true;
}

template<typename T>
void ModelContext::commitRegistry()
{
    Registry<T> &reg = registry<T>();
    for (T *object : std::as_const(reg.inserted)) {
        object->m_encodedChanged = false;
        object->m_pendingInsert = false;
    }
    reg.inserted.clear();
    reg.removed.clear();
    reg.removedIds.clear();
}

template<typename T>
bool ModelContext::hasStructuralChanges() const
{
    const Registry<T> &reg = const_cast<ModelContext *>(this)->registry<T>();
    return !reg.inserted.isEmpty() || !reg.removed.isEmpty();
}

bool ModelContext::save()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_saving || !hasChanges())
        return !m_saving;
    if (!m_store->isWritable()) {
        m_lastError = m_store->problemText();
        return false;
    }
    m_saving = true;
    m_autosave.stop();

    ModelEntities touched;
    QList<PersistentModel *> vanished;
    SaveSummary summary;
    if (hasStructuralChanges<Idea>())
        summary.structural |= ModelEntity::Idea;
    if (hasStructuralChanges<Project>())
        summary.structural |= ModelEntity::Project;
    if (hasStructuralChanges<WatchedDomain>())
        summary.structural |= ModelEntity::WatchedDomain;
    if (hasStructuralChanges<OwnedDomain>())
        summary.structural |= ModelEntity::OwnedDomain;
    if (hasStructuralChanges<DomainEvent>())
        summary.structural |= ModelEntity::DomainEvent;
    bool ok = m_store->begin();
    ok = ok && writeDeletes<Idea>(&touched) && writeDeletes<Project>(&touched)
        && writeDeletes<WatchedDomain>(&touched) && writeDeletes<OwnedDomain>(&touched)
        && writeDeletes<DomainEvent>(&touched);
    // Collections before ideas, so the ideas' references find their rows.
    ok = ok && writeInserts<Project>(&touched) && writeInserts<Idea>(&touched)
        && writeInserts<WatchedDomain>(&touched) && writeInserts<OwnedDomain>(&touched)
        && writeInserts<DomainEvent>(&touched);
    ok = ok && writeUpdates<Project>(&touched, &vanished) && writeUpdates<Idea>(&touched, &vanished)
        && writeUpdates<WatchedDomain>(&touched, &vanished) && writeUpdates<OwnedDomain>(&touched, &vanished)
        && writeUpdates<DomainEvent>(&touched, &vanished);

    QList<Idea *> linked;
    if (ok) {
        for (Idea *idea : std::as_const(m_ideas->inserted)) {
            if (!idea->m_collections.isEmpty() || idea->m_collectionsChanged)
                linked.append(idea);
        }
        for (PersistentModel *changed : std::as_const(m_dirty)) {
            auto *idea = qobject_cast<Idea *>(changed);
            if (idea && idea->m_collectionsChanged && !idea->m_deleted && !idea->m_pendingInsert
                && !vanished.contains(idea))
                linked.append(idea);
        }
        for (Idea *idea : std::as_const(linked)) {
            if (!writeCollections(idea)) {
                ok = false;
                break;
            }
        }
        if (!linked.isEmpty())
            touched |= ModelEntity::Idea;
    }
    ok = ok && m_store->commit();

    if (!ok) {
        m_lastError = m_store->lastErrorText();
        m_store->rollback();
        m_saving = false;
        return false;
    }

    for (PersistentModel *object : std::as_const(m_dirty)) {
        if (object->m_deleted || object->m_pendingInsert)
            continue;
        if (vanished.contains(object)) {
            dispatch(object, [&summary](auto *typed) {
                summary.structural |= entityOf<std::remove_pointer_t<decltype(typed)>>();
            });
            continue;
        }
        summary.updated.append(object);
    }
    for (Idea *idea : std::as_const(linked))
        idea->m_collectionsChanged = false;
    for (PersistentModel *object : std::as_const(m_dirty)) {
        object->m_encodedChanged = false;
        if (!vanished.contains(object))
            releaseSavedEncoded(object);
    }
    commitRegistry<Idea>();
    commitRegistry<Project>();
    commitRegistry<WatchedDomain>();
    commitRegistry<OwnedDomain>();
    commitRegistry<DomainEvent>();
    m_dirty.clear();
    m_lastError.clear();
    m_saving = false;

    for (PersistentModel *object : std::as_const(vanished)) {
        dispatch(object, [this](auto *typed) {
            using T = std::remove_pointer_t<decltype(typed)>;
            registry<T>().live.remove(typed->m_id);
        });
        object->m_deleted = true;
        emit object->isDeletedChanged();
    }

    if (touched) {
        // A handler may save again (a fetch saves what is pending): that save reports its own
        // summary to its own handlers, and the handlers of this one still read this one.
        SaveSummary outer = std::exchange(m_lastSave, std::move(summary));
        emit changed(touched);
        m_lastSave = std::move(outer);
    }
    return true;
}

bool ModelContext::flush()
{
    return hasChanges() ? save() : true;
}

// ------------------------------------------------------------------------------------- fetch

template<typename T>
T *ModelContext::materialize(const Statement &row, QList<T *> *created)
{
    Registry<T> &reg = registry<T>();
    const qint64 id = row.integer(0);
    if (T *known = reg.live.value(id))
        return known; // the object in memory is the truth, pending edits included
    if (reg.removedIds.contains(id))
        return nullptr;
    auto *object = new T(this);
    T::rowFields().read(*object, row, 1);
    object->m_context = this;
    object->m_id = id;
    object->m_encodedPending = hasEncodedColumns<T>;
    reg.live.insert(id, object);
    created->append(object);
    return object;
}

void ModelContext::resolveIdeaRelations(const QList<Idea *> &ideas)
{
    if (ideas.isEmpty())
        return;
    ensureAllLoaded<Project>();

    QHash<qint64, QList<Project *>> links;
    auto addLink = [&](qint64 ideaId, qint64 projectId) {
        if (Project *project = m_projects->live.value(projectId))
            links[ideaId].append(project);
    };
    if (ideas.size() > 64) {
        // One pass over the whole link table beats a query per idea for a big fetch.
        QSet<qint64> wanted;
        for (const Idea *idea : ideas)
            wanted.insert(idea->m_id);
        Statement &stmt = m_store->cached(
            QStringLiteral("SELECT idea_id, project_id FROM idea_collection ORDER BY idea_id, position"));
        while (stmt.step() == SQLITE_ROW) {
            if (wanted.contains(stmt.integer(0)))
                addLink(stmt.integer(0), stmt.integer(1));
        }
    } else {
        for (const Idea *idea : ideas) {
            Statement &stmt = m_store->cached(
                QStringLiteral("SELECT project_id FROM idea_collection WHERE idea_id = ? ORDER BY position"));
            stmt.bindInt(1, idea->m_id);
            while (stmt.step() == SQLITE_ROW)
                addLink(idea->m_id, stmt.integer(0));
        }
    }
    for (Idea *idea : ideas) {
        Project *legacy = idea->m_loadedProjectId ? m_projects->live.value(idea->m_loadedProjectId) : nullptr;
        idea->loadRelations(legacy, links.value(idea->m_id));
        idea->m_loadedProjectId = 0;
    }
}

template<typename T>
void ModelContext::ensureAllLoaded()
{
    Registry<T> &reg = registry<T>();
    if (reg.allLoaded)
        return;
    // No save first: rows already in memory are taken from memory, pending removals are
    // skipped, and pending inserts are in memory already.
    QList<T *> created;
    const quint64 failures = m_store->failureCount();
    Statement &stmt = m_store->cached(Sql<T>::select());
    while (stmt.step() == SQLITE_ROW)
        materialize<T>(stmt, &created);
    // A table read only in part is not all of it: rows not reached are looked up again later.
    reg.allLoaded = m_store->failureCount() == failures;
    if constexpr (std::is_same_v<T, Idea>)
        resolveIdeaRelations(created);
}

template<typename T>
void ModelContext::loadRows(QList<qint64> ids)
{
    // In id order, so SQLite walks the table forwards.
    constexpr int batch = idBatch;
    std::sort(ids.begin(), ids.end());
    static const QString batchSql = Sql<T>::select() + QStringLiteral(" WHERE id IN (%1)").arg(idBatchMarks());
    QList<T *> created;
    created.reserve(ids.size());
    for (qsizetype first = 0; first < ids.size(); first += batch) {
        Statement &stmt = m_store->cached(batchSql);
        // A short last batch repeats its last id; the identity map ignores the repeat.
        for (int i = 0; i < batch; ++i)
            stmt.bindInt(i + 1, ids.at(qMin(first + i, ids.size() - 1)));
        while (stmt.step() == SQLITE_ROW)
            materialize<T>(stmt, &created);
    }
    if constexpr (std::is_same_v<T, Idea>)
        resolveIdeaRelations(created);
}

template<typename T>
void ModelContext::prefetchEncoded(const QList<T *> &objects)
{
    if constexpr (hasEncodedColumns<T>) {
        constexpr int batch = idBatch;
        constexpr bool partial = listEncodedCount<T>() >= 0;
        const QString &batchSql = encodedBatchSql<T>();
        QHash<qint64, T *> pending;
        QList<qint64> ids;
        for (T *object : objects) {
            if (object->m_encodedPending && !object->m_pendingInsert) {
                pending.insert(object->m_id, object);
                ids.append(object->m_id);
            }
        }
        std::sort(ids.begin(), ids.end());
        for (qsizetype first = 0; first < ids.size(); first += batch) {
            Statement &stmt = m_store->cached(batchSql);
            for (int i = 0; i < batch; ++i)
                stmt.bindInt(i + 1, ids.at(qMin(first + i, ids.size() - 1)));
            while (stmt.step() == SQLITE_ROW) {
                T *object = pending.value(stmt.integer(0));
                if constexpr (partial) {
                    // The rest is still to be read: the object stays pending.
                    if (object && object->m_encodedPending)
                        object->readListEncoded(stmt, 1);
                } else if (object && object->m_encodedPending) {
                    object->readEncoded(stmt, 1);
                    object->m_encodedPending = false;
                }
            }
        }
        // A row deleted meanwhile gave nothing: its fields stay absent, as a single load leaves them.
        if constexpr (!partial) {
            for (T *object : std::as_const(pending))
                object->m_encodedPending = false;
        }

        // Decoding: each object decodes only into itself, so the objects are shared out among
        // threads. The main thread waits; nothing else touches them meanwhile.
        std::atomic<qsizetype> next{0};
        const qsizetype count = objects.size();
        auto work = [&] {
            constexpr qsizetype step = 32;
            for (qsizetype begin; (begin = next.fetch_add(step)) < count;) {
                for (qsizetype i = begin; i < std::min(count, begin + step); ++i)
                    objects.at(i)->decodeEncoded();
            }
        };
        runOnThreads(std::clamp<qsizetype>(count / 256, 1, std::max(1, QThread::idealThreadCount())), work);
    } else {
        Q_UNUSED(objects);
    }
}

template<typename T>
QList<T *> ModelContext::fetch(const FetchDescriptor &descriptor)
{
    return tryFetch<T>(descriptor).value_or(QList<T *>());
}

template<typename T>
std::optional<QList<T *>> ModelContext::tryFetch(const FetchDescriptor &descriptor)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The predicate and the order are evaluated by SQLite, so what is pending goes first.
    flush();

    // Two steps: filter, sort and limit on ids alone (the sort then carries no blobs), and
    // read only the rows that are not in memory yet, so fetching a list again is cheap.
    const EntityColumns &entity = T::rowFields().columns();
    QString sql = QStringLiteral("SELECT id FROM %1").arg(entity.table);
    QVariantList bindings;
    if (!descriptor.predicate.matchesAll()) {
        sql.append(QLatin1String(" WHERE "));
        if (!descriptor.predicate.toSql(entity, &sql, &bindings)) {
            qWarning("ModelContext: a predicate names a property %s does not have", qPrintable(entity.table));
            return {};
        }
    }
    QStringList order;
    for (const SortDescriptor &sort : descriptor.sortBy) {
        const QString column = entity.column(sort.property);
        if (column.isEmpty()) {
            qWarning("ModelContext: cannot sort %s by %s", qPrintable(entity.table), sort.property.constData());
            return {};
        }
        order.append(column + (sort.caseInsensitive ? QLatin1String(" COLLATE NOCASE") : QLatin1String(""))
                     + (sort.order == Qt::AscendingOrder ? QLatin1String(" ASC") : QLatin1String(" DESC")));
    }
    order.append(QStringLiteral("id ASC"));
    sql.append(QLatin1String(" ORDER BY ")).append(order.join(QLatin1String(", ")));
    if (descriptor.limit >= 0 || descriptor.offset > 0) {
        sql.append(QLatin1String(" LIMIT ? OFFSET ?"));
        bindings.append(descriptor.limit >= 0 ? descriptor.limit : -1);
        bindings.append(qMax(0, descriptor.offset));
    }

    // Any read that fails on the way, the rows' own included, fails the whole fetch: a list cut
    // short by a damaged page would pass for the whole list.
    const quint64 failures = m_store->failureCount();
    Statement &stmt = m_store->cached(sql);
    for (int i = 0; i < bindings.size(); ++i)
        stmt.bindVariant(i + 1, bindings.at(i));
    QList<qint64> ids;
    QList<qint64> missing;
    Registry<T> &reg = registry<T>();
    while (stmt.step() == SQLITE_ROW) {
        const qint64 id = stmt.integer(0);
        ids.append(id);
        if (!reg.live.contains(id) && !reg.removedIds.contains(id))
            missing.append(id);
    }
    if (!missing.isEmpty() && m_store->failureCount() == failures)
        loadRows<T>(missing);
    if (m_store->failureCount() != failures) {
        m_lastError = m_store->lastErrorText();
        qWarning("ModelContext: fetching %s failed: %s", qPrintable(entity.table), qPrintable(m_lastError));
        return std::nullopt;
    }

    QList<T *> result;
    result.reserve(ids.size());
    for (qint64 id : std::as_const(ids)) {
        if (T *object = reg.live.value(id))
            result.append(object);
    }
    if (descriptor.prefetchEncoded)
        prefetchEncoded<T>(result);
    return result;
}

template<typename T>
int ModelContext::fetchCount(const Predicate &predicate)
{
    Q_ASSERT(QThread::currentThread() == thread());
    flush();
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ").arg(T::rowFields().columns().table);
    QVariantList bindings;
    if (!predicate.toSql(T::rowFields().columns(), &sql, &bindings))
        return 0;
    Statement &stmt = m_store->cached(sql);
    for (int i = 0; i < bindings.size(); ++i)
        stmt.bindVariant(i + 1, bindings.at(i));
    const int count = stmt.step() == SQLITE_ROW ? int(stmt.integer(0)) : 0;
    stmt.reset();
    return count;
}

template<typename T>
T *ModelContext::byId(qint64 id)
{
    Q_ASSERT(QThread::currentThread() == thread());
    Registry<T> &reg = registry<T>();
    if (T *known = reg.live.value(id))
        return known;
    if (id <= 0 || reg.removedIds.contains(id) || reg.allLoaded)
        return nullptr;
    Statement &stmt = m_store->cached(Sql<T>::select() + QLatin1String(" WHERE id = ?"));
    stmt.bindInt(1, id);
    if (stmt.step() != SQLITE_ROW)
        return nullptr;
    QList<T *> created;
    T *object = materialize<T>(stmt, &created);
    stmt.reset();
    if constexpr (std::is_same_v<T, Idea>)
        resolveIdeaRelations(created);
    return object;
}

Idea *ModelContext::ideaById(qint64 id)
{
    return byId<Idea>(id);
}

Project *ModelContext::projectById(qint64 id)
{
    return byId<Project>(id);
}

WatchedDomain *ModelContext::watchedDomainById(qint64 id)
{
    return byId<WatchedDomain>(id);
}

OwnedDomain *ModelContext::ownedDomainById(qint64 id)
{
    return byId<OwnedDomain>(id);
}

DomainEvent *ModelContext::eventById(qint64 id)
{
    return byId<DomainEvent>(id);
}

namespace {
void sortById(QList<Idea *> *ideas)
{
    std::sort(ideas->begin(), ideas->end(), [](const Idea *a, const Idea *b) { return a->id() < b->id(); });
}
} // namespace

QList<Idea *> ModelContext::membersOf(const Project *project)
{
    ensureAllLoaded<Idea>();
    QList<Idea *> members;
    for (Idea *idea : std::as_const(m_ideas->live)) {
        for (const QPointer<Project> &collection : std::as_const(idea->m_collections)) {
            if (collection.data() == project) {
                members.append(idea);
                break;
            }
        }
    }
    sortById(&members);
    return members;
}

QList<Idea *> ModelContext::legacyIdeasOf(const Project *project)
{
    ensureAllLoaded<Idea>();
    QList<Idea *> ideas;
    for (Idea *idea : std::as_const(m_ideas->live)) {
        if (idea->m_project.data() == project)
            ideas.append(idea);
    }
    sortById(&ideas);
    return ideas;
}

void ModelContext::prefetchAvailability(const QList<Idea *> &ideas)
{
    Q_ASSERT(QThread::currentThread() == thread());
    QList<Idea *> wanted;
    QHash<qint64, Idea *> unread;
    for (Idea *idea : ideas) {
        if (idea->hasAvailability())
            continue;
        wanted.append(idea);
        if (idea->m_encodedPending && !idea->m_pendingInsert)
            unread.insert(idea->m_id, idea);
    }

    // Ten thousand ideas hold some 20 MB of lookups. Copied into fresh memory they cost more than
    // reading them, and the copies would stay for nothing: a list needs the two values, not the
    // records. So several read-only connections share the unread ideas out and work each one's
    // values out in place, in SQLite's own mapped pages. The ideas were never changed in memory
    // (their lookups are unread), so what is committed is what they hold; with a transaction
    // open, or a store that is read-only or damaged, they go the usual way below, as does
    // whatever a connection could not read.
    constexpr qsizetype fewest = 512;
    if (unread.size() >= fewest && m_store->isWritable() && sqlite3_get_autocommit(m_store->handle())) {
        QList<qint64> ids = unread.keys();
        std::sort(ids.begin(), ids.end());
        // An idea's lookups are its first encoded column: column 1 of a batch.
        constexpr int batch = idBatch;
        const QByteArray sql = encodedBatchSql<Idea>().toUtf8();
        const QByteArray path = m_store->path().toUtf8();
        const QHash<qint64, Idea *> &targets = unread;
        std::atomic<qsizetype> next{0};
        auto work = [&] {
            sqlite3 *db = nullptr;
            sqlite3_stmt *stmt = nullptr;
            const auto close = qScopeGuard([&] {
                sqlite3_finalize(stmt);
                sqlite3_close_v2(db);
            });
            if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK
                || sqlite3_exec(db, "PRAGMA mmap_size=2147418112", nullptr, nullptr, nullptr) != SQLITE_OK
                || sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
                return;
            for (qsizetype first; (first = next.fetch_add(batch)) < ids.size();) {
                sqlite3_reset(stmt);
                // A short last batch repeats its last id; the repeat finds its idea done.
                for (int i = 0; i < batch; ++i)
                    sqlite3_bind_int64(stmt, i + 1, ids.at(qMin(first + i, ids.size() - 1)));
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    const Idea *idea = targets.value(sqlite3_column_int64(stmt, 0));
                    if (!idea || idea->hasAvailability())
                        continue;
                    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, 1));
                    idea->workOutAvailabilityFrom(QByteArrayView(bytes, bytes ? sqlite3_column_bytes(stmt, 1) : 0));
                }
            }
        };
        runOnThreads(std::clamp<qsizetype>(ids.size() / 1024, 2, std::clamp(QThread::idealThreadCount(), 2, 8)), work);
        wanted.removeIf([](const Idea *idea) { return idea->hasAvailability(); });
    }
    // The rest: read (and kept) as any fetch reads them, and worked out on worker threads.
    if (!wanted.isEmpty())
        prefetchEncoded<Idea>(wanted);
}

template std::optional<QList<Idea *>> ModelContext::tryFetch<Idea>(const FetchDescriptor &);
template std::optional<QList<Project *>> ModelContext::tryFetch<Project>(const FetchDescriptor &);
template std::optional<QList<WatchedDomain *>> ModelContext::tryFetch<WatchedDomain>(const FetchDescriptor &);
template std::optional<QList<OwnedDomain *>> ModelContext::tryFetch<OwnedDomain>(const FetchDescriptor &);
template std::optional<QList<DomainEvent *>> ModelContext::tryFetch<DomainEvent>(const FetchDescriptor &);
template QList<Idea *> ModelContext::fetch<Idea>(const FetchDescriptor &);
template QList<Project *> ModelContext::fetch<Project>(const FetchDescriptor &);
template QList<WatchedDomain *> ModelContext::fetch<WatchedDomain>(const FetchDescriptor &);
template QList<OwnedDomain *> ModelContext::fetch<OwnedDomain>(const FetchDescriptor &);
template QList<DomainEvent *> ModelContext::fetch<DomainEvent>(const FetchDescriptor &);
template int ModelContext::fetchCount<Idea>(const Predicate &);
template int ModelContext::fetchCount<Project>(const Predicate &);
template int ModelContext::fetchCount<WatchedDomain>(const Predicate &);
template int ModelContext::fetchCount<OwnedDomain>(const Predicate &);
template int ModelContext::fetchCount<DomainEvent>(const Predicate &);
template Idea *ModelContext::byId<Idea>(qint64);
template Project *ModelContext::byId<Project>(qint64);
template WatchedDomain *ModelContext::byId<WatchedDomain>(qint64);
template OwnedDomain *ModelContext::byId<OwnedDomain>(qint64);
template DomainEvent *ModelContext::byId<DomainEvent>(qint64);
