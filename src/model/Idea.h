#pragma once

#include "DomainLookup.h"
#include "FetchDescriptor.h"
#include "PersistentModel.h"
#include "Project.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

class Statement;
template<typename Entity>
class RowFields;

// A name the user may want to register, with its notes, tags, own extensions, collections
// and the last lookup of every domain it stands for. The derived values are worked out from
// the stored fields and the settings and never stored; those a list asks for at every row (the
// domains, the decoded lookups, the available count) stay in memory until an input changes.
class Idea : public PersistentModel
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)
    Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY tagsChanged)
    Q_PROPERTY(bool usesCustomExtensions READ usesCustomExtensions WRITE setUsesCustomExtensions NOTIFY usesCustomExtensionsChanged)
    Q_PROPERTY(QStringList customExtensions READ customExtensions WRITE setCustomExtensions NOTIFY customExtensionsChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite WRITE setIsFavorite NOTIFY isFavoriteChanged)
    Q_PROPERTY(bool isArchived READ isArchived WRITE setIsArchived NOTIFY isArchivedChanged)
    // Absent: a null QVariant.
    Q_PROPERTY(QVariant lookupsData READ lookupsDataValue WRITE setLookupsDataValue NOTIFY lookupsDataChanged)
    // Absent: an invalid QDateTime.
    Q_PROPERTY(QDateTime lastCheckedAt READ lastCheckedAt WRITE setLastCheckedAt NOTIFY lastCheckedAtChanged)
    Q_PROPERTY(Project *project READ project WRITE setProject NOTIFY projectChanged)
    Q_PROPERTY(QList<Project *> collections READ collections WRITE setCollections NOTIFY collectionsChanged)

public:
    // Every property at its declared default; the store loads rows through this one.
    explicit Idea(QObject *parent = nullptr);
    // A new idea, not yet inserted. Giving an extensions list (an empty one too) makes the
    // idea use its own extensions instead of the defaults.
    Idea(const QString &name, const QString &notes, const QStringList &tags,
         const std::optional<QStringList> &extensions = std::nullopt, QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes);
    QDateTime createdAt() const { return m_createdAt; }
    void setCreatedAt(const QDateTime &createdAt);
    QStringList tags() const { return m_tags; }
    void setTags(const QStringList &tags);
    bool usesCustomExtensions() const { return m_usesCustomExtensions; }
    void setUsesCustomExtensions(bool uses);
    QStringList customExtensions() const { return m_customExtensions; }
    void setCustomExtensions(const QStringList &extensions);
    bool isFavorite() const { return m_isFavorite; }
    void setIsFavorite(bool favorite);
    bool isArchived() const { return m_isArchived; }
    void setIsArchived(bool archived);
    std::optional<QByteArray> lookupsData() const;
    void setLookupsData(const std::optional<QByteArray> &data);
    QDateTime lastCheckedAt() const { return m_lastCheckedAt; }
    void setLastCheckedAt(const QDateTime &date);

    // The legacy single collection. Only the start-up migration writes it.
    Project *project() const { return m_project; }
    void setProject(Project *project);
    // The collections the idea belongs to, in order; duplicates are kept.
    QList<Project *> collections() const;
    void setCollections(const QList<Project *> &collections);

    // Domain -> lookup; empty when nothing is stored or the stored data cannot be read.
    QMap<QString, DomainLookup> lookups() const;
    void setLookups(const QMap<QString, DomainLookup> &lookups);

    QString primaryDomain() const;
    QStringList effectiveExtensions() const;
    QStringList otherDomains() const;
    QList<DomainLookup> allLookups() const;
    DomainLookup primaryLookup() const;
    QList<DomainLookup> otherLookups() const;
    int availableCount() const;
    // The primary lookup's availability: "checking" while it was never checked (or the stored
    // lookups cannot be read).
    Availability primaryAvailability() const;
    // Removes every occurrence of the collection, or appends it when absent.
    void toggleCollection(Project *collection);
    // By name, in the user's file-browser order: case ignored, digit runs by value.
    QList<Project *> sortedCollections() const;

    QVariant lookupsDataValue() const;
    void setLookupsDataValue(const QVariant &value);

    // The table and its plain columns, each tied to the member it stores: the context writes
    // its SQL from it, reads rows into objects and binds objects to statements through it.
    static const RowFields<Idea> &rowFields();
    void readEncoded(const Statement &row, int first);
    void bindEncoded(Statement &statement, int first) const;
    // Works out from the loaded lookups bytes what the list rows show, filter and sort by
    // (the domains, the primary availability, the available count). Touches
    // nothing but this object (settings are safe to read anywhere), so a context may run it for
    // many objects on worker threads at once.
    void decodeEncoded() const;
    // Once saved, the lookups go back to disk until the next reader asks for them; the status
    // already worked out from them stays.
    void releaseSavedEncoded();

signals:
    void nameChanged();
    void notesChanged();
    void createdAtChanged();
    void tagsChanged();
    void usesCustomExtensionsChanged();
    void customExtensionsChanged();
    void isFavoriteChanged();
    void isArchivedChanged();
    void lookupsDataChanged();
    void lastCheckedAtChanged();
    void projectChanged();
    void collectionsChanged();

private:
    friend class ModelContext;
    // The primary domain followed by the other domains.
    const QStringList &domains() const;
    void forgetDerived();
    // Works out the primary availability and the available count together, from one reading.
    void workOutAvailability() const;
    // The same from stored bytes that are read here and not kept: the lookups stay unread.
    // Touches nothing but this object, as decodeEncoded().
    void workOutAvailabilityFrom(QByteArrayView stored) const;
    void keepAvailability(std::pair<int, Availability> summary) const;
    // Both values are worked out for the current settings.
    bool hasAvailability() const;
    QList<DomainLookup> lookupsFor(const QStringList &domains) const;
    // Relationship changes made by the context while loading or nullifying.
    void loadRelations(Project *project, const QList<Project *> &collections);
    void replaceCollections(const QList<Project *> &collections);

    QString m_name;
    QString m_notes;
    QDateTime m_createdAt;
    QStringList m_tags;
    bool m_usesCustomExtensions = false;
    QStringList m_customExtensions;
    bool m_isFavorite = false;
    bool m_isArchived = false;
    std::optional<QByteArray> m_lookupsData;
    QDateTime m_lastCheckedAt;
    QPointer<Project> m_project;
    QList<QPointer<Project>> m_collections;

    // Set while loading: the stored legacy collection's id, resolved by the context.
    qint64 m_loadedProjectId = 0;
    // The collection links differ from what is stored.
    bool m_collectionsChanged = false;
    // Decoding is the costly part of every derived value; the map is kept until the bytes change.
    mutable std::optional<QMap<QString, DomainLookup>> m_decodedLookups;
    // Lists show, sort and filter by the domains and the available count, asking for them at
    // every row and comparison: both are kept until the name, the extensions, the lookups or the
    // settings change.
    mutable QStringList m_domains;
    mutable quint64 m_domainsSettings = 0;
    mutable bool m_domainsValid = false;
    mutable int m_availableCount = -1;
    mutable quint64 m_availableCountSettings = 0;
    mutable std::optional<Availability> m_primaryAvailability;
    mutable quint64 m_primaryAvailabilitySettings = 0;
};
