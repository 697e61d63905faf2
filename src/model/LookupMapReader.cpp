#include "LookupMapReader.h"

#include "JsonDate.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cstring>

// Why a reader of our own: a list of ten thousand ideas decodes ten thousand of these maps
// (about 3 KB of JSON each) before its first frame, and QJsonDocument spends most of that time
// building a generic tree that is read once and thrown away. This reader goes from the bytes
// straight to the records, for the form our own writer produces: ASCII, no escapes, no repeated
// keys. Anything else (and every malformed text) is handed to the general path, which applies
// the same rules, so both give the same answer for every input.

namespace {

class Reader
{
public:
    explicit Reader(QByteArrayView json) : p(json.data()), end(json.data() + json.size()) {}

    // False: not the simple form; the general path decides.
    bool map(QMap<QString, DomainLookup> *out, bool *readable)
    {
        skipSpace();
        if (!take('{'))
            return false;
        skipSpace();
        if (take('}'))
            return finish();
        while (true) {
            QByteArrayView key;
            if (!string(&key))
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            const QString domain = QString::fromLatin1(key);
            if (out->contains(domain))
                return false; // a repeated key: the general path knows which one counts
            std::optional<DomainLookup> lookup;
            if (!record(&lookup))
                return false;
            if (!lookup) {
                // One unreadable record makes the whole map unreadable; the rest of the text
                // must still be valid JSON, or the general path reads it as not JSON at all.
                *readable = false;
            } else if (*readable) {
                out->insert(domain, *lookup);
            }
            skipSpace();
            if (take(','))
                skipSpace();
            else if (take('}'))
                return finish();
            else
                return false;
        }
    }

    // False: not the simple form; the general path decides.
    bool one(std::optional<DomainLookup> *lookup)
    {
        skipSpace();
        return record(lookup) && finish();
    }

private:
    enum class Kind { null, string, number, array, other };

    struct Value
    {
        Kind kind = Kind::other;
        QByteArrayView text;     // string: its characters; number: its digits
        QList<QByteArrayView> items; // array of strings
        bool allStrings = true;
    };

    bool finish()
    {
        skipSpace();
        return p == end;
    }

    void skipSpace()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool take(char c)
    {
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }

    bool literal(const char *word)
    {
        const size_t n = std::strlen(word);
        if (size_t(end - p) < n || std::memcmp(p, word, n) != 0)
            return false;
        p += n;
        return true;
    }

    // A string of printable ASCII without escapes.
    bool string(QByteArrayView *text)
    {
        if (!take('"'))
            return false;
        const char *start = p;
        while (p < end && *p != '"') {
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c >= 0x80 || c == '\\')
                return false;
            ++p;
        }
        if (p == end)
            return false;
        *text = QByteArrayView(start, p - start);
        ++p;
        return true;
    }

