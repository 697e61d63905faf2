/*
 * Turns raw values into the strings that the kit's components show: money, domain names, initials
 * and lookup badges. The functions keep no state and can be called in any order. Both badge
 * overloads end in one switch: the text overload first parses its argument to an Availability.
 */
#include "KitText.h"

#include "DomainLookup.h"
#include "DomainName.h"

#include <QTextBoundaryFinder>

namespace KitText {

QString formatCurrency(double amount, const QLocale &locale)
{
    // The ISO code serves as the test for a currency. In the C locale, 5 gives "US$", a no-break
    // space and "5.00", so a line break cannot part the symbol from the amount.
    if (locale.currencySymbol(QLocale::CurrencyIsoCode).isEmpty()) {
        // A locale with no currency of its own has no currency pattern either: write US dollars
        // with the neutral "symbol, space, amount" pattern and the locale's number format.
        return QStringLiteral("US$") + QChar(0x00A0) + locale.toString(amount, 'f', 2);
    }
    return locale.toCurrencyString(amount);
}

DomainParts domainParts(const QString &domain)
{
    const QString shown = DomainName::displayText(domain);
    if (const std::optional<DomainName::Parts> parts = DomainName::split(shown))
        return DomainParts{parts->label, QStringLiteral(".") + parts->extension};
    return DomainParts{shown, QString()};
}

QString leadingLetter(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // A boundary search keeps a base letter and its combining marks together, where left(1) would
    // cut them apart. It gives -1 when no boundary is found, and then the whole text is taken.
    const qsizetype end = finder.toNextBoundary();
    return text.left(end < 0 ? text.size() : end).toUpper();
}

StatusBadgeLook statusBadge(Availability availability)
{
    switch (availability) {
    case Availability::available:
        return {QStringLiteral("Available"), QStringLiteral("green"), false};
    case Availability::registered:
        return {QStringLiteral("Taken"), QStringLiteral("orange"), false};
    case Availability::unavailable:
        return {QStringLiteral("Unavailable"), QStringLiteral("amber"), false};
    case Availability::checking:
        return {QStringLiteral("Checking\u2026"), QStringLiteral("neutral"), true};
    // Leaves the switch for the final return, which also serves a value outside the enumerators.
    case Availability::error:
        break;
    }
    return {QStringLiteral("Unable to check"), QStringLiteral("neutral"), false};
}

StatusBadgeLook statusBadge(const QString &availability)
{
    // Text that does not parse becomes error, hence "Unable to check".
    return statusBadge(availabilityFromText(availability).value_or(Availability::error));
}

} // namespace KitText
