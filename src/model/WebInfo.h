#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QJsonValue>
#include <QString>

#include <optional>

// What the HTTPS request learnt about the server's certificate.
struct SSLInfo
{
    bool valid = false;                   // the chain passed trust evaluation for the host
    std::optional<QString> error{};       // why not; absent when valid
    std::optional<QDateTime> expiresAt{}; // the leaf certificate's notAfter
    std::optional<QString> issuer{};      // subject summary of the certificate that issued the leaf
    std::optional<QString> subject{};     // subject summary of the leaf

    QJsonObject toJson() const;
    static std::optional<SSLInfo> fromJson(const QJsonValue &value);

    friend bool operator==(const SSLInfo &, const SSLInfo &) = default;
};

size_t qHash(const SSLInfo &info, size_t seed = 0);

// What the HTTPS and plain HTTP requests learnt about the website.
struct HTTPInfo
{
    bool reachable = false;                 // at least one request got an HTTP response
    std::optional<int> statusCode{};        // HTTPS's final status, else HTTP's
    std::optional<QString> finalURL{};      // HTTPS's final address, else HTTP's
    std::optional<bool> redirectsToHTTPS{}; // only when plain HTTP got a response
    std::optional<QString> error{};         // only when not reachable

    QJsonObject toJson() const;
    static std::optional<HTTPInfo> fromJson(const QJsonValue &value);

    friend bool operator==(const HTTPInfo &, const HTTPInfo &) = default;
};

size_t qHash(const HTTPInfo &info, size_t seed = 0);

Q_DECLARE_METATYPE(SSLInfo)
Q_DECLARE_METATYPE(HTTPInfo)
