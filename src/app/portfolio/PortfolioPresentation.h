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

// The palette position of the domain's fallback tile: the sum of its Unicode scalar values
// modulo the palette size, so a domain keeps its colour on every screen and launch.
int tileColorIndex(const QString &domain);

// A check in the unknown state could not be made (no answer, no network): it is neither a pass
// nor a failure, so it counts toward no score, ring, "Healthy" or figure.
// (good checks, checks that could be made, checks that could not)
struct HealthCount
{
    int good = 0;
    int checked = 0;
    int unchecked = 0;

    friend bool operator==(const HealthCount &, const HealthCount &) = default;
};
HealthCount healthCount(const std::optional<HealthSnapshot> &snapshot);

// No readable snapshot: unknown; any issue or bad check: bad; a warning check: warning; no check
// that could be made: unknown.
HealthState overallHealth(const std::optional<HealthSnapshot> &snapshot, const QStringList &issues);
// The share of good checks among those that could be made, or 2.0 (sorts after every checked
// domain) without a readable snapshot or without any check that could be made.
double healthScore(const std::optional<HealthSnapshot> &snapshot);
// The badge tone name of a health state: green, amber, orange, neutral.
QString healthToneName(HealthState state);

// DNS bad, or the certificate check bad or warning; false without a readable snapshot.
bool hasDnsOrSslProblem(const std::optional<HealthSnapshot> &snapshot);
// The one rule of "renewing soon" and "Expiring", for the portfolio's figure and filter and the
// tray's tile and list alike: dated, at most `window` days ahead, and passed by at most `window`
// days. A date passed longer ago is no renewal coming up but a lapsed registration, which the
// attention list names ("Registration expired").
bool isRenewing(std::optional<int> days, int window);

// "Renewal date unknown", "Expired 3 days ago", "Renews today", "Renews in 1 day".
QString renewalText(std::optional<int> days);
// How far the renewal bar fills: 0 without a date, else 1 - days/365 held within [0.02, 1].
double renewalFraction(std::optional<int> days);
bool renewalUrgent(std::optional<int> days, int window);
// The detail's renewal figure: "—", "Expired", "1 day" or "N days".
QString renewalFigure(std::optional<int> days);

// The health ring's centre text ("—" or "3/8") and help text, over the checks that could be
// made; the help says how many could not.
QString ringLabel(int good, int checked);
QString ringHelp(int good, int checked, int unchecked = 0);
// "Couldn't check", alone or before the check's own reason.
QString uncheckedText(const QString &detail);

// The card's health pill; none when there is nothing to say.
struct HealthPill
{
    QString text;
    QString tone;
    bool truncates = false;

    friend bool operator==(const HealthPill &, const HealthPill &) = default;
};
// Issues first; "Healthy" only when every check could be made and none failed; otherwise how
// many could not be checked.
std::optional<HealthPill> healthPill(const QStringList &issues, bool hasSnapshot, const HealthCount &count);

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
// `unchecked`: domains with a check that could not be made.
QString attentionCaption(int healthIssues, int attention, int unchecked = 0);
QString removeTitle(const QString &domain);
// "6/8 checks pass", "5/5 checks pass · 3 couldn't be checked", "Couldn't check"
QString scorePillText(const HealthCount &count);

// The currency the cost field writes: the locale's own, or US dollars without one.
QString costText(double amount, const QLocale &locale = QLocale());
// Reads a typed cost back. Text that is not an amount, and negative, infinite or not-a-number
// amounts, give none: a cost is what a renewal costs, and such values would lower the sum and
// fall out of exports.
std::optional<double> parseCost(const QString &text, const QLocale &locale = QLocale());

} // namespace PortfolioPresentation
