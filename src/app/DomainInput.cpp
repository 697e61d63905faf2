/*
 * Turns typed text into a domain, trying it as a full domain before falling back to a label with
 * an extension.
 */
#include "DomainInput.h"

#include "DomainName.h"
#include "Settings.h"

#include <QList>
#include <QStringView>

bool DomainInput::hasNonAsciiLetters(const QString &text)
{
    // Decoding to UCS-4 joins surrogate pairs, so a letter beyond U+FFFF is tested as one
    // character.
    const auto codePoints = QStringView(text).toUcs4();
    for (const uint code : codePoints) {
        if (code > 0x7f && QChar::isLetterOrNumber(code))
            return true;
    }
    return false;
}

std::optional<QString> DomainInput::domainFromText(const QString &text)
{
    QString compact = text.trimmed();
    compact.remove(QLatin1Char(' '));

    if (const auto full = DomainName::fullDomain(compact))
        return *full;
    const QString label = DomainName::label(compact);
    // The letter check reads the typed text, since the label may already have lost those
    // characters.
    if (!DomainName::isValidLabel(label) || hasNonAsciiLetters(compact))
        return std::nullopt;
    const QStringList extensions = defaultExtensions();
    return label + QLatin1Char('.') + (extensions.isEmpty() ? QStringLiteral("com") : extensions.first());
}
