#pragma once

#include "CancelToken.h"
#include "DomainLookup.h"
#include "ServiceResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class RDAPBootstrap;

// The errors the RDAP client raises itself; toServiceError gives their user-visible texts.
enum class RDAPError { badResponse, unsupported, rateLimited };

ServiceError toServiceError(RDAPError error, int code = 0);

// Asks a registry's RDAP service about one domain and reads its answer into a DomainLookup with
// source "RDAP". Holds no state of its own: the service comes from the shared RDAPBootstrap,
// and any number of queries may run at once on the main thread.
class RDAPClient
{
public:
    struct Config
    {
        std::chrono::milliseconds timeout{12000}; // whole request
        qint64 maxBodyBytes = 8 * 1024 * 1024;
    };

    // `bootstrap` and `manager` must outlive every query.
    RDAPClient(RDAPBootstrap &bootstrap, QNetworkAccessManager *manager);
    RDAPClient(RDAPBootstrap &bootstrap, QNetworkAccessManager *manager, Config config);

    const Config &config() const { return m_config; }

    // `domain` is used exactly as given. 200 reads the record, 404 is available, 400 and 422
    // are unavailable ("The registry rejected this name"); 429 and every other status fail, as
    // do a missing service, the bootstrap's load error, transport errors and bad JSON.
    QCoro::Task<ServiceResult<DomainLookup>> query(QString domain, CancelTokenPtr cancel = {}) const;

    // The address of the domain's object under an RDAP base URL ending in "/".
    static QUrl domainURL(const QUrl &base, const QString &domain);

    static ServiceResult<DomainLookup> parseResponse(const QByteArray &body, const QString &domain);
    // The "fn" of an entity's jCard ("vcardArray"), if any.
    static std::optional<QString> registrarName(const QJsonObject &entity);
    // Registry dates: internet date-time with or without fractional seconds (a zone required),
    // else the first ten characters as a full date at midnight UTC. Shared with WHOIS.
    static std::optional<QDateTime> parseDate(const QString &text);

private:
    RDAPBootstrap &m_bootstrap;
    QNetworkAccessManager *m_manager;
    Config m_config;
};
