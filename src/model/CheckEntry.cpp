/*
 * Turns the checks of a watched domain into JSON and back, singly or as a whole history.
 * encodeHistory and decodeHistory hand each element to toJson and fromJson, so the stored form of
 * an entry is defined in those two alone. A field added to the entry needs a line in both, and one
 * in qHash if it should count there.
 */
#include "CheckEntry.h"

#include "JsonDate.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject CheckEntry::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("date"), JsonDate::toJson(date));
    o.insert(QStringLiteral("availability"), toText(availability));
    o.insert(QStringLiteral("stage"), toText(stage));
    // An absent optional writes no key, so a DNS reading that failed stays distinct from a stored
    // false.
    if (dnsResolves)
        o.insert(QStringLiteral("dnsResolves"), *dnsResolves);
    if (note)
        o.insert(QStringLiteral("note"), *note);
    return o;
}

std::optional<CheckEntry> CheckEntry::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    JsonReader r(value.toObject());
    CheckEntry entry;
    entry.date = r.date(QStringLiteral("date"));
    entry.availability = r.text(QStringLiteral("availability"), availabilityFromText);
    entry.stage = r.text(QStringLiteral("stage"), lifecycleStageFromText);
    entry.dnsResolves = r.optionalBoolean(QStringLiteral("dnsResolves"));
    entry.note = r.optionalString(QStringLiteral("note"));
    // The fields above are read without a check between them; this one test covers them all, so a
    // half-read entry is never returned.
    if (!r.ok())
        return std::nullopt;
    return entry;
}

size_t qHash(const CheckEntry &entry, size_t seed)
{
    seed = qHashMulti(seed, entry.date, int(entry.availability), int(entry.stage));
    seed = qHashOptional(entry.dnsResolves, seed);
    return qHashOptional(entry.note, seed);
}

QByteArray encodeHistory(const QList<CheckEntry> &history)
{
    // With 250 entries first is 50, and 50 to 249 are written. With 30 the difference is -170,
    // which qMax raises to 0.
    const qsizetype first = qMax<qsizetype>(0, history.size() - checkHistoryLimit);
    QJsonArray array;
    for (qsizetype i = first; i < history.size(); ++i)
        array.append(history.at(i).toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<CheckEntry> decodeHistory(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isArray())
        return {};
    // Entry by entry: one damaged or foreign entry must not cost the rest of the history,
    // which the next check would otherwise overwrite with a single entry.
    QList<CheckEntry> history;
    const QJsonArray array = document.array();
    history.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (auto entry = CheckEntry::fromJson(element))
            history.append(*entry);
    }
    return history;
}
