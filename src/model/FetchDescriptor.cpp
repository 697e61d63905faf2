/*
 * Builds conditions as trees of immutable nodes and renders them as SQL with one placeholder per
 * compared value. Combining predicates shares the existing nodes through their pointers, so
 * neither operand is copied or changed. A null node stands for "matches everything", and the
 * operators simplify around it. Rendering walks the tree depth first, left before right, and adds
 * text and values in the same step, which keeps the nth "?" in line with the nth binding.
 */
#include "FetchDescriptor.h"

QString EntityColumns::column(const QByteArray &property) const
{
    // Answered ahead of the lists, so an entity can leave "id" out of its columns and still be
    // filtered by it.
    if (property == "id")
        return QStringLiteral("id");
    for (const auto &[name, column] : columns) {
        if (name == property)
            return column;
    }
    // Encoded columns can be named too, which lets a condition such as isAbsent on a BLOB run in
    // the database without reading the record.
    for (const auto &[name, column] : encoded) {
        if (name == property)
            return column;
    }
    return {};
}

struct Predicate::Node
{
    enum class Type { Comparison, Absent, Present, And, Or, Not };
    Type type = Type::Comparison;
    // Held as a bare pointer and written into the SQL text as it is, so it must be a string
    // literal holding an operator, as the factories below pass.
    const char *op = "=";
    QByteArray property;
    QVariant value;
    // Both children are used by And and Or; Not uses the left one alone.
    std::shared_ptr<const Node> left;
    std::shared_ptr<const Node> right;
};

Predicate Predicate::comparison(const char *op, const QByteArray &property, const QVariant &value)
{
    auto node = std::make_shared<Node>();
    node->type = Node::Type::Comparison;
    node->op = op;
    node->property = property;
    node->value = value;
    return Predicate(std::move(node));
}

// In SQL a comparison with NULL is not true for any row, so a search for missing values has to go
// through isAbsent.
Predicate Predicate::equal(const QByteArray &property, const QVariant &value)
{
    return comparison("=", property, value);
}

// Rows whose column is NULL do not match "<>" either; join with isAbsent by || where they are
// wanted.
Predicate Predicate::notEqual(const QByteArray &property, const QVariant &value)
{
    return comparison("<>", property, value);
}

Predicate Predicate::less(const QByteArray &property, const QVariant &value)
{
    return comparison("<", property, value);
}

Predicate Predicate::lessOrEqual(const QByteArray &property, const QVariant &value)
{
    return comparison("<=", property, value);
}

Predicate Predicate::greater(const QByteArray &property, const QVariant &value)
{
    return comparison(">", property, value);
}

Predicate Predicate::greaterOrEqual(const QByteArray &property, const QVariant &value)
{
    return comparison(">=", property, value);
}

Predicate Predicate::isAbsent(const QByteArray &property)
{
    auto node = std::make_shared<Node>();
    node->type = Node::Type::Absent;
    node->property = property;
    return Predicate(std::move(node));
}

Predicate Predicate::isPresent(const QByteArray &property)
{
    auto node = std::make_shared<Node>();
    node->type = Node::Type::Present;
    node->property = property;
    return Predicate(std::move(node));
}

// Matching everything is neutral for "and": the other operand comes back with its own node, so a
// filter can be built up from a default-constructed predicate without leaving a "1 AND" in the
// SQL.
Predicate operator&&(const Predicate &a, const Predicate &b)
{
    if (a.matchesAll())
        return b;
    if (b.matchesAll())
        return a;
    auto node = std::make_shared<Predicate::Node>();
    node->type = Predicate::Node::Type::And;
    node->left = a.m_node;
    node->right = b.m_node;
    return Predicate(std::move(node));
}

// Matching everything absorbs the other side of an "or", so the result is again the empty
// predicate and the other condition is dropped.
Predicate operator||(const Predicate &a, const Predicate &b)
{
    if (a.matchesAll() || b.matchesAll())
        return Predicate();
    auto node = std::make_shared<Predicate::Node>();
    node->type = Predicate::Node::Type::Or;
    node->left = a.m_node;
    node->right = b.m_node;
    return Predicate(std::move(node));
}

// There is no shortcut for an operand that matches everything: its null node becomes the left
// child and is rendered as "NOT (1)", which matches no row.
Predicate operator!(const Predicate &a)
{
    auto node = std::make_shared<Predicate::Node>();
    node->type = Predicate::Node::Type::Not;
    node->left = a.m_node;
    return Predicate(std::move(node));
}

// Both outputs are appended to, not cleared. For Idea, equal("isArchived", false) &&
// isAbsent("project") adds "(is_archived = ? AND project_id IS NULL)" and one binding. When the
// result is false, text and values added before the unknown name stay behind, so the caller must
// discard both.
bool Predicate::toSql(const EntityColumns &entity, QString *sql, QVariantList *bindings) const
{
    if (!m_node) {
        sql->append(QLatin1String("1"));
        return true;
    }
    return nodeToSql(m_node.get(), entity, sql, bindings);
}

bool Predicate::nodeToSql(const Node *node, const EntityColumns &entity, QString *sql, QVariantList *bindings)
{
    using Type = Node::Type;
    // Reached through a Not whose operand matches everything.
    if (!node) {
        sql->append(QLatin1String("1"));
        return true;
    }
    switch (node->type) {
    case Type::Comparison:
    case Type::Absent:
    case Type::Present: {
        const QString column = entity.column(node->property);
        // The name is resolved before anything is written for this node, so an unknown property
        // does not get into the text.
        if (column.isEmpty())
            return false;
        sql->append(column);
        if (node->type == Type::Absent) {
            sql->append(QLatin1String(" IS NULL"));
        } else if (node->type == Type::Present) {
            sql->append(QLatin1String(" IS NOT NULL"));
        } else {
            // Text and value are added together; a placeholder without its binding would shift
            // every later value by one.
            sql->append(QLatin1Char(' ')).append(QLatin1String(node->op)).append(QLatin1String(" ?"));
            bindings->append(node->value);
        }
        return true;
    }
    case Type::And:
    case Type::Or:
        // Parentheses around each pair keep the grouping of the tree: without them "(a OR b) AND
        // c" would be read by SQL as "a OR (b AND c)".
        sql->append(QLatin1Char('('));
        if (!nodeToSql(node->left.get(), entity, sql, bindings))
            return false;
        sql->append(node->type == Type::And ? QLatin1String(" AND ") : QLatin1String(" OR "));
        if (!nodeToSql(node->right.get(), entity, sql, bindings))
            return false;
        sql->append(QLatin1Char(')'));
        return true;
    case Type::Not:
        sql->append(QLatin1String("NOT ("));
        if (!nodeToSql(node->left.get(), entity, sql, bindings))
            return false;
        sql->append(QLatin1Char(')'));
        return true;
    }
    return false;
}
