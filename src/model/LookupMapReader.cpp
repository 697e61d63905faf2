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
        return map(out, nullptr, readable);
    }

    // The same walk keeping only each record's availability: the records are checked by the
    // same rules, so the map is readable (or not) exactly when map() finds it so.
    bool availabilities(LookupMapReader::Availabilities *out, bool *readable)
    {
        collectItems = false;
        return map(nullptr, out, readable);
    }

    // False: not the simple form; the general path decides.
    bool one(std::optional<DomainLookup> *lookup)
    {
        skipSpace();
        return record(lookup, nullptr) && finish();
    }

private:
    // Fills `out`, or `summary` when `out` is null.
    bool map(QMap<QString, DomainLookup> *out, LookupMapReader::Availabilities *summary, bool *readable)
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
            if (summary) {
                for (const LookupMapReader::AvailabilityEntry &entry : std::as_const(*summary)) {
                    if (entry.domain == key)
                        return false; // a repeated key: the general path knows which one counts
                }
                std::optional<Availability> availability;
                if (!record(nullptr, &availability))
                    return false;
                if (!availability)
                    *readable = false; // as below
                else if (*readable)
                    summary->append({key, *availability});
            } else {
                const QString domain = QString::fromLatin1(key);
                if (out->contains(domain))
                    return false; // a repeated key: the general path knows which one counts
                std::optional<DomainLookup> lookup;
                if (!record(&lookup, nullptr))
                    return false;
                if (!lookup) {
                    // One unreadable record makes the whole map unreadable; the rest of the text
                    // must still be valid JSON, or the general path reads it as not JSON at all.
                    *readable = false;
                } else if (*readable) {
                    out->insert(domain, std::move(*lookup));
                }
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
                    if (collectItems)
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

    static bool readableDate(const Value &v)
    {
        double seconds = 0;
        const auto [rest, error] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), seconds);
        return error == std::errc() && rest == v.text.data() + v.text.size() && JsonDate::isReadable(seconds);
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
    // formed but breaks a rule is read as no lookup. Into `lookup`, or only its availability
    // into `availabilityOnly` when `lookup` is null.
    bool record(std::optional<DomainLookup> *lookup, std::optional<Availability> *availabilityOnly)
    {
        if (!take('{'))
            return false;
        enum Field { domain, availability, registrar, createdAt, expiresAt, updatedAt, statuses, nameservers,
                     source, message, checkedAt, fieldCount };
        // Views with their lengths worked out here: a comparison then starts with the lengths,
        // where a view made from a bare pointer would measure the name for every key it meets.
        static constexpr QByteArrayView names[fieldCount] = {"domain", "availability", "registrar", "createdAt",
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
                    if (key.size() == names[f].size()
                        && std::memcmp(key.data(), names[f].data(), size_t(key.size())) == 0) {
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

        if (lookup)
            lookup->reset();
        else
            availabilityOnly->reset();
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
        const std::optional<Availability> state = availabilityOf(values[availability].text);
        if (!state)
            return true;
        if (!lookup) {
            // The same test as date() below, without making the dates nobody reads here.
            for (const int f : {createdAt, expiresAt, updatedAt, checkedAt}) {
                if ((f == checkedAt || present(f)) && !readableDate(values[f]))
                    return true;
            }
            *availabilityOnly = state;
            return true;
        }
        std::optional<QDateTime> dates[3];
        for (const int f : {createdAt, expiresAt, updatedAt}) {
            if (!present(f))
                continue;
            dates[f - createdAt] = date(values[f]);
            if (!dates[f - createdAt])
                return true;
        }
        const std::optional<QDateTime> checked = date(values[checkedAt]);
        if (!checked)
            return true;
        DomainLookup result;
        result.domain = QString::fromLatin1(values[domain].text);
        result.availability = *state;
        if (present(registrar))
            result.registrar = QString::fromLatin1(values[registrar].text);
        result.createdAt = dates[0];
        result.expiresAt = dates[1];
        result.updatedAt = dates[2];
        result.statuses = strings(values[statuses]);
        result.nameservers = strings(values[nameservers]);
        result.source = QString::fromLatin1(values[source].text);
        if (present(message))
            result.message = QString::fromLatin1(values[message].text);
        result.checkedAt = *checked;
        *lookup = std::move(result);
        return true;
    }

    // The texts are few and short: matched as bytes, where a QString for each would cost an
    // allocation per record.
    static std::optional<Availability> availabilityOf(QByteArrayView text)
    {
        static const QList<std::pair<QByteArray, Availability>> known = [] {
            QList<std::pair<QByteArray, Availability>> list;
            for (const Availability a : allAvailabilities())
                list.append({toText(a).toLatin1(), a});
            return list;
        }();
        for (const auto &[bytes, availability] : known) {
            if (text == bytes)
                return availability;
        }
        return availabilityFromText(QString::fromLatin1(text));
    }

    const char *p;
    const char *end;
    bool collectItems = true;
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

std::optional<LookupMapReader::Availabilities> LookupMapReader::readAvailabilities(QByteArrayView json)
{
    Availabilities entries;
    bool readable = true;
    Reader reader(json);
    if (!reader.availabilities(&entries, &readable))
        return std::nullopt;
    if (!readable)
        entries.clear();
    return entries;
}

QMap<QString, DomainLookup> LookupMapReader::read(const QByteArray &json)
{
    if (std::optional<QMap<QString, DomainLookup>> simple = readSimple(json))
        return *simple;
    return generalLookupMap(json);
}
