/*
 * Turns one DNS question into an HTTPS GET and its JSON reply into a DNSAnswer. query() builds the
 * address with requestURL(), awaits NetworkUtil::get() and hands the body to parseResponse(),
 * which checks the JSON, maps type numbers to DNSRecordType and cleans the values. A problem along
 * the way becomes a failure answer without records, so callers look at the status instead of
 * handling errors.
 */
#include "DNSClient.h"

#include "NetworkUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>

#include <cmath>

QList<DNSRecordType> allDNSRecordTypes()
{
    return {DNSRecordType::a, DNSRecordType::ns, DNSRecordType::cname, DNSRecordType::soa,
            DNSRecordType::mx, DNSRecordType::txt, DNSRecordType::aaaa};
}

QString queryText(DNSRecordType type)
{
    switch (type) {
    case DNSRecordType::a: return QStringLiteral("A");
    case DNSRecordType::ns: return QStringLiteral("NS");
    case DNSRecordType::cname: return QStringLiteral("CNAME");
    case DNSRecordType::soa: return QStringLiteral("SOA");
    case DNSRecordType::mx: return QStringLiteral("MX");
    case DNSRecordType::txt: return QStringLiteral("TXT");
    case DNSRecordType::aaaa: return QStringLiteral("AAAA");
    }
    return {};
}

std::optional<DNSRecordType> dnsRecordTypeFromNumber(int number)
{
    // Searches the list instead of casting, so a number outside it, such as 46, gives nullopt and
    // parseResponse() can skip that record.
    for (const DNSRecordType type : allDNSRecordTypes()) {
        if (int(type) == number)
            return type;
    }
    return std::nullopt;
}

QStringList DNSAnswer::values(DNSRecordType type) const
{
    QStringList result;
    for (const Record &record : records) {
        // An A reply can also carry the CNAME records that led to the address; the exact match
        // keeps them out of the addresses.
        if (record.type == type)
            result.append(record.value);
    }
    return result;
}

QUrl DNSClient::resolverURL()
{
    static const QUrl url(QStringLiteral("https://cloudflare-dns.com/dns-query"));
    return url;
}

DNSClient::DNSClient(QNetworkAccessManager *manager)
    : DNSClient(manager, Config())
{
}

DNSClient::DNSClient(QNetworkAccessManager *manager, Config config)
    : m_manager(manager)
    , m_config(std::move(config))
{
}

QUrl DNSClient::requestURL(const QString &name, DNSRecordType type) const
{
    // QUrlQuery leaves "+" alone, which a resolver reads as a space: encode by hand.
    QUrl url = m_config.resolverURL;
    url.setQuery(QStringLiteral("name=") + NetworkUtil::percentEncoded(name) + QStringLiteral("&type=")
                     + queryText(type),
                 QUrl::TolerantMode);
    return url;
}

namespace {

// A JSON number with no fraction, as a typed integer field requires.
std::optional<int> integerValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // The range goes first: converting a double outside it to an integer is undefined.
    const double d = value.toDouble();
    // 3 and 3.0 pass; 3.5 and 1e12 do not.
    if (!std::isfinite(d) || d < INT_MIN || d > INT_MAX || d != std::trunc(d))
        return std::nullopt;
    return int(d);
}

// Strips every repeat of the character at both ends. A text made of nothing else comes out empty,
// because the second loop stops where the first one ended.
QString trimmedOf(QString text, QChar c)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == c)
        ++start;
    while (end > start && text.at(end - 1) == c)
        --end;
    return text.mid(start, end - start);
}

// Gives host-like values one spelling, so equal records compare equal: "10 Mail.Example.com."
// becomes "10 mail.example.com". TXT keeps its case, since its content can be case-sensitive, as a
// base64 key is.
QString cleanedValue(DNSRecordType type, const QString &data)
{
    switch (type) {
    case DNSRecordType::ns:
    case DNSRecordType::cname:
    case DNSRecordType::mx:
        return trimmedOf(data.toLower(), QLatin1Char('.'));
    case DNSRecordType::txt: {
        // "v=spf1 " "include:x" -> v=spf1 include:x : the quoted strings of one record joined.
        static const QRegularExpression joins(QStringLiteral("\"\\s*\""),
                                              QRegularExpression::UseUnicodePropertiesOption);
        QString text = data;
        text.replace(joins, QString());
        return trimmedOf(text, QLatin1Char('"'));
    }
    case DNSRecordType::a:
    case DNSRecordType::aaaa:
    case DNSRecordType::soa:
        break;
    }
    return data;
}

DNSAnswer failure()
{
    return {DNSAnswer::Status::failure, {}};
}

} // namespace

DNSAnswer DNSClient::parseResponse(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure();
    const QJsonObject object = document.object();
    const auto status = integerValue(object.value(QLatin1String("Status")));
    if (!status)
        return failure();

    // Decode every record before judging the status: a malformed record fails the whole reply.
    QList<DNSAnswer::Record> records;
    // A missing or null Answer is a valid reply without records; any other value that is not an
    // array fails the reply.
    const QJsonValue answer = object.value(QLatin1String("Answer"));
    if (!answer.isUndefined() && !answer.isNull()) {
        if (!answer.isArray())
            return failure();
        for (const QJsonValue &item : answer.toArray()) {
            if (!item.isObject())
                return failure();
            const QJsonObject record = item.toObject();
            const auto typeNumber = integerValue(record.value(QLatin1String("type")));
            const QJsonValue data = record.value(QLatin1String("data"));
            if (!typeNumber || !data.isString())
                return failure();
            // A record of another type is dropped without failing the reply, but only after its
            // fields have passed the checks above.
            if (const auto type = dnsRecordTypeFromNumber(*typeNumber))
                records.append({*type, cleanedValue(*type, data.toString())});
        }
    }

    // These are DNS response codes: 0 is no error, 3 is no such name. Status 0 with an empty list
    // is still ok: the name has no records of a type we know.
    switch (*status) {
    case 0:
        return {DNSAnswer::Status::ok, records};
    case 3:
        return {DNSAnswer::Status::nxdomain, {}};
    default:
        return failure();
    }
}

// The name and token are taken by value because the coroutine needs them after its caller has
// moved on. The client's own members are read only before the wait; parseResponse() is static.
QCoro::Task<DNSAnswer> DNSClient::query(QString name, DNSRecordType type, CancelTokenPtr cancel) const
{
    if (NetworkUtil::containsControlCharacter(name))
        co_return failure();

    QNetworkRequest request(requestURL(name, type));
    request.setRawHeader("Accept", "application/dns-json");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
    // An empty list must leave the request's TLS settings alone: setting it would replace the
    // system's authorities with none.
    if (!m_config.caCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(m_config.caCertificates);
        request.setSslConfiguration(tls);
    }
    const NetworkUtil::HttpOptions options{m_config.timeout, m_config.maxBodyBytes};
    const auto response = co_await NetworkUtil::get(m_manager, request, options, std::move(cancel));
    // The HTTP status is not looked at: an error page that happens to carry a valid answer is
    // still an answer, anything else fails to decode.
    if (!response)
        co_return failure();
    co_return parseResponse(response->body);
}
