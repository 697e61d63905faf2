#pragma once

#include "FetchDescriptor.h"
#include "PersistentModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class Idea;
template<typename Entity>
class RowFields;
Q_MOC_INCLUDE("Idea.h")

// A user collection of ideas, shown to the user as a collection.
class Project : public PersistentModel
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(int colorIndex READ colorIndex WRITE setColorIndex NOTIFY colorIndexChanged)
    // Absent: a null QVariant.
    Q_PROPERTY(QVariant colorHex READ colorHexValue WRITE setColorHexValue NOTIFY colorHexChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)
    Q_PROPERTY(QList<Idea *> ideas READ ideas NOTIFY ideasChanged)
    Q_PROPERTY(QList<Idea *> members READ members NOTIFY membersChanged)
    Q_PROPERTY(int activeIdeaCount READ activeIdeaCount NOTIFY activeIdeaCountChanged)

public:
    // Every property at its declared default; the store loads rows through this one.
    explicit Project(QObject *parent = nullptr);
    // A new collection, not yet inserted.
    Project(const QString &name, const QString &notes, int colorIndex, QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes);
    int colorIndex() const { return m_colorIndex; }
    void setColorIndex(int colorIndex);
    std::optional<QString> colorHex() const { return m_colorHex; }
    void setColorHex(const std::optional<QString> &colorHex);
    QDateTime createdAt() const { return m_createdAt; }
    void setCreatedAt(const QDateTime &createdAt);

    // The ideas whose legacy single collection is this one.
    QList<Idea *> ideas() const;
    // The ideas that list this collection in their collections, in id order.
    QList<Idea *> members() const;
    // Members that are not archived; the legacy list does not count.
    int activeIdeaCount() const;

    QVariant colorHexValue() const;
    void setColorHexValue(const QVariant &value);

    // The table and its plain columns, each tied to the member it stores: the context writes
    // its SQL from it, reads rows into objects and binds objects to statements through it.
    static const RowFields<Project> &rowFields();

signals:
    void nameChanged();
    void notesChanged();
    void colorIndexChanged();
    void colorHexChanged();
    void createdAtChanged();
    void ideasChanged();
    void membersChanged();
    void activeIdeaCountChanged();

private:
    friend class Idea;
    friend class ModelContext;
    void announceMembership();

    QString m_name;
    QString m_notes;
    int m_colorIndex = 0;
    std::optional<QString> m_colorHex;
    QDateTime m_createdAt;
};
