/*
 * Turns the collected DNS, certificate and website facts into graded checks with a short text for
 * each. evaluate() picks the grader for one kind, evaluateAll() runs the kinds in their listed
 * order, and makeSnapshot() bundles the grades with the facts behind them. The graders do no
 * lookups of their own. They share one distinction: an absent record counts against the domain
 * only when its DNS question was answered, and otherwise the state is generally unknown, so a
 * failed lookup is not reported as a fault of the domain.
 */
#include "HealthEvaluation.h"

#include "DayHelpers.h"
#include "Settings.h"

#include <QRegularExpression>
#include <QUrl>

namespace HealthEvaluation {

namespace {

using Kind = HealthCheck::Kind;
using Question = DNSSnapshot::Question;

HealthCheck graded(Kind kind, HealthState state, const QString &detail)
{
    return {kind, state, detail};
}

bool hasAddresses(const DNSSnapshot &dns)
{
    return !dns.addresses.isEmpty() || !dns.ipv6.isEmpty();
}

HealthCheck gradeDNS(const DNSSnapshot &dns)
{
    if (dns.status == DNSSnapshot::Status::nxdomain)
        return graded(Kind::dns, HealthState::bad, QStringLiteral("Domain does not exist in DNS"));
    if (dns.status == DNSSnapshot::Status::error)
        return graded(Kind::dns, HealthState::unknown, HealthText::lookupFailed);
    const qsizetype count = dns.addresses.size() + dns.ipv6.size();
    if (count == 0) {
        // Both questions must have been answered before absence is certain. If A came back empty
        // and AAAA failed, the domain may still have an IPv6 address, so the state is unknown.
        if (!dns.answered(Question::a) || !dns.answered(Question::aaaa))
            return graded(Kind::dns, HealthState::unknown, HealthText::lookupFailed);
        return graded(Kind::dns, HealthState::bad, QStringLiteral("Not resolving \u2014 no A or AAAA records"));
    }
    // An IPv4 address is shown in preference to an IPv6 one. The count is above zero here, so one
    // of the two lists has a first element.
    const QString first = dns.addresses.isEmpty() ? dns.ipv6.first() : dns.addresses.first();
    if (count == 1)
        return graded(Kind::dns, HealthState::good, QStringLiteral("Resolves to ") + first);
    // The number counts the addresses not shown: two IPv4 and one IPv6 address give the first IPv4
    // address followed by "+2".
    return graded(Kind::dns, HealthState::good, QStringLiteral("Resolves to %1 +%2").arg(first).arg(count - 1));
}

HealthCheck gradeSSL(const DNSSnapshot &dns, const std::optional<SSLInfo> &ssl)
{
    if (!ssl) {
        // A missing certificate is a fault only when there is an address where a website could
        // answer.
        if (hasAddresses(dns))
            return graded(Kind::ssl, HealthState::bad, QStringLiteral("No HTTPS certificate found"));
        return graded(Kind::ssl, HealthState::unknown, QStringLiteral("No website to check"));
    }
    // Validity is judged before the date, so an invalid certificate shows its own error when it
    // has one, and the expiry texts below apply only to valid ones.
    if (!ssl->valid) {
        if (ssl->error)
            return graded(Kind::ssl, HealthState::bad, *ssl->error);
        return graded(Kind::ssl, HealthState::bad, QStringLiteral("Certificate is not trusted"));
    }
    if (!ssl->expiresAt)
        return graded(Kind::ssl, HealthState::good, QStringLiteral("Valid certificate"));
    const int days = Date::daysFromToday(*ssl->expiresAt);
    if (days < 0)
        return graded(Kind::ssl, HealthState::bad, QStringLiteral("Certificate expired ") + relativeDayText(days));
    // The limit is inclusive: with the setting at 30, a certificate with 30 days left is a warning
    // and one with 31 is good. Expiry today, day 0, is a warning too, since only negative values
    // count as expired.
    if (days <= Settings::instance()->integer(SettingsKey::sslWarningDays))
        return graded(Kind::ssl, HealthState::warning, QStringLiteral("Certificate expires ") + relativeDayText(days));
    return graded(Kind::ssl, HealthState::good, QStringLiteral("Valid \u00b7 expires ") + abbreviatedDate(*ssl->expiresAt));
}

HealthCheck gradeNameservers(const DNSSnapshot &dns)
{
    const QString none = QStringLiteral("No nameservers delegated");
    if (dns.nameservers.isEmpty()) {
        if (dns.status == DNSSnapshot::Status::error)
            return graded(Kind::nameservers, HealthState::unknown, none);
        // A domain that does not exist has no delegation, so NXDOMAIN is graded bad even when the
        // NS question itself got no answer.
        if (!dns.answered(Question::ns) && dns.status != DNSSnapshot::Status::nxdomain)
            return graded(Kind::nameservers, HealthState::unknown, HealthText::lookupFailed);
        return graded(Kind::nameservers, HealthState::bad, none);
    }
    if (dns.nameservers.size() == 1)
        return graded(Kind::nameservers, HealthState::warning, QStringLiteral("Only one nameserver: ") + dns.nameservers.first());
    return graded(Kind::nameservers, HealthState::good,
                  QStringLiteral("%1 nameservers \u00b7 %2").arg(dns.nameservers.size()).arg(dns.nameservers.first()));
}

// The host of an MX value ("10 mx.example.net"): its last piece, or the whole value when it has
// none. Nothing for a null MX (RFC 7505: preference 0 and the target ".", which the DNS client's
// clean-up leaves as the bare preference).
std::optional<QString> mxHost(const QString &value)
{
    static const QRegularExpression blanks(QStringLiteral(" +"));
    static const QRegularExpression preference(QStringLiteral("^\\d+$"));
    const QStringList pieces = value.split(blanks, Qt::SkipEmptyParts);
    // A value that is empty or only spaces is handed back as it is, so it still counts as a record
    // and is not taken for a null MX.
    if (pieces.isEmpty())
        return value;
    // "0" alone and "0 ." both give nothing, "10 mx" gives "mx", and a lone "mx" gives itself
    // because it is not all digits.
    if ((pieces.size() == 1 && preference.match(pieces.first()).hasMatch()) || pieces.last() == QLatin1String("."))
        return std::nullopt;
    return pieces.last();
}

HealthCheck gradeEmail(const DNSSnapshot &dns)
{
    if (dns.mx.isEmpty()) {
        if (!dns.answered(Question::mx))
            return graded(Kind::email, HealthState::unknown, HealthText::lookupFailed);
        return graded(Kind::email, HealthState::warning, QStringLiteral("No MX records \u2014 domain can't receive email"));
    }
    // A null MX says the domain takes no mail at all: graded like a domain without MX records.
    QStringList hosts;
    // Null entries are dropped one by one, so "0" next to "10 mx" still counts as one usable
    // record.
    for (const QString &value : dns.mx) {
        if (const auto host = mxHost(value))
            hosts.append(*host);
    }
    if (hosts.isEmpty())
        return graded(Kind::email, HealthState::warning, QStringLiteral("Null MX \u2014 domain accepts no email"));
    // The first entry in text order, which need not be the lowest preference.
    const qsizetype n = hosts.size();
    // The plural ending and the host are filled in by one two-argument call, so a percent sign in
    // the host cannot be taken for a placeholder.
    return graded(Kind::email, HealthState::good,
                  QStringLiteral("%1 MX record%2 \u00b7 %3").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"), hosts.first()));
}

HealthCheck gradeRedirects(const DNSSnapshot &dns, const HTTPInfo &http)
{
    if (!http.reachable) {
        // Without any address there was no website to reach, so the failure says nothing about the
        // domain and stays unknown.
        const HealthState state = hasAddresses(dns) ? HealthState::bad : HealthState::unknown;
        return graded(Kind::redirects, state, QStringLiteral("Website unreachable"));
    }
    // Only a definite false warns. This comes before the final address is read, so a site that
    // stays on HTTP is never reported as good.
    if (http.redirectsToHTTPS == false)
        return graded(Kind::redirects, HealthState::warning, QStringLiteral("HTTP doesn't redirect to HTTPS"));
    QString host;
    if (http.finalURL) {
        const QUrl url(*http.finalURL, QUrl::StrictMode);
        // An address that fails strict parsing leaves the host empty and gives the plain
        // "Reachable" text. The encoded form shows an international host name in its ASCII
        // spelling.
        if (url.isValid())
            host = url.host(QUrl::FullyEncoded);
    }
    if (host.isEmpty())
        return graded(Kind::redirects, HealthState::good, QStringLiteral("Reachable"));
    return graded(Kind::redirects, HealthState::good, QStringLiteral("Serves ") + host);
}

HealthCheck gradeSPF(const DNSSnapshot &dns)
{
    if (!dns.spf) {
        if (!dns.answered(Question::txt))
            return graded(Kind::spf, HealthState::unknown, HealthText::lookupFailed);
        return graded(Kind::spf, HealthState::warning, QStringLiteral("No SPF record"));
    }
    // An empty optional equals none of the characters below, so a record without an "all" term
    // ends in the last warning, together with "?all".
    const auto qualifier = spfAllQualifier(*dns.spf);
    if (qualifier == QLatin1Char('+'))
        return graded(Kind::spf, HealthState::bad, QStringLiteral("SPF allows any sender (+all)"));
    if (qualifier == QLatin1Char('-') || qualifier == QLatin1Char('~'))
        return graded(Kind::spf, HealthState::good, QStringLiteral("SPF configured"));
    return graded(Kind::spf, HealthState::warning, QStringLiteral("SPF has no restrictive policy"));
}

HealthCheck gradeDKIM(const DNSSnapshot &dns)
{
    const QStringList &selectors = dns.dkimSelectors;
    // Any selector found is proof enough, so whether the probe was answered matters only when the
    // list is empty.
    if (selectors.isEmpty()) {
        if (!dns.answered(Question::dkim))
            return graded(Kind::dkim, HealthState::unknown, HealthText::lookupFailed);
        return graded(Kind::dkim, HealthState::warning, QStringLiteral("No DKIM key found on common selectors"));
    }
    return graded(Kind::dkim, HealthState::good,
                  QStringLiteral("Selector%1: %2")
                      .arg(selectors.size() == 1 ? QString() : QStringLiteral("s"), selectors.join(QStringLiteral(", "))));
}

HealthCheck gradeDMARC(const DNSSnapshot &dns)
{
    if (!dns.dmarc) {
        if (!dns.answered(Question::dmarc))
            return graded(Kind::dmarc, HealthState::unknown, HealthText::lookupFailed);
        return graded(Kind::dmarc, HealthState::warning, QStringLiteral("No DMARC policy"));
    }
    // Only the two enforcing policies are good. A record with "p=none", another value or no policy
    // tag at all falls through to the warning.
    const auto policy = dmarcPolicy(*dns.dmarc);
    if (policy == QLatin1String("reject"))
        return graded(Kind::dmarc, HealthState::good, QStringLiteral("Policy: reject"));
    if (policy == QLatin1String("quarantine"))
        return graded(Kind::dmarc, HealthState::good, QStringLiteral("Policy: quarantine"));
    return graded(Kind::dmarc, HealthState::warning, QStringLiteral("Policy: none (monitoring only)"));
}

} // namespace

std::optional<QChar> spfAllQualifier(const QString &spf)
{
    // Precedence follows the grades: an "allow everyone" term anywhere outweighs the others.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList terms = spf.toLower().split(whitespace, Qt::SkipEmptyParts);
    // Qualifiers are the outer loop, so their order decides and not the order of the terms:
    // "v=spf1 ~all -all" gives "-". A bare "all" counts as "+all", the default qualifier in SPF.
    for (const QChar qualifier : {QLatin1Char('+'), QLatin1Char('-'), QLatin1Char('~'), QLatin1Char('?')}) {
        for (const QString &term : terms) {
            if (term == QString(qualifier) + QLatin1String("all")
                || (qualifier == QLatin1Char('+') && term == QLatin1String("all")))
                return qualifier;
        }
    }
    return std::nullopt;
}

std::optional<QString> dmarcPolicy(const QString &dmarc)
{
    // The tag name is compared whole after trimming, so "sp" is not mistaken for "p": "v=DMARC1;
    // sp=none; p=Reject" gives "reject". If the tag is repeated, the first one wins.
    for (const QString &tag : dmarc.toLower().split(QLatin1Char(';'))) {
        const qsizetype equals = tag.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        if (tag.left(equals).trimmed() == QLatin1String("p"))
            return tag.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

HealthCheck evaluate(HealthCheck::Kind kind, const DNSSnapshot &dns, const std::optional<SSLInfo> &ssl,
                     const HTTPInfo &http)
{
    // There is no default case, so a compiler can warn when a new kind lacks a grader. The return
    // after the switch covers such a value with an unknown state and no text.
    switch (kind) {
    case Kind::dns: return gradeDNS(dns);
    case Kind::ssl: return gradeSSL(dns, ssl);
    case Kind::nameservers: return gradeNameservers(dns);
    case Kind::email: return gradeEmail(dns);
    case Kind::redirects: return gradeRedirects(dns, http);
    case Kind::spf: return gradeSPF(dns);
    case Kind::dkim: return gradeDKIM(dns);
    case Kind::dmarc: return gradeDMARC(dns);
    }
    return graded(kind, HealthState::unknown, QString());
}

QList<HealthCheck> evaluateAll(const DNSSnapshot &dns, const std::optional<SSLInfo> &ssl, const HTTPInfo &http)
{
    QList<HealthCheck> checks;
    for (const Kind kind : HealthCheck::allKinds())
        checks.append(evaluate(kind, dns, ssl, http));
    return checks;
}

HealthSnapshot makeSnapshot(const QDateTime &checkedAt, const DNSSnapshot &dns, const std::optional<SSLInfo> &ssl,
                            const HTTPInfo &http)
{
    // The grades are computed from the very facts stored beside them, so the two agree. The expiry
    // grade also depends on today's date and the warning setting, so it holds for the moment of
    // this call.
    return {checkedAt, dns, ssl, http, evaluateAll(dns, ssl, http)};
}

} // namespace HealthEvaluation
