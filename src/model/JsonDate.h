#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <optional>

// Dates in stored and exchanged JSON are numbers: seconds since 2001-01-01 00:00:00 UTC,
// fractions kept. QDateTime holds milliseconds, and decoding rounds to the nearest one, so
// every date we write reads back as exactly the same instant.
namespace JsonDate {

inline constexpr qint64 referenceMSecsSinceEpoch = 978307200000LL; // 2001-01-01T00:00:00Z

double toSeconds(const QDateTime &date);
// An invalid QDateTime when the number is not finite or lies outside the range a date can hold.
QDateTime fromSeconds(double seconds);
// Whether fromSeconds gives a valid date for the number, without making the date.
bool isReadable(double seconds);

QJsonValue toJson(const QDateTime &date);
// Only a JSON number is a date; anything else gives no value.
std::optional<QDateTime> fromJson(const QJsonValue &value);

} // namespace JsonDate

// Strict reading of one JSON object, shared by every record's decoder so they all follow the
// same rules:
// - a required key that is missing, null or of the wrong JSON type fails the record;
// - an optional key that is missing or null gives no value; present with the wrong type, it
//   fails the record;
// - keys nobody asks for are ignored.
// Reads after a failure return empty values; check ok() once at the end.
class JsonReader
{
public:
    explicit JsonReader(const QJsonObject &object) : m_object(object) {}

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    const QJsonObject &object() const { return m_object; }

    QString string(const QString &key);
    std::optional<QString> optionalString(const QString &key);

    bool boolean(const QString &key);
    std::optional<bool> optionalBoolean(const QString &key);

    // A JSON number with no fraction that fits an int.
    int integer(const QString &key);
    std::optional<int> optionalInteger(const QString &key);

    double number(const QString &key);

    QDateTime date(const QString &key);
    std::optional<QDateTime> optionalDate(const QString &key);

    // An array whose every element is a string.
    QStringList stringList(const QString &key);
    std::optional<QStringList> optionalStringList(const QString &key);

    QJsonObject jsonObject(const QString &key);
    std::optional<QJsonObject> optionalJsonObject(const QString &key);
    QJsonArray jsonArray(const QString &key);
    std::optional<QJsonArray> optionalJsonArray(const QString &key);

    // A string parsed by `parse` (returning std::optional<T>); a text it rejects fails the
    // record.
    template<typename Parse>
    auto text(const QString &key, Parse parse) -> typename decltype(parse(QString()))::value_type
    {
        using T = typename decltype(parse(QString()))::value_type;
        const QString raw = string(key);
        if (!m_ok)
            return T{};
        if (auto parsed = parse(raw))
            return *parsed;
        m_ok = false;
        return T{};
    }

    // A nested record decoded by `decode` (QJsonValue -> std::optional<T>).
    template<typename Decode>
    auto record(const QString &key, Decode decode) -> typename decltype(decode(QJsonValue()))::value_type
    {
        using T = typename decltype(decode(QJsonValue()))::value_type;
        const auto value = presentValue(key, QJsonValue::Object, true);
        if (!value)
            return T{};
        if (auto decoded = decode(*value))
            return *decoded;
        m_ok = false;
        return T{};
    }
    template<typename Decode>
    auto optionalRecord(const QString &key, Decode decode) -> decltype(decode(QJsonValue()))
    {
        const auto value = presentValue(key, QJsonValue::Object, false);
        if (!value)
            return std::nullopt;
        if (auto decoded = decode(*value))
            return decoded;
        m_ok = false;
        return std::nullopt;
    }

private:
    // The value under key when it has the given type; otherwise no value, and for a required
    // key or a mistyped optional one the reader fails.
    std::optional<QJsonValue> presentValue(const QString &key, QJsonValue::Type type, bool required);

    QJsonObject m_object;
    bool m_ok = true;
};

// Hashing of optional fields, consistent with std::optional's equality: presence, then value.
template<typename T>
size_t qHashOptional(const std::optional<T> &value, size_t seed = 0)
{
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}
