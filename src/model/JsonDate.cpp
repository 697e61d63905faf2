/*
 * Converts dates to and from JSON seconds, and reads typed values out of one JSON object. The
 * getters go through presentValue, which settles presence and type; those for integers, dates and
 * string lists then convert the value and can fail it again. Both steps clear the same m_ok, so an
 * empty result means nothing until ok() is tested.
 */
#include "JsonDate.h"

#include <cmath>

namespace {
// Well inside both qint64 milliseconds and QDateTime's range (about 3 million years).
constexpr double maxAbsSeconds = 1e14;
} // namespace

double JsonDate::toSeconds(const QDateTime &date)
{
    // The subtraction is done in whole milliseconds, so the division is the one inexact step. Half
    // past the first second of 2001 gives 1500 / 1000.0 = 1.5; earlier dates come out negative.
    return double(date.toMSecsSinceEpoch() - referenceMSecsSinceEpoch) / 1000.0;
}

bool JsonDate::isReadable(double seconds)
{
    return std::isfinite(seconds) && std::fabs(seconds) <= maxAbsSeconds;
}

QDateTime JsonDate::fromSeconds(double seconds)
{
    if (!isReadable(seconds))
        return {};
    // Needs the range check above: at the limit, 1e14 seconds make 1e17 milliseconds, which still
    // fit a qint64. Rounding, not truncating, recovers a millisecond whose fraction came back
    // slightly low.
    const qint64 ms = std::llround(seconds * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(ms + referenceMSecsSinceEpoch, Qt::UTC);
}

QJsonValue JsonDate::toJson(const QDateTime &date)
{
    return QJsonValue(toSeconds(date));
}

std::optional<QDateTime> JsonDate::fromJson(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // An out-of-range number arrives here as an invalid date and leaves as no value.
    const QDateTime date = fromSeconds(value.toDouble());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QJsonValue> JsonReader::presentValue(const QString &key, QJsonValue::Type type, bool required)
{
    // One failure stops all later lookups, so a later good key cannot hide it.
    if (!m_ok)
        return std::nullopt;
    const QJsonValue value = m_object.value(key);
    // QJsonObject::value gives Undefined for a missing key, so missing and null take the same
    // path.
    if (value.isUndefined() || value.isNull()) {
        if (required)
            m_ok = false;
        return std::nullopt;
    }
    // Applies to optional keys too: present with the wrong type is an error, not an absence.
    if (value.type() != type) {
        m_ok = false;
        return std::nullopt;
    }
    return value;
}

QString JsonReader::string(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::String, true);
    return value ? value->toString() : QString();
}

std::optional<QString> JsonReader::optionalString(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::String, false);
    if (!value)
        return std::nullopt;
    return value->toString();
}

bool JsonReader::boolean(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Bool, true);
    // False stands for a stored false as well as for a failure; ok() tells them apart.
    return value && value->toBool();
}

std::optional<bool> JsonReader::optionalBoolean(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Bool, false);
    if (!value)
        return std::nullopt;
    return value->toBool();
}

namespace {
std::optional<int> exactInt(double number)
{
    // 3.0 passes as 3, while 2.5 is refused. The range is tested before the cast because
    // converting a double outside int's range is undefined behaviour.
    if (!std::isfinite(number) || number != std::trunc(number)
        || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(number);
}
} // namespace

int JsonReader::integer(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Double, true);
    if (!value)
        return 0;
    if (const auto n = exactInt(value->toDouble()))
        return *n;
    m_ok = false;
    return 0;
}

std::optional<int> JsonReader::optionalInteger(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Double, false);
    if (!value)
        return std::nullopt;
    if (const auto n = exactInt(value->toDouble()))
        return n;
    // The key was present with a number that is no exact int, so the record fails instead of
    // reading as absent.
    m_ok = false;
    return std::nullopt;
}

double JsonReader::number(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Double, true);
    return value ? value->toDouble() : 0.0;
}

QDateTime JsonReader::date(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Double, true);
    if (!value)
        return {};
    if (const auto date = JsonDate::fromJson(*value))
        return *date;
    // Reached by a real JSON number that lies outside the readable range.
    m_ok = false;
    return {};
}

std::optional<QDateTime> JsonReader::optionalDate(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Double, false);
    if (!value)
        return std::nullopt;
    if (const auto date = JsonDate::fromJson(*value))
        return date;
    m_ok = false;
    return std::nullopt;
}

namespace {
std::optional<QStringList> toStringList(const QJsonArray &array)
{
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One wrong element rejects the whole list: ["a", 1] gives no value, not ["a"].
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}
} // namespace

QStringList JsonReader::stringList(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Array, true);
    if (!value)
        return {};
    // Tests the optional, not the list, so an empty array succeeds as an empty list.
    if (auto list = toStringList(value->toArray()))
        return *list;
    m_ok = false;
    return {};
}

std::optional<QStringList> JsonReader::optionalStringList(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Array, false);
    if (!value)
        return std::nullopt;
    if (auto list = toStringList(value->toArray()))
        return list;
    m_ok = false;
    return std::nullopt;
}

QJsonObject JsonReader::jsonObject(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Object, true);
    // Only the outer type is checked; the keys inside are left to the caller.
    return value ? value->toObject() : QJsonObject();
}

std::optional<QJsonObject> JsonReader::optionalJsonObject(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Object, false);
    if (!value)
        return std::nullopt;
    return value->toObject();
}

QJsonArray JsonReader::jsonArray(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Array, true);
    return value ? value->toArray() : QJsonArray();
}

std::optional<QJsonArray> JsonReader::optionalJsonArray(const QString &key)
{
    const auto value = presentValue(key, QJsonValue::Array, false);
    if (!value)
        return std::nullopt;
    return value->toArray();
}
