#pragma once

#include "CancelToken.h"
#include "DNSClient.h"
#include "DNSSnapshot.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// Builds the DNS picture of one domain from DNS-over-HTTPS answers. Every question of a snapshot
// is started before any is awaited, so a snapshot takes about as long as its slowest question.
// A snapshot never fails: a question whose answer failed leaves its list empty and is recorded
// in DNSSnapshot::failed, so readers can tell "no records" from "could not ask". The client is
// copied into each call; what it refers to must outlive the call. Main thread only.
namespace DNSSnapshotService {

// NS and A of the domain (passed unchanged to the queries). Only those two questions are asked;
// the snapshot's other lists are empty without being answers.
QCoro::Task<DNSSnapshot> quickSnapshot(DNSClient client, QString domain, CancelTokenPtr cancel = {});

// NS, A, AAAA, MX and TXT of the domain, CNAME of "www." + domain, TXT of "_dmarc." + domain and
// the DKIM probe: 21 requests in flight at once.
QCoro::Task<DNSSnapshot> snapshot(DNSClient client, QString domain, CancelTokenPtr cancel = {});

struct DkimProbe
{
    QStringList selectors; // found, ascending
    bool complete = true;  // false when any selector's question failed
};

// Asks TXT of every selector of dkimProbeSelectors() + "._domainkey." + domain at once. A
// selector is found when one of its TXT values contains "p=" (as written) or, lowercased,
// "v=dkim1".
QCoro::Task<DkimProbe> probeDkim(DNSClient client, QString domain, CancelTokenPtr cancel = {});
QCoro::Task<QStringList> dkimSelectors(DNSClient client, QString domain, CancelTokenPtr cancel = {});

// The status of a snapshot from its NS and A answers: nxdomain when either says so, error when
// both failed, else ok.
DNSSnapshot::Status snapshotStatus(DNSAnswer::Status ns, DNSAnswer::Status a);

// Whether one TXT value of a selector shows a DKIM key.
bool isDkimRecord(const QString &txt);

} // namespace DNSSnapshotService
