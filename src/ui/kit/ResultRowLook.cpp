/*
 * Turns a lookup result and the row's context into one plain value that the row can draw without
 * further decisions. The availability drives three steps in turn: the card's tint, the glyph with
 * its detail text, and the controls. Fields that a state does not set keep their empty or false
 * defaults, which stand for "not shown". Expiry dates pass through a helper that shortens the
 * locale's own long format.
 */
#include "ResultRowLook.h"

#include "DomainLookup.h"
#include "DomainLookupService.h"

#include <QRegularExpression>

namespace {

// The locale's medium date ("Dec 16, 2026" in en_US, "16.12.2026"-like elsewhere): Qt's short
// format writes the month as a number, its long format adds the weekday.
QString abbreviatedDate(const QDate &date, const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Drop the weekday and the separator after it; spell the month short.
    static const QRegularExpression weekday(QStringLiteral("dddd?[,.]?\\s*"));
    // Three or four d's are the weekday, while one or two are the day of the month and stay.
    // "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy", then "MMM d, yyyy" after the next step.
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}

} // namespace

QString expiryText(const QDateTime &expiresAt, const QLocale &locale)
{
    // The day is taken in local time: 23:30 UTC falls on the next date for a user two hours ahead.
    return QStringLiteral("Expires ") + abbreviatedDate(expiresAt.toLocalTime().date(), locale);
}

ResultRowLook resultRowLook(const ResultRowInput &input, const QLocale &locale)
{
    ResultRowLook look;
    const Availability a = input.availability;
    // An empty message counts as none, so the default texts below replace it.
    const bool hasMessage = input.message.has_value() && !input.message->isEmpty();

    switch (a) {
    case Availability::available:
        look.fill = QStringLiteral("appGreen");
        break;
    case Availability::registered:
    case Availability::unavailable:
        look.fill = QStringLiteral("appOrangeFixed");
        break;
    case Availability::error:
    case Availability::checking:
        look.fill = QStringLiteral("primaryText");
        break;
    }
    // Untinted rows have a fill opacity of 0, so their primaryText fill appears only on hover, at
    // 0.05.
    const bool tinted = a == Availability::available || a == Availability::registered || a == Availability::unavailable;
    look.fillOpacity = tinted ? 0.07 : 0;
    look.hoverFillOpacity = tinted ? 0.12 : 0.05;
    look.bordered = tinted;
    look.borderOpacity = tinted ? 0.22 : 0;

    switch (a) {
    case Availability::available:
        look.glyph = QStringLiteral("available");
        look.glyphColor = QStringLiteral("green");
        look.detailKind = QStringLiteral("message");
        look.detailText = hasMessage ? *input.message : QStringLiteral("Available to register");
        look.detailColor = QStringLiteral("appGreenText");
        break;
    // A registered row shows facts instead of a message: input.message is not used and detailText
    // stays empty.
    case Availability::registered:
        look.glyph = QStringLiteral("registered");
        look.glyphColor = QStringLiteral("orange");
        look.detailKind = QStringLiteral("facts");
        look.detailColor = QStringLiteral("secondaryText");
        // A missing or invalid date leaves expiryText empty, which drops that item.
        if (input.expiresAt && input.expiresAt->isValid())
            look.expiryText = expiryText(*input.expiresAt, locale);
        look.showsWatching = input.watched;
        look.showsPortfolio = input.owned;
        break;
    case Availability::unavailable:
    case Availability::error:
        look.glyph = a == Availability::unavailable ? QStringLiteral("unavailable") : QStringLiteral("error");
        look.glyphColor = a == Availability::unavailable ? QStringLiteral("appOrange") : QStringLiteral("neutral");
        look.detailKind = QStringLiteral("message");
        look.detailText = hasMessage ? *input.message : QStringLiteral("No additional information");
        // offlineReason decides whether the message tells of a lost connection. If so, the short
        // text takes its place and the reason moves to the tip; otherwise the message stands.
        if (hasMessage && input.offlineSaidAbove) {
            const std::optional<QString> reason = LookupText::offlineReason(*input.message);
            if (reason) {
                look.detailText = QStringLiteral("No connection");
                look.detailTip = *reason;
            }
        }
        look.detailColor = QStringLiteral("secondaryText");
        break;
    // The glyph stays empty here, which selects the spinner.
    case Availability::checking:
        look.detailKind = QStringLiteral("checking");
        look.detailText = QStringLiteral("Checking registry…");
        look.detailColor = QStringLiteral("tertiaryText");
        break;
    }

    look.showsStatusBadge = a == Availability::error;

    // A compact registered row gets no quick action, but an available row can offer "saveIdea" in
    // compact form too. For a watched domain the button stays as a disabled "Watching" label.
    if (a == Availability::registered && !input.compact) {
        look.quickAction = QStringLiteral("watch");
        look.quickActionTitle = input.watched ? QStringLiteral("Watching") : QStringLiteral("Watch");
        look.quickActionEnabled = !input.watched;
    } else if (a == Availability::available && !input.hasIdeaName) {
        look.quickAction = QStringLiteral("saveIdea");
        look.quickActionTitle = QStringLiteral("Save Idea");
        look.quickActionEnabled = true;
    }

    look.showsMenuButton = a != Availability::checking;
    look.menuButtonFilled = !input.compact;
    look.canSaveIdea = !input.hasIdeaName;
    return look;
}
