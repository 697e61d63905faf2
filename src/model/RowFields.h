#pragma once

#include "FetchDescriptor.h"
#include "Store.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// How a member of each stored type goes into a statement and comes back from a row. One
// overload a type, so an entity's column list names members only and the types pick the rest.
namespace RowValue {
inline void read(const Statement &row, int column, QString &value) { value = row.text(column); }
inline void read(const Statement &row, int column, std::optional<QString> &value) { value = row.optionalText(column); }
inline void read(const Statement &row, int column, QStringList &value) { value = row.textList(column); }
inline void read(const Statement &row, int column, QDateTime &value) { value = row.date(column); }
inline void read(const Statement &row, int column, bool &value) { value = row.boolean(column); }
inline void read(const Statement &row, int column, std::optional<bool> &value) { value = row.optionalBool(column); }
inline void read(const Statement &row, int column, int &value) { value = int(row.integer(column)); }
inline void read(const Statement &row, int column, double &value) { value = row.real(column); }

inline void bind(Statement &statement, int column, const QString &value) { statement.bindText(column, value); }
inline void bind(Statement &statement, int column, const std::optional<QString> &value) { statement.bindText(column, value); }
inline void bind(Statement &statement, int column, const QStringList &value) { statement.bindTextList(column, value); }
inline void bind(Statement &statement, int column, const QDateTime &value) { statement.bindDate(column, value); }
inline void bind(Statement &statement, int column, const bool &value) { statement.bindBool(column, value); }
inline void bind(Statement &statement, int column, const std::optional<bool> &value) { statement.bindOptionalBool(column, value); }
inline void bind(Statement &statement, int column, const int &value) { statement.bindInt(column, value); }
inline void bind(Statement &statement, int column, const double &value) { statement.bindDouble(column, value); }
} // namespace RowValue

// One plain column of an entity: the property that predicates and sort orders name, the column
// that holds it, and how the entity's member is read from a row and bound to a statement.
template<typename Entity>
struct RowField
{
    QByteArray property;
    QString column;
    void (*read)(Entity &entity, const Statement &row, int column);
    void (*bind)(const Entity &entity, Statement &statement, int column);
};

namespace RowFieldDetail {
template<typename>
struct MemberPointer;
template<typename Class, typename Type>
struct MemberPointer<Type Class::*>
{
    using Entity = Class;
};
} // namespace RowFieldDetail

// The column of a member that is stored as it is: rowField<&Idea::m_name>("name", "name").
template<auto Member>
RowField<typename RowFieldDetail::MemberPointer<decltype(Member)>::Entity> rowField(QByteArray property, QString column)
{
    using Entity = typename RowFieldDetail::MemberPointer<decltype(Member)>::Entity;
    return {std::move(property), std::move(column),
            [](Entity &entity, const Statement &row, int index) { RowValue::read(row, index, entity.*Member); },
            [](const Entity &entity, Statement &statement, int index) {
                RowValue::bind(statement, index, entity.*Member);
            }};
}

// An entity's table and its plain columns, listed once in their stored order: the column names
// the context writes its SQL from, the reading of a row and the binding of one all come from this
// list, so they cannot drift apart. The encoded columns are only named here; each entity reads
// them itself, as they carry what was decoded from them.
template<typename Entity>
class RowFields
{
public:
    RowFields(QString table, QList<RowField<Entity>> fields, QList<std::pair<QByteArray, QString>> encoded = {})
        : m_fields(std::move(fields))
    {
        m_columns.table = std::move(table);
        m_columns.columns.reserve(m_fields.size());
        for (const RowField<Entity> &field : std::as_const(m_fields))
            m_columns.columns.append({field.property, field.column});
        m_columns.encoded = std::move(encoded);
    }

    const EntityColumns &columns() const { return m_columns; }

    // The plain columns start at `first`, in the listed order.
    void read(Entity &entity, const Statement &row, int first) const
    {
        for (const RowField<Entity> &field : m_fields)
            field.read(entity, row, first++);
    }
    void bind(const Entity &entity, Statement &statement, int first) const
    {
        for (const RowField<Entity> &field : m_fields)
            field.bind(entity, statement, first++);
    }

private:
    QList<RowField<Entity>> m_fields;
    EntityColumns m_columns;
};
