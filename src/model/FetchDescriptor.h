#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

// The persisted properties of one model class and the columns that hold them. Predicates and
// sort orders name properties; only names found here ever reach the SQL text.
struct EntityColumns
{
    QString table;
    QList<std::pair<QByteArray, QString>> columns; // property name -> column name
    // The encoded records (BLOBs): read on first use, not with the rest of the row.
    QList<std::pair<QByteArray, QString>> encoded = {};

    // The column of a property ("id" included), or an empty string for an unknown name.
    QString column(const QByteArray &property) const;
};

// A condition over the persisted properties of one model class. Values are carried along and
// bound as SQL parameters, never written into the SQL text; a user's text is safe as a value.
// A default-constructed predicate matches every object.
class Predicate
{
public:
    Predicate() = default;

    static Predicate equal(const QByteArray &property, const QVariant &value);
    static Predicate notEqual(const QByteArray &property, const QVariant &value);
    static Predicate less(const QByteArray &property, const QVariant &value);
    static Predicate lessOrEqual(const QByteArray &property, const QVariant &value);
    static Predicate greater(const QByteArray &property, const QVariant &value);
    static Predicate greaterOrEqual(const QByteArray &property, const QVariant &value);
    // An optional property that is absent (a to-one relationship that is empty).
    static Predicate isAbsent(const QByteArray &property);
    static Predicate isPresent(const QByteArray &property);

    friend Predicate operator&&(const Predicate &a, const Predicate &b);
    friend Predicate operator||(const Predicate &a, const Predicate &b);
    friend Predicate operator!(const Predicate &a);

    bool matchesAll() const { return !m_node; }

    // Appends the SQL condition to sql and its values to bindings. False when the predicate
    // names a property the entity does not have.
    bool toSql(const EntityColumns &entity, QString *sql, QVariantList *bindings) const;

private:
    struct Node;
    explicit Predicate(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    static Predicate comparison(const char *op, const QByteArray &property, const QVariant &value);
    static bool nodeToSql(const Node *node, const EntityColumns &entity, QString *sql, QVariantList *bindings);

    std::shared_ptr<const Node> m_node;
};

struct SortDescriptor
{
    QByteArray property;
    Qt::SortOrder order = Qt::AscendingOrder;
    // ASCII case folding, enough for an index-friendly order; screens that need the user's
    // collation sort in C++.
    bool caseInsensitive = false;
};

// What to fetch: which objects, in which order, and how many. Ties are broken by id, so the
// same fetch always gives the same order.
struct FetchDescriptor
{
    Predicate predicate;
    QList<SortDescriptor> sortBy;
    int limit = -1; // negative: no limit
    int offset = 0;
    // Also load the encoded records (an idea's lookups, a watched domain's lookup and history,
    // an owned domain's health snapshot) of every fetched object, in a few queries, and decode
    // what a list row shows on all cores at once. For lists whose rows show them; otherwise each
    // object reads its records when first asked, one query each.
    bool prefetchEncoded = false;
};
