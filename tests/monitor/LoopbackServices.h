#pragma once

#include "DomainLookupService.h"
#include "FakeHttpServer.h"
#include "MonitorServices.h"
#include "TestCertificates.h"

#include <QSslCertificate>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// Where the loopback fakes answer, and the authority their HTTPS site's certificate comes from.
struct LoopbackEndpoints
{
    QUrl bootstrap;    // the RDAP bootstrap file; its base URL leads to the fake RDAP server
    QUrl resolver;     // DNS-over-HTTPS "/dns-query"
    QUrl secureSite;   // every domain's https:// address
    QUrl plainSite;    // every domain's http:// address
    QSslCertificate ca;

    // One line per field, the certificate as base64 DER; for handing to another process.
    QByteArray toText() const;
    static LoopbackEndpoints fromText(const QByteArray &text);
};

// Loopback fakes that answer at once: an RDAP server that also serves the bootstrap file, a
// DNS-over-HTTPS resolver, and a website over HTTPS (test CA) whose plain HTTP address
// redirects to it.
//
// Every domain is registered with a registrar, a status, nameservers and an expiry on
// 2030-01-01, except those whose label starts with "free", which RDAP reports available. The
// resolver gives every domain nameservers, IPv4 and IPv6 addresses, MX, SPF, DMARC and a DKIM
// key under "default".
class LoopbackFakes
{
public:
    bool start();
    LoopbackEndpoints endpoints() const;

    int rdapRequests() const { return rdap.requestCount("/rdap/domain/*"); }
    int dnsRequests() const { return doh.requestCount("/dns-query"); }
    int websiteRequests() const { return https.requestCount() + http.requestCount(); }

    FakeHttpServer rdap;
    FakeHttpServer doh;
    FakeHttpServer https;
    FakeHttpServer http;
    TestCa ca;
};

// The monitor's real services (lookup pipeline, DNS snapshots, website probe, lifecycle and
// health) pointed at the loopback fakes.
class LoopbackServices
{
public:
    explicit LoopbackServices(const LoopbackEndpoints &endpoints);
    ~LoopbackServices();

    std::shared_ptr<MonitorServices> services() const { return m_services; }
    NetworkLookupService &lookupService() { return *m_lookup; }

private:
    QTemporaryDir m_cacheDir;
    std::unique_ptr<NetworkLookupService> m_lookup;
    std::shared_ptr<MonitorServices> m_services;
};