    // A JSON number in its strict grammar that converts to a finite double; others (out of
    // range) are left to the general path.
    bool number(QByteArrayView *text)
    {
        const char *start = p;
        take('-');
        if (take('0')) {
        } else if (p < end && *p >= '1' && *p <= '9') {
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        } else {
            return false;
        }
        if (take('.')) {
            if (!(p < end && *p >= '0' && *p <= '9'))
                return false;
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (!take('+'))
                take('-');
            if (!(p < end && *p >= '0' && *p <= '9'))
                return false;
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        *text = QByteArrayView(start, p - start);
        double converted = 0;
        const auto [rest, error] = std::from_chars(start, p, converted);
        return error == std::errc() && rest == p;
    }

    // Any value; nested objects and arrays of anything but strings are left to the general path.
    bool value(Value *v)
    {
        if (p == end)
            return false;
        if (*p == '"') {
            v->kind = Kind::string;
            return string(&v->text);
        }
        if (*p == '-' || (*p >= '0' && *p <= '9')) {
            v->kind = Kind::number;
            return number(&v->text);
        }
        if (*p == 'n') {
            v->kind = Kind::null;
            return literal("null");
        }
        if (*p == 't' || *p == 'f') {
            v->kind = Kind::other;
            return literal(*p == 't' ? "true" : "false");
        }
        if (*p == '[') {
            ++p;
            v->kind = Kind::array;
            skipSpace();
            if (take(']'))
                return true;
            while (true) {
                QByteArrayView item;
                if (p < end && *p == '"') {
                    if (!string(&item))
                        return false;
                    v->items.append(item);
                } else {
                    return false;
                }
                skipSpace();
                if (take(','))
                    skipSpace();
                else
                    return take(']');
            }
        }
        return false;
    }

    static QStringList strings(const Value &v)
    {
        QStringList list;
        list.reserve(v.items.size());
        for (const QByteArrayView item : v.items)
            list.append(QString::fromLatin1(item));
        return list;
    }

    static std::optional<QDateTime> date(const Value &v)
    {
        double seconds = 0;
        const auto [rest, error] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), seconds);
        if (error != std::errc() || rest != v.text.data() + v.text.size())
            return std::nullopt;
        const QDateTime date = JsonDate::fromSeconds(seconds);
        if (!date.isValid())
            return std::nullopt;
        return date;
    }

    // One record: the same keys and rules as DomainLookup::fromJson. A record that is well
    // formed but breaks a rule is read as no lookup.
    bool record(std::optional<DomainLookup> *lookup)
    {
        if (!take('{'))
            return false;
        enum Field { domain, availability, registrar, createdAt, expiresAt, updatedAt, statuses, nameservers,
                     source, message, checkedAt, fieldCount };
        static const char *const names[fieldCount] = {"domain", "availability", "registrar", "createdAt",
                                                      "expiresAt", "updatedAt", "statuses", "nameservers",
                                                      "source", "message", "checkedAt"};
        Value values[fieldCount];
        bool seen[fieldCount] = {};
        skipSpace();
        if (!take('}')) {
            while (true) {
                QByteArrayView key;
                if (!string(&key))
                    return false;
                skipSpace();
                if (!take(':'))
                    return false;
                skipSpace();
                int field = -1;
                for (int f = 0; f < fieldCount; ++f) {
                    if (key == QByteArrayView(names[f])) {
                        field = f;
                        break;
                    }
                }
                Value ignored;
                Value &v = field >= 0 ? values[field] : ignored;
                if (field >= 0) {
                    if (seen[field])
                        return false; // a repeated key
                    seen[field] = true;
                }
                if (!value(&v))
                    return false;
                skipSpace();
                if (take(','))
                    skipSpace();
                else if (take('}'))
                    break;
                else
                    return false;
            }
        }

        lookup->reset();
        auto present = [&](int f) { return seen[f] && values[f].kind != Kind::null; };
        auto requiredOf = [&](int f, Kind kind) { return present(f) && values[f].kind == kind; };
        auto optionalOk = [&](int f, Kind kind) { return !present(f) || values[f].kind == kind; };
        if (!requiredOf(domain, Kind::string) || !requiredOf(availability, Kind::string)
            || !optionalOk(registrar, Kind::string) || !optionalOk(createdAt, Kind::number)
            || !optionalOk(expiresAt, Kind::number) || !optionalOk(updatedAt, Kind::number)
            || !requiredOf(statuses, Kind::array) || !requiredOf(nameservers, Kind::array)
            || !requiredOf(source, Kind::string) || !optionalOk(message, Kind::string)
            || !requiredOf(checkedAt, Kind::number))
            return true;
        DomainLookup result;
        result.domain = QString::fromLatin1(values[domain].text);
        const std::optional<Availability> state = availabilityFromText(QString::fromLatin1(values[availability].text));
        if (!state)
            return true;
        result.availability = *state;
        if (present(registrar))
            result.registrar = QString::fromLatin1(values[registrar].text);
        for (const auto &[f, target] : {std::pair{createdAt, &result.createdAt}, std::pair{expiresAt, &result.expiresAt},
                                        std::pair{updatedAt, &result.updatedAt}}) {
            if (!present(f))
                continue;
            *target = date(values[f]);
            if (!*target)
                return true;
        }
        result.statuses = strings(values[statuses]);
        result.nameservers = strings(values[nameservers]);
        result.source = QString::fromLatin1(values[source].text);
        if (present(message))
            result.message = QString::fromLatin1(values[message].text);
        const std::optional<QDateTime> checked = date(values[checkedAt]);
        if (!checked)
            return true;
        result.checkedAt = *checked;
        *lookup = std::move(result);
        return true;
    }

    const char *p;
    const char *end;
};

QMap<QString, DomainLookup> generalLookupMap(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return {};
    QMap<QString, DomainLookup> map;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        std::optional<DomainLookup> lookup = DomainLookup::fromJson(it.value());
        if (!lookup)
            return {}; // one unreadable record makes the whole map unreadable
        map.insert(it.key(), *lookup);
    }
    return map;
}

} // namespace

std::optional<QMap<QString, DomainLookup>> LookupMapReader::readSimple(const QByteArray &json)
{
    QMap<QString, DomainLookup> map;
    bool readable = true;
    Reader reader(json);
    if (!reader.map(&map, &readable))
        return std::nullopt;
    if (!readable)
        return QMap<QString, DomainLookup>();
    return map;
}

std::optional<DomainLookup> LookupMapReader::readOne(const QByteArray &json)
{
    std::optional<DomainLookup> lookup;
    Reader reader(json);
    if (reader.one(&lookup))
        return lookup;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return DomainLookup::fromJson(document.object());
}

QMap<QString, DomainLookup> LookupMapReader::read(const QByteArray &json)
{
    if (std::optional<QMap<QString, DomainLookup>> simple = readSimple(json))
        return *simple;
    return generalLookupMap(json);
}
