/*
 * Turns a domain's day count, issues, health snapshot and cost into the texts, tones, fractions
 * and scores that the portfolio shows, and reads a typed cost back into a number. The functions
 * keep no state between calls; what they show follows from their arguments, the default locale
 * and, for a certificate's expiry, the current day. healthCount is the base of the health half:
 * the score and the overall state call it, while the pill texts take its result from the caller. A
 * missing day count or snapshot is an answer of its own throughout and is not treated as zero or
 * as healthy.
 */
#include "portfolio/PortfolioPresentation.h"

#include "DayHelpers.h"
#include "KitText.h"
#include "ProjectColor.h"

#include <cmath>

namespace PortfolioPresentation {

namespace {

// The words bring their own leading space, and only exactly 1 takes the singular, so 0 gives "0
// days". The number is grouped the default locale's way.
QString plural(int count, const QString &one, const QString &many)
{
    return QLocale().toString(count) + (count == 1 ? one : many);
}

} // namespace

// The same domain always lands on the same colour while the palette keeps its size. The order of
// letters plays no part: "ab" and "ba" both sum to 97 + 98 = 195.
int tileColorIndex(const QString &domain)
{
    qint64 sum = 0;
    for (const char32_t scalar : domain.toUcs4())
        sum += scalar;
    return int(sum % ProjectColor::paletteSize);
}

// An unknown check counts as unchecked and stays out of checked, so it does not lower the ratio.
// Two good, one warning and one unknown give good 2, checked 3, unchecked 1.
HealthCount healthCount(const std::optional<HealthSnapshot> &snapshot)
{
    HealthCount count;
    if (!snapshot)
        return count;
    for (const HealthCheck &check : snapshot->checks) {
        if (check.state == HealthState::unknown) {
            ++count.unchecked;
            continue;
        }
        ++count.checked;
        if (check.state == HealthState::good)
            ++count.good;
    }
    return count;
}

// The worst finding wins, so the order of the tests matters. Without a snapshot the answer is
// unknown even when there are issues; with one, any issue makes it bad whatever the checks say.
HealthState overallHealth(const std::optional<HealthSnapshot> &snapshot, const QStringList &issues)
{
    if (!snapshot)
        return HealthState::unknown;
    if (!issues.isEmpty())
        return HealthState::bad;
    const auto any = [&](HealthState state) {
        return std::any_of(snapshot->checks.cbegin(), snapshot->checks.cend(),
                           [state](const HealthCheck &check) { return check.state == state; });
    };
    if (any(HealthState::bad))
        return HealthState::bad;
    if (any(HealthState::warning))
        return HealthState::warning;
    // A snapshot with no checks, or with only unknown ones, has nothing bad or warning in it and
    // would otherwise pass as good.
    if (healthCount(snapshot).checked == 0)
        return HealthState::unknown;
    return HealthState::good;
}

double healthScore(const std::optional<HealthSnapshot> &snapshot)
{
    const HealthCount count = healthCount(snapshot);
    // 2.0 lies above the highest real ratio, 1.0, so in ascending order domains without a usable
    // check come after all the others. Three good of four checked give 0.75.
    return count.checked > 0 ? double(count.good) / double(count.checked) : 2.0;
}

QString healthToneName(HealthState state)
{
    switch (state) {
    case HealthState::good:
        return QStringLiteral("green");
    case HealthState::warning:
        return QStringLiteral("amber");
    case HealthState::bad:
        return QStringLiteral("orange");
    case HealthState::unknown:
        // With no default label a compiler can warn when a new state is left out here.
        break;
    }
    return QStringLiteral("neutral");
}

// The two checks are held to different limits: DNS counts only when bad, SSL already on a warning.
// A check that is absent from the snapshot or unknown is no problem.
bool hasDnsOrSslProblem(const std::optional<HealthSnapshot> &snapshot)
{
    if (!snapshot)
        return false;
    const std::optional<HealthCheck> dns = snapshot->check(HealthCheck::Kind::dns);
    if (dns && dns->state == HealthState::bad)
        return true;
    const std::optional<HealthCheck> ssl = snapshot->check(HealthCheck::Kind::ssl);
    return ssl && (ssl->state == HealthState::bad || ssl->state == HealthState::warning);
}

// The window reaches both ways and includes its ends: with 30, the days -30 to 30 count, and -31
// and 31 do not. renewalUrgent has no such lower end.
bool isRenewing(std::optional<int> days, int window) { return days && *days <= window && *days >= -window; }

QString renewalText(std::optional<int> days)
{
    if (!days)
        return QStringLiteral("Renewal date unknown");
    if (*days < 0)
        return QStringLiteral("Expired ") + plural(-*days, QStringLiteral(" day"), QStringLiteral(" days"))
            + QStringLiteral(" ago");
    if (*days == 0)
        return QStringLiteral("Renews today");
    return QStringLiteral("Renews in ") + plural(*days, QStringLiteral(" day"), QStringLiteral(" days"));
}

double renewalFraction(std::optional<int> days)
{
    if (!days)
        return 0;
    // The bar fills as the day comes nearer: 73 days give 0.8, 365 or more stay at 0.02, and an
    // overdue -10 is cut to 1.0. A known date therefore never gives 0, which stands for an unknown
    // one.
    return std::min(1.0, std::max(0.02, 1.0 - double(*days) / 365.0));
}

// A lapsed registration stays urgent, however long ago it lapsed.
bool renewalUrgent(std::optional<int> days, int window) { return days && *days <= window; }

// Unlike renewalText this has no wording for today: 0 gives "0 days".
QString renewalFigure(std::optional<int> days)
{
    if (!days)
        return QStringLiteral("—");
    if (*days < 0)
        return QStringLiteral("Expired");
    return plural(*days, QStringLiteral(" day"), QStringLiteral(" days"));
}

QString ringLabel(int good, int checked)
{
    if (checked < 1)
        return QStringLiteral("—");
    return QString::number(good) + QLatin1Char('/') + QString::number(checked);
}

QString ringHelp(int good, int checked, int unchecked)
{
    // Nothing checked has two causes: checks were tried and gave no answer, or there are none to
    // speak of.
    if (checked < 1)
        return unchecked > 0 ? QStringLiteral("Couldn't check") : QStringLiteral("Not checked yet");
    QString text = QString::number(good) + QStringLiteral(" of ") + QString::number(checked)
        + QStringLiteral(" health checks pass");
    if (unchecked > 0)
        text += QStringLiteral(" · ") + QString::number(unchecked) + QStringLiteral(" couldn't be checked");
    return text;
}

QString uncheckedText(const QString &detail)
{
    const QString text = QStringLiteral("Couldn't check");
    return detail.isEmpty() ? text : text + QStringLiteral(" — ") + detail;
}

// Issues come first and show even without a snapshot; otherwise no snapshot means no pill at all.
// Bad or warning checks reach the pill only through the issues, as count.good is not read here.
// The last value is true only for issue text.
std::optional<HealthPill> healthPill(const QStringList &issues, bool hasSnapshot, const HealthCount &count)
{
    if (!issues.isEmpty()) {
        QString text = issues.first();
        // Only the first issue is spelled out, so its place in the list matters: three issues show
        // as the first one followed by " +2".
        if (issues.size() > 1)
            text += QStringLiteral(" +") + QLocale().toString(issues.size() - 1);
        return HealthPill{text, QStringLiteral("orange"), true};
    }
    if (!hasSnapshot)
        return std::nullopt;
    if (count.checked == 0)
        return HealthPill{QStringLiteral("Couldn't check"), QStringLiteral("neutral"), false};
    // Even one unchecked check is enough to withhold "Healthy".
    if (count.unchecked > 0)
        return HealthPill{QLocale().toString(count.unchecked) + QStringLiteral(" couldn't be checked"),
                          QStringLiteral("neutral"), false};
    return HealthPill{QStringLiteral("Healthy"), QStringLiteral("green"), false};
}

QString kindTitle(HealthCheck::Kind kind)
{
    switch (kind) {
    case HealthCheck::Kind::dns:
        return QStringLiteral("DNS");
    case HealthCheck::Kind::ssl:
        return QStringLiteral("SSL");
    case HealthCheck::Kind::nameservers:
        return QStringLiteral("Nameservers");
    case HealthCheck::Kind::email:
        return QStringLiteral("Email");
    case HealthCheck::Kind::redirects:
        return QStringLiteral("Redirects");
    case HealthCheck::Kind::spf:
        return QStringLiteral("SPF");
    case HealthCheck::Kind::dkim:
        return QStringLiteral("DKIM");
    case HealthCheck::Kind::dmarc:
        return QStringLiteral("DMARC");
    }
    return {};
}

QString kindIcon(HealthCheck::Kind kind)
{
    switch (kind) {
    case HealthCheck::Kind::dns:
        return QStringLiteral("dns");
    case HealthCheck::Kind::ssl:
        return QStringLiteral("ssl");
    case HealthCheck::Kind::nameservers:
        return QStringLiteral("nameserver");
    case HealthCheck::Kind::email:
        return QStringLiteral("mail");
    case HealthCheck::Kind::redirects:
        return QStringLiteral("redirect");
    case HealthCheck::Kind::spf:
        return QStringLiteral("spf");
    case HealthCheck::Kind::dkim:
        return QStringLiteral("dkim");
    case HealthCheck::Kind::dmarc:
        return QStringLiteral("dmarc");
    }
    return {};
}

// Gives one tile for each kind in the order of allKinds, whether or not the snapshot holds that
// check, so the number of tiles does not depend on the data.
QList<HealthTile> healthTiles(const std::optional<HealthSnapshot> &snapshot)
{
    QList<HealthTile> tiles;
    for (const HealthCheck::Kind kind : HealthCheck::allKinds()) {
        HealthTile tile{kind, kindTitle(kind), kindIcon(kind), HealthState::unknown, QStringLiteral("Not checked yet")};
        if (snapshot) {
            if (const std::optional<HealthCheck> check = snapshot->check(kind)) {
                tile.state = check->state;
                // Only an unknown check's detail gets the "Couldn't check" wording in front; other
                // details are shown as stored.
                tile.detail = check->state == HealthState::unknown ? uncheckedText(check->detail) : check->detail;
            }
        }
        tiles.append(tile);
    }
    return tiles;
}

// The message is set only when there is no certificate to show, and hasCertificate only when there
// is, so a caller can choose between the two by that flag.
CertificateView certificate(const std::optional<HealthSnapshot> &snapshot)
{
    CertificateView view;
    if (!snapshot) {
        view.message = QStringLiteral("Not checked yet.");
        return view;
    }
    if (!snapshot->ssl) {
        view.message = QStringLiteral("No certificate could be retrieved.");
        return view;
    }
    const SSLInfo &ssl = *snapshot->ssl;
    view.hasCertificate = true;
    if (ssl.valid) {
        view.statusText = QStringLiteral("Valid & trusted");
        view.statusTone = QStringLiteral("green");
    } else {
        view.statusText = ssl.error.value_or(QStringLiteral("Invalid"));
        view.statusTone = QStringLiteral("orange");
    }
    const QString dash = QStringLiteral("—");
    // The day count is taken when this runs, so the text goes out of date once the day changes.
    view.expires = ssl.expiresAt ? abbreviatedDate(*ssl.expiresAt) + QStringLiteral(" (")
            + relativeDayText(Date::daysFromToday(*ssl.expiresAt)) + QLatin1Char(')')
                                 : dash;
    view.issuer = ssl.issuer.value_or(dash);
    view.subject = ssl.subject.value_or(dash);
    return view;
}

QStringList nameservers(const QStringList &own, const std::optional<HealthSnapshot> &snapshot)
{
    // The domain's own list replaces the snapshot's entirely; the two are never merged.
    if (!own.isEmpty())
        return own;
    return snapshot ? snapshot->dns.nameservers : QStringList();
}

QString websiteText(const HTTPInfo &http)
{
    // Any status code counts as an answer, so a 404 shows "HTTP 404". Reachable without a code
    // still reads "Unreachable".
    if (http.reachable && http.statusCode)
        return QStringLiteral("HTTP ") + QString::number(*http.statusCode);
    return QStringLiteral("Unreachable");
}

QString subtitle(int count)
{
    return plural(count, QStringLiteral(" domain"), QStringLiteral(" domains")) + QStringLiteral(" you own");
}

QString renewalsCaption(int window) { return QStringLiteral("next ") + QString::number(window) + QStringLiteral(" days"); }

// Only the most pressing group is named: with 2 health issues and 5 unchecked, the unchecked ones
// go unmentioned.
QString attentionCaption(int healthIssues, int attention, int unchecked)
{
    if (healthIssues > 0)
        return QLocale().toString(healthIssues) + QStringLiteral(" with DNS or SSL issues");
    if (attention > 0)
        return QStringLiteral("renewals or registry status");
    if (unchecked > 0)
        return QLocale().toString(unchecked) + QStringLiteral(" couldn't be checked");
    return QStringLiteral("all healthy");
}

QString removeTitle(const QString &domain)
{
    return QStringLiteral("Remove ") + domain + QStringLiteral(" from your portfolio?");
}

QString scorePillText(const HealthCount &count)
{
    // Empty text means that no check was even tried, so there is nothing to show.
    if (count.checked == 0)
        return count.unchecked > 0 ? QStringLiteral("Couldn't check") : QString();
    QString text = QString::number(count.good) + QLatin1Char('/') + QString::number(count.checked)
        + QStringLiteral(" checks pass");
    if (count.unchecked > 0)
        text += QStringLiteral(" · ") + QString::number(count.unchecked) + QStringLiteral(" couldn't be checked");
    return text;
}

QString costText(double amount, const QLocale &locale) { return KitText::formatCurrency(amount, locale); }

std::optional<double> parseCost(const QString &text, const QLocale &locale)
{
    // Take away what the currency format adds around the number (symbol, code, spaces), then
    // read the number the locale's way.
    QString number = text;
    // A locale without a currency code, such as the C locale, falls back to the dollar marks
    // below.
    const bool hasCurrency = !locale.currencySymbol(QLocale::CurrencyIsoCode).isEmpty();
    // Longer marks must go before the ones they contain: taking "$" out of "US$12.50" first would
    // leave "US12.50", which is no number.
    const QStringList marks = hasCurrency
        ? QStringList{locale.currencySymbol(QLocale::CurrencySymbol), locale.currencySymbol(QLocale::CurrencyIsoCode),
                      locale.currencySymbol(QLocale::CurrencyDisplayName)}
        : QStringList{QStringLiteral("US$"), QStringLiteral("USD"), QStringLiteral("$")};
    for (const QString &mark : marks) {
        if (!mark.isEmpty())
            number.remove(mark);
    }
    // Some locales group digits with a no-break or narrow no-break space. These are removed inside
    // the number too, which trimmed() would not do.
    number.remove(QChar(0x00A0));
    number.remove(QChar(0x202F));
    number = number.trimmed();
    if (number.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = locale.toDouble(number, &ok);
    // The locale's reading wins, so "1.234" is 1234 in German; plain C notation is tried only when
    // that fails, as for "12.50" there.
    if (!ok)
        value = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

} // namespace PortfolioPresentation
