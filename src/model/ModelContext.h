#pragma once

#include "FetchDescriptor.h"
#include "PersistentModel.h"
#include "Store.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class Idea;
class Project;
class WatchedDomain;
class OwnedDomain;
class DomainEvent;

// The model classes, as flags for the change signal.
enum class ModelEntity {
    Idea = 0x1,
    Project = 0x2,
    WatchedDomain = 0x4,
    OwnedDomain = 0x8,
    DomainEvent = 0x10,
};
Q_DECLARE_FLAGS(ModelEntities, ModelEntity)
Q_DECLARE_OPERATORS_FOR_FLAGS(ModelEntities)

// What one save wrote, for lists that redo only the rows of what changed.
struct SaveSummary
{
    // Classes that gained or lost objects (inserts, removals, rows gone meanwhile).
    ModelEntities structural;
    // Stored objects written in place, their links to collections included.
    QList<PersistentModel *> updated;
};

// The main model context: the one place that loads, tracks and saves model objects. It lives
// on the main thread, like every object it holds.
//
// - Identity map: a stored row is materialised once; every fetch and every by-id lookup of it
//   returns the same object.
// - insert(), remove() and property edits are pending until save(), which writes them all in
//   one transaction; a failed save rolls back and keeps them pending.
// - Autosave: any pending change is saved shortly after it was made (autosaveDelay()), so edits
//   made through bound properties reach the disk without anyone calling save(). flush() saves
//   what is still pending; the application calls it on quit, and the destructor calls it too.
// - A fetch first saves what is pending, so its predicate and sort see the objects as they
//   are in memory.
// - changed() is emitted after every save that wrote something, naming the model classes it
//   touched; live list models fetch again on it.
// - A row is only ever updated in place (UPDATE … WHERE id): a late write to an object that
//   was deleted writes nothing and never brings the row back.
class ModelContext : public QObject
{
    Q_OBJECT
    // Why nothing is saved any more, in words for the user: the file is read-only or damaged.
    // Empty while the store takes writes.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(bool isWritable READ isWritable NOTIFY problemChanged)

public:
    // Opens the store at path (creating and migrating it as needed). On failure returns nullptr
    // and a readable reason in errorText.
    static std::unique_ptr<ModelContext> open(const QString &path, QString *errorText);
    ~ModelContext() override;

    Store &store() { return *m_store; }

    // Checks every page of the file; false, and the store damaged, when one is faulty.
    bool verify();
    QString problem() const;
    // False once the store is read-only or damaged: every save is refused from then on, and
    // lastError() says why.
    bool isWritable() const;

    // Takes ownership. Gives the object its id and makes it pending for the next save. Objects
    // it refers to (an idea's collections) that are not yet in the context are inserted too.
    // Inserting an object twice changes nothing; a removed object cannot come back.
    void insert(PersistentModel *object);
    template<typename T>
    T *insert(T *object)
    {
        insert(static_cast<PersistentModel *>(object));
        return object;
    }

    // Marks the object deleted and removes its row at the next save. References to it are
    // nullified: it leaves every idea's collections and legacy collection, and every
    // collection's member lists. Related objects are never deleted.
    void remove(PersistentModel *object);

    // Writes every pending insert, edit and removal in one transaction. Returns false, keeps
    // everything pending and sets lastError() when the store refused.
    bool save();
    // Saves when something is pending; for quit and for code that hands data to another party.
    bool flush();
    bool hasChanges() const;
    QString lastError() const { return m_lastError; }
    // What the save that emits changed() wrote; read it from a handler of changed().
    const SaveSummary &lastSave() const { return m_lastSave; }

    std::chrono::milliseconds autosaveDelay() const { return m_autosaveDelay; }
    void setAutosaveDelay(std::chrono::milliseconds delay);
    bool isAutosaveEnabled() const { return m_autosaveEnabled; }
    void setAutosaveEnabled(bool enabled);

    // The objects that match, or nullopt (and lastError()) when the store could not be read to
    // the end: never part of the list.
    template<typename T>
    std::optional<QList<T *>> tryFetch(const FetchDescriptor &descriptor = {});
    // The same, with a failed fetch as an empty list.
    template<typename T>
    QList<T *> fetch(const FetchDescriptor &descriptor = {});
    template<typename T>
    int fetchCount(const Predicate &predicate = {});
    // Works out what a list sorts and filters the given ideas by (each one's available count and
    // primary availability) for those that lack it, without fetching anything else or saving
    // first. Lookups not in memory yet are read for this and not kept.
    void prefetchAvailability(const QList<Idea *> &ideas);
    // The object with that id, loaded when needed; nullptr when there is none or it was removed.
    template<typename T>
    T *byId(qint64 id);

    Idea *ideaById(qint64 id);
    Project *projectById(qint64 id);
    WatchedDomain *watchedDomainById(qint64 id);
    OwnedDomain *ownedDomainById(qint64 id);
    DomainEvent *eventById(qint64 id);

    // The inverse sides of the idea-collection relationships, in id order.
    QList<Idea *> membersOf(const Project *project);
    QList<Idea *> legacyIdeasOf(const Project *project);

signals:
    void changed(ModelEntities entities);
    void problemChanged();
    // An autosave that failed; the changes stay pending for the next save.
    void autosaveFailed(const QString &error);

private:
    friend class PersistentModel;
    template<typename T>
    struct Registry;

    explicit ModelContext(std::unique_ptr<Store> store);

    void objectChanged(PersistentModel *object);
    void loadEncoded(PersistentModel *object);
    void releaseSavedEncoded(PersistentModel *object);
    void scheduleAutosave();
    template<typename T>
    Registry<T> &registry();
    template<typename T>
    T *materialize(const Statement &row, QList<T *> *created);
    template<typename T>
    void ensureAllLoaded();
    template<typename T>
    void loadRows(QList<qint64> ids);
    template<typename T>
    void prefetchEncoded(const QList<T *> &objects);
    void resolveIdeaRelations(const QList<Idea *> &ideas);
    template<typename T>
    bool writeDeletes(ModelEntities *touched);
    template<typename T>
    bool writeInserts(ModelEntities *touched);
    template<typename T>
    bool writeUpdates(ModelEntities *touched, QList<PersistentModel *> *vanished);
    bool writeCollections(Idea *idea);
    template<typename T>
    void commitRegistry();
    template<typename T>
    bool hasStructuralChanges() const;
    qint64 nextIdFor(const QString &table);

    std::unique_ptr<Store> m_store;
    std::unique_ptr<Registry<Idea>> m_ideas;
    std::unique_ptr<Registry<Project>> m_projects;
    std::unique_ptr<Registry<WatchedDomain>> m_watched;
    std::unique_ptr<Registry<OwnedDomain>> m_owned;
    std::unique_ptr<Registry<DomainEvent>> m_events;
    // Stored objects with edits not yet saved.
    QSet<PersistentModel *> m_dirty;
    QTimer m_autosave;
    std::chrono::milliseconds m_autosaveDelay{500};
    bool m_autosaveEnabled = true;
    bool m_saving = false;
    QString m_lastError;
    SaveSummary m_lastSave;
};
