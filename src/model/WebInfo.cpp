/*
 * Converts the certificate and website findings to JSON and back, and hashes them. Each struct's
 * toJson and fromJson use the same keys, so a key changed on one side must change on the other.
 * Reading gives either a whole struct or none. The hashes take in the same fields that the
 * defaulted equality compares, as equal values must hash alike.
 */
#include "WebInfo.h"

#include "JsonDate.h"

QJsonObject SSLInfo::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("valid"), valid);
    // An absent field leaves its key out, which keeps it distinct from an empty string.
    if (error)
        o.insert(QStringLiteral("error"), *error);
    if (expiresAt)
        o.insert(QStringLiteral("expiresAt"), JsonDate::toJson(*expiresAt));
    if (issuer)
        o.insert(QStringLiteral("issuer"), *issuer);
    if (subject)
        o.insert(QStringLiteral("subject"), *subject);
    return o;
}

std::optional<SSLInfo> SSLInfo::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    JsonReader r(value.toObject());
    SSLInfo info;
    info.valid = r.boolean(QStringLiteral("valid"));
    info.error = r.optionalString(QStringLiteral("error"));
    info.expiresAt = r.optionalDate(QStringLiteral("expiresAt"));
    info.issuer = r.optionalString(QStringLiteral("issuer"));
    info.subject = r.optionalString(QStringLiteral("subject"));
    // If the reader is not ok after all the reads, the whole struct is dropped, so callers never
    // get a half-filled one.
    if (!r.ok())
        return std::nullopt;
    return info;
}

size_t qHash(const SSLInfo &info, size_t seed)
{
    seed = qHash(info.valid, seed);
    seed = qHashOptional(info.error, seed);
    seed = qHashOptional(info.expiresAt, seed);
    seed = qHashOptional(info.issuer, seed);
    return qHashOptional(info.subject, seed);
}

QJsonObject HTTPInfo::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("reachable"), reachable);
    if (statusCode)
        o.insert(QStringLiteral("statusCode"), *statusCode);
    if (finalURL)
        o.insert(QStringLiteral("finalURL"), *finalURL);
    // Tests presence, not the value: false is written as false, and only an unset answer omits the
    // key.
    if (redirectsToHTTPS)
        o.insert(QStringLiteral("redirectsToHTTPS"), *redirectsToHTTPS);
    if (error)
        o.insert(QStringLiteral("error"), *error);
    return o;
}

std::optional<HTTPInfo> HTTPInfo::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    JsonReader r(value.toObject());
    HTTPInfo info;
    info.reachable = r.boolean(QStringLiteral("reachable"));
    info.statusCode = r.optionalInteger(QStringLiteral("statusCode"));
    info.finalURL = r.optionalString(QStringLiteral("finalURL"));
    info.redirectsToHTTPS = r.optionalBoolean(QStringLiteral("redirectsToHTTPS"));
    info.error = r.optionalString(QStringLiteral("error"));
    if (!r.ok())
        return std::nullopt;
    return info;
}

size_t qHash(const HTTPInfo &info, size_t seed)
{
    seed = qHash(info.reachable, seed);
    seed = qHashOptional(info.statusCode, seed);
    seed = qHashOptional(info.finalURL, seed);
    seed = qHashOptional(info.redirectsToHTTPS, seed);
    return qHashOptional(info.error, seed);
}
