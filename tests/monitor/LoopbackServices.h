#pragma once

#include "DomainLookupService.h"
#include "FakeHttpServer.h"
#include "MonitorServices.h"
#include "TestCertificates.h"

#include <QTemporaryDir>

#include <memory>

// The monitor's real services (lookup pipeline, DNS snapshots, website probe, lifecycle and
// health) pointed at loopback fakes that answer at once: an RDAP server that also serves the
// bootstrap file, a DNS-over-HTTPS resolver and a website over HTTPS (test CA) and HTTP.
//
// Every domain is registered with a registrar, statuses, nameservers and an expiry on
// 2030-01-01, except those whose label starts with "free", which RDAP reports available. The
// resolver gives every domain nameservers, IPv4 and IPv6 addresses, MX, SPF, DMARC and a DKIM
// key under "default".
class LoopbackServices
{
public:
    LoopbackServices();
    ~LoopbackServices();

    // Starts the fakes and builds the services; false when a fake could not listen.
    bool start();

    std::shared_ptr<MonitorServices> services() const { return m_services; }
    NetworkLookupService &lookupService() { return *m_lookup; }

    int rdapRequests() const { return rdap.requestCount("/rdap/domain/*"); }
    int dnsRequests() const { return doh.requestCount("/dns-query"); }
    int websiteRequests() const { return https.requestCount() + http.requestCount(); }

    FakeHttpServer rdap;
    FakeHttpServer doh;
    FakeHttpServer https;
    FakeHttpServer http;
    TestCa ca;

private:
    QTemporaryDir m_cacheDir;
    std::unique_ptr<NetworkLookupService> m_lookup;
    std::shared_ptr<MonitorServices> m_services;
};
