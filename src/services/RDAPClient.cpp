#include "RDAPClient.h"

#include "DomainName.h"
#include "NetworkUtil.h"
#include "RDAPBootstrap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTimeZone>

#include <algorithm>

ServiceError toServiceError(RDAPError error, int code)
{
    switch (error) {
    case RDAPError::badResponse:
        return {ServiceError::Kind::badResponse, QStringLiteral("Registry responded with HTTP %1").arg(code), code};
    case RDAPError::unsupported:
        return {ServiceError::Kind::unsupported, QStringLiteral("This extension has no RDAP service")};
    case RDAPError::rateLimited:
        return {ServiceError::Kind::rateLimited, QStringLiteral("The registry is rate limiting lookups")};
    }
    return {};
}

RDAPClient::RDAPClient(RDAPBootstrap &bootstrap, QNetworkAccessManager *manager)
    : RDAPClient(bootstrap, manager, Config())
{
}

RDAPClient::RDAPClient(RDAPBootstrap &bootstrap, QNetworkAccessManager *manager, Config config)
    : m_bootstrap(bootstrap)
    , m_manager(manager)
    , m_config(config)
{
}

QUrl RDAPClient::domainURL(const QUrl &base, const QString &domain)
{
    // Appended as one encoded path segment: QUrl::resolved would read "?" and "#" in the name
    // as the start of a query or fragment.
    QUrl url = base;
    url.setPath(base.path(QUrl::FullyEncoded) + QStringLiteral("domain/") + NetworkUtil::percentEncoded(domain),
                QUrl::TolerantMode);
    return url;
}

namespace {

DomainLookup makeLookup(const QString &domain, Availability availability)
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.availability = availability;
    lookup.source = QStringLiteral("RDAP");
    lookup.checkedAt = Clock::now();
    return lookup;
}

// A JSON list whose every element is an object; anything else counts as absent.
std::optional<QList<QJsonObject>> objectList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        objects.append(item.toObject());
    }
    return objects;
}

std::optional<QStringList> textList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

