#pragma once

// Loopback stand-ins for every source of the lookup pipeline, shared by the lookup, stream and
// snapshot tests: an RDAP server that also serves the bootstrap file, an IANA referral WHOIS
// server, a registry WHOIS server and a DNS-over-HTTPS resolver, plus a NetworkLookupService
// pointed at all of them.

#include "DomainLookupService.h"
#include "FakeHttpServer.h"
#include "FakeTcpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

struct DnsRecord
{
    int type;
    QString data;
};

class LookupFixture
{
public:
    // Extensions the RDAP bootstrap lists; any other has no RDAP service.
    QStringList rdapExtensions = {"com", "net", "org", "dev", "io", "co", "ai", "app", "uk", "xn--p1ai",
                                  "xyz", "so", "studio", "tech"};
    // Extensions IANA names a WHOIS server for (the registry fake).
    QStringList whoisExtensions = {"com", "net", "org", "dev", "io", "co", "ai", "app", "test"};

    FakeHttpServer rdap;
    FakeTcpServer iana;
    FakeTcpServer registry;
    FakeHttpServer doh;
    QTemporaryDir cacheDir;
    NetworkLookupService::Config config;
    std::unique_ptr<NetworkLookupService> service;

    // Starts the fakes. Until routes say otherwise: RDAP answers 404 (available), the registry
    // closes without a reply and the resolver answers NXDOMAIN. Time-outs are short so that
    // time-out paths take moments; adjust `config` before calling makeService() to change them.
    bool start()
    {
        if (!rdap.listen() || !iana.listen() || !registry.listen() || !doh.listen() || !cacheDir.isValid())
            return false;
        rdap.route("GET", "/rdap/dns.json", FakeHttpResponse::json(bootstrapFile()));
        rdap.route("GET", "/rdap/domain/*", FakeHttpResponse::status(404));
        iana.setHandler([this](const QString &query) {
            if (whoisExtensions.contains(query))
                return FakeTcpReply::text("% IANA WHOIS server\r\nrefer:        127.0.0.1\r\n\r\nwhois:        127.0.0.1\r\n");
            return FakeTcpReply::text("% IANA WHOIS server\r\ndomain:       " + query.toUtf8() + "\r\n");
        });
        doh.setFallback([](const FakeHttpRequest &) { return FakeHttpResponse::json(R"({"Status":3})"); });

        config.bootstrap.downloadURL = rdap.url("/rdap/dns.json");
        config.bootstrap.cacheDirectory = cacheDir.path();
        config.rdap.timeout = std::chrono::milliseconds(5000);
        config.whois.referralHost = iana.host();
        config.whois.referralPort = iana.port();
        config.whois.serverPort = registry.port();
        config.whois.timeout = std::chrono::milliseconds(400);
        config.dns.resolverURL = doh.url("/dns-query");
        config.dns.timeout = std::chrono::milliseconds(5000);
        return true;
    }

    NetworkLookupService &makeService()
    {
        service = std::make_unique<NetworkLookupService>(config);
        return *service;
    }

    QByteArray bootstrapFile() const
    {
        const QString base = rdap.url("/rdap/").toString();
        const QJsonArray service{QJsonArray::fromStringList(rdapExtensions), QJsonArray{base}};
        // One element given as a value: from a lone array, clang copies the array instead of nesting it.
        return QJsonDocument(QJsonObject{{"version", "1.0"}, {"services", QJsonArray{QJsonValue(service)}}})
            .toJson(QJsonDocument::Compact);
    }

    // RDAP requests about domains (the bootstrap download not counted).
    int rdapRequests() const { return rdap.requestCount("/rdap/domain/*"); }
    int rdapRequests(const QString &domain) const { return rdap.requestCount("/rdap/domain/" + domain); }
    int whoisQueries() const { return iana.queryCount() + registry.queryCount(); }
    int dnsQueries() const { return doh.requestCount("/dns-query"); }
    int allRequests() const { return rdapRequests() + whoisQueries() + dnsQueries(); }

    void rdapAnswers(const QString &domain, const FakeHttpResponse &response)
    {
        rdap.route("GET", "/rdap/domain/" + domain, response);
    }

    static QUrlQuery question(const QString &name, const QString &type)
    {
        QUrlQuery q;
        q.addQueryItem("name", name);
        q.addQueryItem("type", type);
        return q;
    }

    // The resolver's answer to one question: Status 0 with these records.
    void dnsAnswers(const QString &name, const QString &type, const QList<DnsRecord> &records, int delayMs = 0)
    {
        QJsonArray answer;
        for (const DnsRecord &record : records)
            answer.append(QJsonObject{{"name", name}, {"type", record.type}, {"TTL", 300}, {"data", record.data}});
        const QByteArray body = QJsonDocument(QJsonObject{{"Status", 0}, {"Answer", answer}}).toJson(QJsonDocument::Compact);
        doh.route("GET", "/dns-query", question(name, type), FakeHttpResponse::json(body).withDelay(delayMs));
    }

    // The resolver's answer with a bare DNS status: 3 is NXDOMAIN, 2 a server failure.
    void dnsStatus(const QString &name, const QString &type, int status)
    {
        doh.route("GET", "/dns-query", question(name, type),
                  FakeHttpResponse::json(QByteArray("{\"Status\":") + QByteArray::number(status) + "}"));
    }

    int dnsQueries(const QString &name, const QString &type) const
    {
        return doh.requestCount("GET", "/dns-query", question(name, type));
    }
};

inline QByteArray rdapDomainBody(const QString &domain)
{
    return QJsonDocument(QJsonObject{
                             {"objectClassName", "domain"},
                             {"ldhName", domain},
                             {"status", QJsonArray{"active"}},
                             {"events", QJsonArray{QJsonObject{{"eventAction", "expiration"},
                                                               {"eventDate", "2030-01-01T00:00:00Z"}}}},
                         })
        .toJson(QJsonDocument::Compact);
}
