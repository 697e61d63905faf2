/*
 * Gathers the answers to several DNS questions about one domain into a DNSSnapshot. The snapshot
 * functions create their query tasks first, which sets them running, and only then await them one
 * by one, so the order of waiting does not hold up the requests. The overall status comes from the
 * NS and A answers alone, while failed questions are noted one by one beside it. The DKIM probe
 * follows the same pattern over a list of selectors and reports back as a single part of the full
 * snapshot.
 */
#include "DNSSnapshotService.h"

#include <QList>

#include <algorithm>
#include <vector>

namespace DNSSnapshotService {

namespace {

// Resolvers may return the same records in a different order each time; sorting keeps unchanged
// records from looking like a change.
QStringList sorted(QStringList values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// The first value whose lowercase form starts with `tag`, its case kept.
std::optional<QString> firstTagged(const QStringList &values, QLatin1String tag)
{
    for (const QString &value : values) {
        if (value.toLower().startsWith(tag))
            return value;
    }
    return std::nullopt;
}

void noteFailure(DNSSnapshot &snapshot, DNSSnapshot::Question question, const DNSAnswer &answer)
{
    // Only a failure is noted. An nxdomain or an ok without records is a real answer, so its empty
    // list can be believed.
    if (answer.status == DNSAnswer::Status::failure)
        snapshot.failed.insert(question);
}

} // namespace

DNSSnapshot::Status snapshotStatus(DNSAnswer::Status ns, DNSAnswer::Status a)
{
    // Checked first, so one nxdomain outweighs a failure of the other question.
    if (ns == DNSAnswer::Status::nxdomain || a == DNSAnswer::Status::nxdomain)
        return DNSSnapshot::Status::nxdomain;
    // One failure is not enough: NS failed with A ok gives ok, and the gap shows only in the
    // snapshot's failed set.
    if (ns == DNSAnswer::Status::failure && a == DNSAnswer::Status::failure)
        return DNSSnapshot::Status::error;
    return DNSSnapshot::Status::ok;
}

bool isDkimRecord(const QString &txt)
{
    // The version tag is optional in a DKIM key record, so "k=rsa; p=MIG" has to count as well.
    return txt.contains(QLatin1String("p=")) || txt.toLower().contains(QLatin1String("v=dkim1"));
}

QCoro::Task<DNSSnapshot> quickSnapshot(DNSClient client, QString domain, CancelTokenPtr cancel)
{
    // Both tasks get a copy of the same token, so a single cancel reaches both requests.
    auto nsTask = client.query(domain, DNSRecordType::ns, cancel);
    auto aTask = client.query(domain, DNSRecordType::a, cancel);
    const DNSAnswer ns = co_await std::move(nsTask);
    const DNSAnswer a = co_await std::move(aTask);

    DNSSnapshot snapshot;
    snapshot.status = snapshotStatus(ns.status, a.status);
    snapshot.nameservers = sorted(ns.values(DNSRecordType::ns));
    snapshot.addresses = sorted(a.values(DNSRecordType::a));
    noteFailure(snapshot, DNSSnapshot::Question::ns, ns);
    noteFailure(snapshot, DNSSnapshot::Question::a, a);
    co_return snapshot;
}

QCoro::Task<DNSSnapshot> snapshot(DNSClient client, QString domain, CancelTokenPtr cancel)
{
    // All eight parts start here, before the first wait.
    auto nsTask = client.query(domain, DNSRecordType::ns, cancel);
    auto aTask = client.query(domain, DNSRecordType::a, cancel);
    auto aaaaTask = client.query(domain, DNSRecordType::aaaa, cancel);
    auto mxTask = client.query(domain, DNSRecordType::mx, cancel);
    auto txtTask = client.query(domain, DNSRecordType::txt, cancel);
    auto wwwTask = client.query(QStringLiteral("www.") + domain, DNSRecordType::cname, cancel);
    auto dmarcTask = client.query(QStringLiteral("_dmarc.") + domain, DNSRecordType::txt, cancel);
    auto dkimTask = probeDkim(client, domain, cancel);

    const DNSAnswer ns = co_await std::move(nsTask);
    const DNSAnswer a = co_await std::move(aTask);
    const DNSAnswer aaaa = co_await std::move(aaaaTask);
    const DNSAnswer mx = co_await std::move(mxTask);
    const DNSAnswer txt = co_await std::move(txtTask);
    const DNSAnswer www = co_await std::move(wwwTask);
    const DNSAnswer dmarc = co_await std::move(dmarcTask);
    const DkimProbe dkim = co_await std::move(dkimTask);

    DNSSnapshot snapshot;
    // Left in answer order, unlike the lists below, because firstTagged() takes the first match
    // from it.
    snapshot.txt = txt.values(DNSRecordType::txt);
    snapshot.nameservers = sorted(ns.values(DNSRecordType::ns));
    snapshot.addresses = sorted(a.values(DNSRecordType::a));
    snapshot.ipv6 = sorted(aaaa.values(DNSRecordType::aaaa));
    // Sorted as text, so "10 a.example" comes before "5 b.example": the order is stable but does
    // not follow mail preference.
    snapshot.mx = sorted(mx.values(DNSRecordType::mx));
    snapshot.wwwCNAME = www.values(DNSRecordType::cname);
    snapshot.spf = firstTagged(snapshot.txt, QLatin1String("v=spf1"));
    // The tag must be written in lowercase here, since firstTagged() lowercases only the value:
    // "V=DMARC1; p=none" is found and returned as written.
    snapshot.dmarc = firstTagged(dmarc.values(DNSRecordType::txt), QLatin1String("v=dmarc1"));
    snapshot.dkimSelectors = dkim.selectors;
    snapshot.status = snapshotStatus(ns.status, a.status);

    noteFailure(snapshot, DNSSnapshot::Question::ns, ns);
    noteFailure(snapshot, DNSSnapshot::Question::a, a);
    noteFailure(snapshot, DNSSnapshot::Question::aaaa, aaaa);
    noteFailure(snapshot, DNSSnapshot::Question::mx, mx);
    noteFailure(snapshot, DNSSnapshot::Question::txt, txt);
    noteFailure(snapshot, DNSSnapshot::Question::wwwCname, www);
    noteFailure(snapshot, DNSSnapshot::Question::dmarc, dmarc);
    // One entry stands for the whole probe, even if a single selector's question failed; the
    // selectors that were found are kept.
    if (!dkim.complete)
        snapshot.failed.insert(DNSSnapshot::Question::dkim);
    co_return snapshot;
}

QCoro::Task<DkimProbe> probeDkim(DNSClient client, QString domain, CancelTokenPtr cancel)
{
    const QStringList &selectors = dkimProbeSelectors();
    std::vector<QCoro::Task<DNSAnswer>> tasks;
    tasks.reserve(selectors.size());
    for (const QString &selector : selectors)
        tasks.push_back(client.query(selector + QStringLiteral("._domainkey.") + domain, DNSRecordType::txt, cancel));

    DkimProbe probe;
    // Tasks are awaited by index, not by arrival, because tasks[i] belongs to selectors[i] and the
    // answer does not carry its selector.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const DNSAnswer answer = co_await std::move(tasks[i]);
        if (answer.status == DNSAnswer::Status::failure)
            probe.complete = false;
        const QStringList values = answer.values(DNSRecordType::txt);
        // One matching value is enough, and the selector is added once however many of its values
        // match.
        if (std::any_of(values.begin(), values.end(), isDkimRecord))
            probe.selectors.append(selectors.at(qsizetype(i)));
    }
    probe.selectors = sorted(probe.selectors);
    co_return probe;
}

QCoro::Task<QStringList> dkimSelectors(DNSClient client, QString domain, CancelTokenPtr cancel)
{
    // The complete flag is dropped here, so an empty list can mean no keys or failed questions;
    // callers that need to know use probeDkim().
    const DkimProbe probe = co_await probeDkim(std::move(client), std::move(domain), std::move(cancel));
    co_return probe.selectors;
}

} // namespace DNSSnapshotService