// Reads fixed-width decimal fields off the front of a view.
class DateReader
{
public:
    explicit DateReader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    std::optional<int> digits(int count)
    {
        if (m_pos + count > m_text.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = m_text.at(m_pos + i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        m_pos += count;
        return value;
    }
    bool skip(QLatin1Char c)
    {
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool skipEither(QLatin1Char a, QLatin1Char b) { return skip(a) || skip(b); }
    // The milliseconds of a run of at least one digit (further digits are dropped).
    std::optional<int> fraction()
    {
        int ms = 0;
        int count = 0;
        while (m_pos < m_text.size() && m_text.at(m_pos) >= QLatin1Char('0') && m_text.at(m_pos) <= QLatin1Char('9')) {
            if (count < 3)
                ms = ms * 10 + (m_text.at(m_pos).unicode() - '0');
            ++count;
            ++m_pos;
        }
        if (count == 0)
            return std::nullopt;
        for (int i = count; i < 3; ++i)
            ms *= 10;
        return ms;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

std::optional<QDate> fullDate(DateReader &reader)
{
    const auto year = reader.digits(4);
    if (!year || !reader.skip(QLatin1Char('-')))
        return std::nullopt;
    const auto month = reader.digits(2);
    if (!month || !reader.skip(QLatin1Char('-')))
        return std::nullopt;
    const auto day = reader.digits(2);
    if (!day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// RFC 3339 date-time: 2024-05-01T12:30:45[.123](Z|+02:00|+0200). The zone is required; a
// zone-less time is not guessed to be local.
std::optional<QDateTime> internetDateTime(QStringView text, bool withFraction)
{
    DateReader reader(text);
    const auto date = fullDate(reader);
    if (!date || !reader.skipEither(QLatin1Char('T'), QLatin1Char('t')))
        return std::nullopt;
    const auto hour = reader.digits(2);
    if (!hour || !reader.skip(QLatin1Char(':')))
        return std::nullopt;
    const auto minute = reader.digits(2);
    if (!minute || !reader.skip(QLatin1Char(':')))
        return std::nullopt;
    const auto second = reader.digits(2);
    if (!second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    int ms = 0;
    if (withFraction) {
        if (!reader.skip(QLatin1Char('.')))
            return std::nullopt;
        const auto fraction = reader.fraction();
        if (!fraction)
            return std::nullopt;
        ms = *fraction;
    }
    int offsetSeconds = 0;
    if (!reader.skipEither(QLatin1Char('Z'), QLatin1Char('z'))) {
        int sign = 0;
        if (reader.skip(QLatin1Char('+')))
            sign = 1;
        else if (reader.skip(QLatin1Char('-')))
            sign = -1;
        else
            return std::nullopt;
        const auto offsetHours = reader.digits(2);
        if (!offsetHours)
            return std::nullopt;
        reader.skip(QLatin1Char(':'));
        const auto offsetMinutes = reader.digits(2);
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
    }
    if (!reader.atEnd())
        return std::nullopt;
    return QDateTime(*date, QTime(*hour, *minute, *second, ms), QTimeZone::utc()).addSecs(-offsetSeconds);
}

} // namespace

std::optional<QDateTime> RDAPClient::parseDate(const QString &text)
{
    if (auto date = internetDateTime(text, true))
        return date;
    if (auto date = internetDateTime(text, false))
        return date;
    DateReader reader(QStringView(text).left(10));
    if (const auto date = fullDate(reader); date && reader.atEnd())
        return QDateTime(*date, QTime(0, 0), QTimeZone::utc());
    return std::nullopt;
}

std::optional<QString> RDAPClient::registrarName(const QJsonObject &entity)
{
    const QJsonValue vcard = entity.value(QLatin1String("vcardArray"));
    if (!vcard.isArray() || vcard.toArray().size() < 2 || !vcard.toArray().at(1).isArray())
        return std::nullopt;
    const QJsonArray properties = vcard.toArray().at(1).toArray();
    for (const QJsonValue &property : properties) {
        if (!property.isArray())
            return std::nullopt; // the properties must all be lists
    }
    for (const QJsonValue &value : properties) {
        const QJsonArray property = value.toArray();
        if (property.isEmpty() || !property.first().isString() || property.first().toString() != QLatin1String("fn"))
            continue;
        const QJsonValue last = property.last();
        if (last.isString() && !last.toString().isEmpty())
            return last.toString();
    }
    return std::nullopt;
}

ServiceResult<DomainLookup> RDAPClient::parseResponse(const QByteArray &body, const QString &domain)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return ServiceError{ServiceError::Kind::invalidData,
                            QStringLiteral("The registry's answer is not valid JSON (%1)").arg(error.errorString())};
    if (!document.isObject())
        return toServiceError(RDAPError::badResponse, 200);
    const QJsonObject object = document.object();

    DomainLookup lookup = makeLookup(domain, Availability::registered);

    if (const auto statuses = textList(object.value(QLatin1String("status"))))
        lookup.statuses = *statuses;

    for (const QJsonObject &event : objectList(object.value(QLatin1String("events"))).value_or(QList<QJsonObject>())) {
        const QJsonValue action = event.value(QLatin1String("eventAction"));
        const QJsonValue dateText = event.value(QLatin1String("eventDate"));
        if (!action.isString() || !dateText.isString())
            continue;
        const auto date = parseDate(dateText.toString());
        if (!date)
            continue;
        const QString kind = action.toString().toLower();
        if (kind == QLatin1String("registration"))
            lookup.createdAt = date;
        else if (kind == QLatin1String("expiration"))
            lookup.expiresAt = date;
        else if (kind == QLatin1String("last changed"))
            lookup.updatedAt = date;
    }

    for (const QJsonObject &nameserver : objectList(object.value(QLatin1String("nameservers"))).value_or(QList<QJsonObject>())) {
        const QJsonValue name = nameserver.value(QLatin1String("ldhName"));
        if (name.isString())
            lookup.nameservers.append(name.toString().toLower());
    }
    std::sort(lookup.nameservers.begin(), lookup.nameservers.end());

    // Only the first registrar entity counts, even when it names nobody.
    for (const QJsonObject &entity : objectList(object.value(QLatin1String("entities"))).value_or(QList<QJsonObject>())) {
        const auto roles = textList(entity.value(QLatin1String("roles")));
        if (!roles || !roles->contains(QLatin1String("registrar")))
            continue;
        if (auto name = registrarName(entity))
            lookup.registrar = name;
        else if (const QJsonValue handle = entity.value(QLatin1String("handle")); handle.isString())
            lookup.registrar = handle.toString();
        break;
    }

    return lookup;
}

QCoro::Task<ServiceResult<DomainLookup>> RDAPClient::query(QString domain, CancelTokenPtr cancel) const
{
    if (NetworkUtil::containsControlCharacter(domain))
        co_return NetworkUtil::controlCharacterError();

    // Everything we need after the first wait is copied into the frame.
    QNetworkAccessManager *manager = m_manager;
    const Config config = m_config;

    const auto parts = DomainName::split(domain);
    const QString extension = parts ? parts->extension : QString();
    const auto base = co_await m_bootstrap.baseURL(extension, cancel);
    if (!base)
        co_return base.error();
    if (!base.value())
        co_return toServiceError(RDAPError::unsupported);

    QNetworkRequest request(domainURL(*base.value(), domain));
    request.setRawHeader("Accept", "application/rdap+json");
    const NetworkUtil::HttpOptions options{config.timeout, config.maxBodyBytes};
    const auto response = co_await NetworkUtil::get(manager, request, options, std::move(cancel));
    if (!response)
        co_return response.error();

    switch (response->status) {
    case 200:
        co_return parseResponse(response->body, domain);
    case 400:
    case 422: {
        DomainLookup lookup = makeLookup(domain, Availability::unavailable);
        lookup.message = QStringLiteral("The registry rejected this name");
        co_return lookup;
    }
    case 404:
        co_return makeLookup(domain, Availability::available);
    case 429:
        co_return toServiceError(RDAPError::rateLimited);
    default:
        co_return toServiceError(RDAPError::badResponse, response->status);
    }
}
