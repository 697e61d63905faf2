#pragma once

#include "DNSSnapshot.h"
#include "HealthSnapshot.h"
#include "WebInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Grades an owned domain on the eight points of HealthCheck::Kind from the facts of one
// inspection: the full DNS snapshot, the certificate facts (absent when none could be read) and
// the website facts. Pure apart from reading "sslWarningDays", the clock and the locale's date
// style.
//
// A DNS question that failed is not an empty answer: a grade that would rest on its list being
// empty ("no MX records", "no SPF record", ...) is unknown with "DNS lookup failed" instead.
// SPF is graded by its whitespace-separated "all" term and DMARC by its "p" tag, never by
// substrings elsewhere in the record.
namespace HealthEvaluation {

HealthCheck evaluate(HealthCheck::Kind kind, const DNSSnapshot &dns, const std::optional<SSLInfo> &ssl,
                     const HTTPInfo &http);

// One check per kind, in the order of HealthCheck::allKinds().
QList<HealthCheck> evaluateAll(const DNSSnapshot &dns, const std::optional<SSLInfo> &ssl, const HTTPInfo &http);

// The health record of one inspection made at `checkedAt`.
HealthSnapshot makeSnapshot(const QDateTime &checkedAt, const DNSSnapshot &dns, const std::optional<SSLInfo> &ssl,
                            const HTTPInfo &http);

// The qualifier of the SPF record's "all" term: '+', '-', '~' or '?' ("all" alone is '+');
// nothing when the record has no such term. Terms are compared lowercased.
std::optional<QChar> spfAllQualifier(const QString &spf);

// The value of the DMARC record's "p" tag, lowercased and trimmed; nothing when it has none.
std::optional<QString> dmarcPolicy(const QString &dmarc);

} // namespace HealthEvaluation

namespace HealthText {
inline const QString lookupFailed = QStringLiteral("DNS lookup failed");
} // namespace HealthText
