#include "Project.h"

#include "Clock.h"
#include "Idea.h"
#include "ModelContext.h"
#include "Store.h"

Project::Project(QObject *parent)
    : PersistentModel(parent), m_createdAt(Clock::now())
{
}

Project::Project(const QString &name, const QString &notes, int colorIndex, QObject *parent)
    : Project(parent)
{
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
    // A required date: the column refuses "no date", which would fail every later save.
    if (!createdAt.isValid())
        return;
    assign(m_createdAt, createdAt, &Project::createdAtChanged);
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
    int count = 0;
    for (const Idea *idea : members()) {
        if (!idea->isArchived())
            ++count;
    }
    return count;
}

QVariant Project::colorHexValue() const
{
    return m_colorHex ? QVariant(*m_colorHex) : QVariant();
}

void Project::setColorHexValue(const QVariant &value)
{
    setColorHex(value.isNull() ? std::nullopt : std::optional<QString>(value.toString()));
}

void Project::announceMembership()
{
    emit membersChanged();
    emit activeIdeaCountChanged();
}

const EntityColumns &Project::columns()
{
    static const EntityColumns columns{
        QStringLiteral("project"),
        {
            {"name", QStringLiteral("name")},
            {"notes", QStringLiteral("notes")},
            {"colorIndex", QStringLiteral("color_index")},
            {"colorHex", QStringLiteral("color_hex")},
            {"createdAt", QStringLiteral("created_at")},
        },
    };
    return columns;
}

void Project::readRow(const Statement &row, int first)
{
    m_name = row.text(first);
    m_notes = row.text(first + 1);
    m_colorIndex = int(row.integer(first + 2));
    m_colorHex = row.optionalText(first + 3);
    m_createdAt = row.date(first + 4);
}

void Project::bindRow(Statement &statement, int first) const
{
    statement.bindText(first, m_name);
    statement.bindText(first + 1, m_notes);
    statement.bindInt(first + 2, m_colorIndex);
    statement.bindText(first + 3, m_colorHex);
    statement.bindDate(first + 4, m_createdAt);
}
