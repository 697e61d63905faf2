/*
 * Turns one domain name into a registry lookup: query takes the base URL for the name's extension
 * from the bootstrap, fetches the domain object over HTTP and maps the status to a result. Only a
 * 200 body goes on to parseResponse, which reads the JSON into a DomainLookup and leaves the
 * fields it cannot read unset. Failures travel as ServiceError values, while an unregistered or
 * rejected name is an ordinary result with its own availability. No method changes the client's
 * members, so the work of one query lives in its own coroutine frame.
 */
#include "RDAPClient.h"

#include "DomainName.h"
#include "NetworkUtil.h"
#include "RDAPBootstrap.h"
#include "RegistryDate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>

#include <algorithm>

// Only badResponse uses the code, in its text and as the error's own code; the other two ignore
// it, so their callers leave it at 0.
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
    // The base path must end in "/": "/rdap/" and "example.com" give "/rdap/domain/example.com".
    // Both parts are already percent-encoded, so the mode matters: setPath's default, DecodedMode,
    // would encode the "%" of "%3F" again and ask for "%253F".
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
    // The time the reply was read, not the time the query began: query gets here only after its
    // waits are over.
    lookup.checkedAt = Clock::now();
    return lookup;
}

DomainLookup rejectedLookup(const QString &domain)
{
    DomainLookup lookup = makeLookup(domain, Availability::unavailable);
    lookup.message = QStringLiteral("The registry rejected this name");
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

// All or nothing, like objectList: ["active", 5] counts as absent, while an empty array gives an
// empty list.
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

} // namespace

// Uses the strict reader, not parseDayFirst, so an ambiguous event date such as 01/02/2020 gives
// nothing.
std::optional<QDateTime> RDAPClient::parseDate(const QString &text)
{
    return RegistryDate::parse(text);
}

namespace {

// The text of a jCard property: its last element, or for a structured value (["Org", "Unit"])
// its first non-empty piece.
std::optional<QString> propertyText(const QJsonArray &property)
{
    // The caller has checked that the property has at least two elements. Trimming serves only the
    // test for blank text; the text itself is returned with its spaces.
    const QJsonValue last = property.last();
    if (last.isString() && !last.toString().trimmed().isEmpty())
        return last.toString();
    if (last.isArray()) {
        for (const QJsonValue &piece : last.toArray()) {
            if (piece.isString() && !piece.toString().trimmed().isEmpty())
                return piece.toString();
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> RDAPClient::registrarName(const QJsonObject &entity)
{
    const QJsonValue vcard = entity.value(QLatin1String("vcardArray"));
    // A jCard is a pair, ["vcard", [property, property]], so the properties are at index 1. Any
    // other shape counts as having no name.
    if (!vcard.isArray() || vcard.toArray().size() < 2 || !vcard.toArray().at(1).isArray())
        return std::nullopt;
    const QJsonArray properties = vcard.toArray().at(1).toArray();
    for (const QJsonValue &property : properties) {
        if (!property.isArray())
            return std::nullopt; // the properties must all be lists
    }
    // The formatted name, else the organisation: registries that leave "fn" empty put the
    // registrar's name there, and the handle (often the registrar's number) says nothing to a
    // person.
    for (const QLatin1String name : {QLatin1String("fn"), QLatin1String("org")}) {
        // The loop over names is the outer one, so an "fn" with text wins even when an "org"
        // stands before it in the list. A property with blank text is passed over and the search
        // goes on.
        for (const QJsonValue &value : properties) {
            const QJsonArray property = value.toArray();
            if (property.size() < 2 || !property.first().isString() || property.first().toString() != name)
                continue;
            if (auto text = propertyText(property))
                return text;
        }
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
    // JSON that parses but is a list or a bare value is no RDAP answer. The code is 200 because
    // query hands over only bodies that came with that status.
    if (!document.isObject())
        return toServiceError(RDAPError::badResponse, 200);
    const QJsonObject object = document.object();

    // Some services answer 200 with an error object (RFC 9083 section 6) instead of the status:
    // it is read as that status, never as a record.
    if (const QJsonValue code = object.value(QLatin1String("errorCode"));
        code.isDouble() && !object.contains(QLatin1String("ldhName"))) {
        // Gives the same results as the status switch in query, so a change to one belongs in the
        // other too. A number that is not whole becomes 0 here and ends in the default case.
        switch (const int status = code.toInt()) {
        case 404:
            return makeLookup(domain, Availability::available);
        case 400:
        case 422:
            return rejectedLookup(domain);
        case 429:
            return toServiceError(RDAPError::rateLimited);
        default:
            return toServiceError(RDAPError::badResponse, status);
        }
    }

    // From here on nothing fails: a missing or malformed member just leaves its field as
    // makeLookup set it.
    DomainLookup lookup = makeLookup(domain, Availability::registered);

    if (const auto statuses = textList(object.value(QLatin1String("status"))))
        lookup.statuses = *statuses;

    // One element that is not an object makes the whole list absent, and the loop then runs over
    // an empty one.
    for (const QJsonObject &event : objectList(object.value(QLatin1String("events"))).value_or(QList<QJsonObject>())) {
        const QJsonValue action = event.value(QLatin1String("eventAction"));
        const QJsonValue dateText = event.value(QLatin1String("eventDate"));
        if (!action.isString() || !dateText.isString())
            continue;
        const auto date = parseDate(dateText.toString());
        // An event without a readable date is skipped, so it cannot clear a date set by an earlier
        // event. Among readable events of the same kind the last one wins.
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
    // Sorted after lowercasing, so two answers that list the same servers in another order or case
    // give equal lists. Duplicates stay.
    std::sort(lookup.nameservers.begin(), lookup.nameservers.end());

    // Only the first registrar entity counts, even when it names nobody.
    for (const QJsonObject &entity : objectList(object.value(QLatin1String("entities"))).value_or(QList<QJsonObject>())) {
        const auto roles = textList(entity.value(QLatin1String("roles")));
        if (!roles || !roles->contains(QLatin1String("registrar")))
            continue;
        // With neither a name nor a text handle the registrar stays unset; the break below still
        // ends the search.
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
    // Checked before the first wait, so such a name causes neither a bootstrap load nor a request.
    if (NetworkUtil::containsControlCharacter(domain))
        co_return NetworkUtil::controlCharacterError();

    // Everything we need after the first wait is copied into the frame.
    QNetworkAccessManager *manager = m_manager;
    const Config config = m_config;

    // A name that cannot be split goes on with an empty extension, and the bootstrap's answer
    // decides what happens to it.
    const auto parts = DomainName::split(domain);
    const QString extension = parts ? parts->extension : QString();
    // Three outcomes: a load error, passed on as it is; a loaded table without this extension,
    // reported as unsupported; or a URL. The token is copied here because the request below still
    // needs it, and moved there as its last use.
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

    // A reply with any status gets this far; only a get that failed has returned above.
    switch (response->status) {
    case 200:
        co_return parseResponse(response->body, domain);
    case 400:
    case 422:
        co_return rejectedLookup(domain);
    case 404:
        co_return makeLookup(domain, Availability::available);
    case 429:
        co_return toServiceError(RDAPError::rateLimited);
    default:
        co_return toServiceError(RDAPError::badResponse, response->status);
    }
}
