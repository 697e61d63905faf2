#pragma once

#include <QLocale>
#include <QString>

enum class Availability;

// Text rules of the kit's components, kept out of QML so they can be tested on their own.
namespace KitText {

// An amount of money in the locale's currency, written the locale's way; a locale without a
// currency writes US dollars.
QString formatCurrency(double amount, const QLocale &locale = QLocale());

// A domain as DomainText writes it: the label, and "." plus the extension when the name splits
// (else the whole text and no extension part). A name in another script is written in it
// (DomainName::displayText): "xn--bcher-kva.de" gives "bücher" and ".de".
struct DomainParts
{
    QString label;
    QString extension;

    friend bool operator==(const DomainParts &, const DomainParts &) = default;
};
DomainParts domainParts(const QString &domain);

// The first character (one grapheme) of a name in upper case; empty for an empty text.
QString leadingLetter(const QString &text);

// The pill a lookup's availability shows.
struct StatusBadgeLook
{
    QString text;
    QString tone; // a BadgeTone name
    bool loading = false;

    friend bool operator==(const StatusBadgeLook &, const StatusBadgeLook &) = default;
};
StatusBadgeLook statusBadge(Availability availability);
// By the availability's raw value; a text that names no availability shows as an error.
StatusBadgeLook statusBadge(const QString &availability);

} // namespace KitText
