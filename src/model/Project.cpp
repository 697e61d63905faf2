/*
 * Holds a collection's own fields and asks the context for the ideas tied to it. Setters go
 * through the shared assign helpers, which store, mark changed, then emit. The idea lists are not
 * kept here but requested on each call, so they are empty before insertion and after deletion.
 */
#include "Project.h"

#include "Clock.h"
#include "Idea.h"
#include "ModelContext.h"
#include "RowFields.h"
#include "Store.h"

Project::Project(QObject *parent)
    : PersistentModel(parent), m_createdAt(Clock::now())
{
}

Project::Project(const QString &name, const QString &notes, int colorIndex, QObject *parent)
    : Project(parent)
{
    // Written straight to the members: nothing is marked changed or emitted during construction.
    m_name = name;
    m_notes = notes;
    m_colorIndex = colorIndex;
    m_createdAt = Clock::now();
}

void Project::setName(const QString &name)
{
    assign(m_name, name, &Project::nameChanged);
}

void Project::setNotes(const QString &notes)
{
    assign(m_notes, notes, &Project::notesChanged);
}

void Project::setColorIndex(int colorIndex)
{
    assign(m_colorIndex, colorIndex, &Project::colorIndexChanged);
}

void Project::setColorHex(const std::optional<QString> &colorHex)
{
    assign(m_colorHex, colorHex, &Project::colorHexChanged);
}

void Project::setCreatedAt(const QDateTime &createdAt)
{
    assignRequiredDate(m_createdAt, createdAt, &Project::createdAtChanged);
}

QList<Idea *> Project::ideas() const
{
    if (!context() || isDeleted())
        return {};
    return context()->legacyIdeasOf(this);
}

QList<Idea *> Project::members() const
{
    if (!context() || isDeleted())
        return {};
    return context()->membersOf(this);
}

int Project::activeIdeaCount() const
{
    // Three members with one archived give 2; an uninserted or deleted project gives 0.
    int count = 0;
    for (const Idea *idea : members()) {
        if (!idea->isArchived())
            ++count;
    }
    return count;
}

QVariant Project::colorHexValue() const
{
    return variantOf(m_colorHex);
}

void Project::setColorHexValue(const QVariant &value)
{
    setColorHex(optionalOf<QString>(value));
}

void Project::announceMembership()
{
    // The count is derived from the members, so both signals go out together.
    emit membersChanged();
    emit activeIdeaCountChanged();
}

const RowFields<Project> &Project::rowFields()
{
    // Built on the first call, then shared. An entry's place is its column offset: with first = 1,
    // created_at is read from and bound to column 5.
    static const RowFields<Project> fields{
        QStringLiteral("project"),
        {
            rowField<&Project::m_name>("name", QStringLiteral("name")),
            rowField<&Project::m_notes>("notes", QStringLiteral("notes")),
            rowField<&Project::m_colorIndex>("colorIndex", QStringLiteral("color_index")),
            rowField<&Project::m_colorHex>("colorHex", QStringLiteral("color_hex")),
            rowField<&Project::m_createdAt>("createdAt", QStringLiteral("created_at")),
        },
    };
    return fields;
}

