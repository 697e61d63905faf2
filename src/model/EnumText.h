#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Every stored enumeration keeps its texts in one table of (case, text) pairs in case order;
// these read the table both ways. Parsing is exact and case-sensitive: stored texts that
// differ in any way name no case.
template<typename E>
using EnumTextTable = QList<std::pair<E, QString>>;

template<typename E>
QString enumText(const EnumTextTable<E> &table, E value)
{
    for (const auto &[v, text] : table) {
        if (v == value)
            return text;
    }
    return {};
}

template<typename E>
std::optional<E> enumFromText(const EnumTextTable<E> &table, const QString &text)
{
    for (const auto &[v, t] : table) {
        if (t == text)
            return v;
    }
    return std::nullopt;
}

template<typename E>
QList<E> enumValues(const EnumTextTable<E> &table)
{
    QList<E> all;
    all.reserve(table.size());
    for (const auto &entry : table)
        all.append(entry.first);
    return all;
}
