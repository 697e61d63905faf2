#pragma once

#include "CancelToken.h"
#include "ServiceMonitorServices.h"
#include "WebInspector.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <memory>

class DomainLookupService;

// The monitor's services as the application runs them, with one addition: every lookup and DNS
// question of a domain carries that domain's cancel token, so when the user deletes the last
// entry of a domain, cancelDomains() stops the network work still running for it instead of
// letting it run for a result nobody keeps.
//
// Main thread only. The lookup service must outlive this object.
class AppMonitorServices : public ServiceMonitorServices
{
public:
    explicit AppMonitorServices(DomainLookupService *service, WebInspectorOptions inspectorOptions = {});
    ~AppMonitorServices() override;

    QCoro::Task<DomainLookup> lookup(QString domain, bool force) override;
    std::unique_ptr<LookupResults> lookups(QStringList domains, int width, bool force) override;
    QCoro::Task<DNSSnapshot> quickSnapshot(QString domain) override;
    QCoro::Task<DNSSnapshot> snapshot(QString domain) override;

    // Cancels the lookups and DNS questions running for these domains. Work started later gets a
    // fresh token.
    void cancelDomains(const QStringList &domains);

private:
    CancelTokenPtr tokenFor(const QString &domain);

    QPointer<DomainLookupService> m_service;
    // Held weakly: a token lives as long as the work that carries it.
    QHash<QString, std::weak_ptr<CancelToken>> m_tokens;
};
