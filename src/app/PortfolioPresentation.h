#pragma once

#include "HealthSnapshot.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class OwnedDomain;

// Text and drawing rules of the portfolio screens, kept apart from QML so that they can be
// checked without a window. Everything here is a pure function of what it is given; the
// callers read the renewal window from the settings when they draw.
namespace PortfolioPresentation {

enum class Filter { all, attention, renewing, issues };
enum class Sort { renewal, health, name, added };

QString filterLabel(Filter filter);
QString sortLabel(Sort sort);
// A text names a case only when it equals its label exactly.
std::optional<Filter> filterFromLabel(const QString &label);
std::optional<Sort> sortFromLabel(const QString &label);
QStringList filterLabels();
QStringList sortLabels();

// The palette position of the domain's fallback tile: the sum of its Unicode scalar values
// modulo the palette size, so a domain keeps its colour on every screen and launch.
int tileColorIndex(const QString &domain);

// No readable snapshot: unknown; any issue or bad check: bad; a warning check: warning.
HealthState overallHealth(const std::optional<HealthSnapshot> &snapshot, const QStringList &issues);
// The share of good checks, or 2.0 (sorts after every checked domain) without a readable
// snapshot or without checks.
double healthScore(const std::optional<HealthSnapshot> &snapshot);
// The badge tone name of a health state: green, amber, orange, neutral.
QString healthToneName(HealthState state);

// DNS bad, or the certificate check bad or warning; false without a readable snapshot.
bool hasDnsOrSslProblem(const std::optional<HealthSnapshot> &snapshot);
// Dated and within the window; past dates count.
bool isRenewing(std::optional<int> days, int window);

// "Renewal date unknown", "Expired 3 days ago", "Renews today", "Renews in 1 day".
QString renewalText(std::optional<int> days);
// How far the renewal bar fills: 0 without a date, else 1 - days/365 held within [0.02, 1].
double renewalFraction(std::optional<int> days);
bool renewalUrgent(std::optional<int> days, int window);
// The detail's renewal figure: "—", "Expired" or "N days" (never singular).
QString renewalFigure(std::optional<int> days);

// The health ring's centre text ("—" or "3/8") and help text.
QString ringLabel(int good, int total);
QString ringHelp(int good, int total);

// The card's health pill; none when there is nothing to say.
struct HealthPill
{
    QString text;
    QString tone;
    bool truncates = false;

    friend bool operator==(const HealthPill &, const HealthPill &) = default;
};
std::optional<HealthPill> healthPill(const QStringList &issues, bool hasSnapshot);

// One tile of the "Domain health" grid.
struct HealthTile
{
    HealthCheck::Kind kind = HealthCheck::Kind::dns;
    QString title;
    QString icon; // a kit icon key
    HealthState state = HealthState::unknown;
    QString detail; // the check's sentence, or "Not checked yet"

    friend bool operator==(const HealthTile &, const HealthTile &) = default;
};
QString kindTitle(HealthCheck::Kind kind);
QString kindIcon(HealthCheck::Kind kind);
// Always the eight kinds in their fixed order; the first check of a kind wins.
QList<HealthTile> healthTiles(const std::optional<HealthSnapshot> &snapshot);

// The "SSL certificate" section.
struct CertificateView
{
    QString message; // shown instead of the rows when there is no certificate
    bool hasCertificate = false;
    QString statusText;
    QString statusTone;
    QString expires;
    QString issuer;
    QString subject;

    friend bool operator==(const CertificateView &, const CertificateView &) = default;
};
CertificateView certificate(const std::optional<HealthSnapshot> &snapshot);

// The "Nameservers" section: the domain's own list, else the snapshot's.
QStringList nameservers(const QStringList &own, const std::optional<HealthSnapshot> &snapshot);
// "HTTP 200" or "Unreachable".
QString websiteText(const HTTPInfo &http);

// "Domains" card subtitle: "1 domain you own", "12 domains you own".
QString subtitle(int count);
QString renewalsCaption(int window);
QString attentionCaption(int healthIssues, int attention);
QString removeTitle(const QString &domain);
// "6/8 checks pass"
QString scorePillText(int good, int total);

// The currency the cost field writes: the locale's own, or US dollars without one.
QString costText(double amount, const QLocale &locale = QLocale());
// Reads a typed cost back. Text that is not an amount, and negative, infinite or not-a-number
// amounts, give none: a cost is what a renewal costs, and such values would lower the sum and
// fall out of exports.
std::optional<double> parseCost(const QString &text, const QLocale &locale = QLocale());

} // namespace PortfolioPresentation
