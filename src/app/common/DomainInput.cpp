/*
 * Tries the typed text as a full domain first, and only then takes a label from it and adds an
 * extension, falling back to com when there are no default extensions.
 */
#include "common/DomainInput.h"

#include "DomainName.h"
#include "Settings.h"


std::optional<QString> DomainInput::domainFromText(const QString &text)
{
    QString compact = text.trimmed();
    compact.remove(QLatin1Char(' '));

    if (const auto full = DomainName::fullDomain(compact))
        return *full;
    const QString label = DomainName::label(compact);
    if (!DomainName::isValidLabel(label))
        return std::nullopt;
    const QStringList extensions = defaultExtensions();
    return label + QLatin1Char('.') + (extensions.isEmpty() ? QStringLiteral("com") : extensions.first());
}
