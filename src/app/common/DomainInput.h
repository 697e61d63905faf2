#pragma once

#include <QString>

#include <optional>

namespace DomainInput {

// The one rule that turns what a user typed as an idea into a domain, shared by saving an idea,
// the Quick Capture candidate, the new-idea sheet, renaming and import: trimmed of white space
// and line breaks at both ends, inner spaces dropped; a full domain when the text is one,
// otherwise its label followed by the first of the default extensions. Nothing when the text
// has no valid label. A name in another script gives its A-label ("bücher" ->
// "xn--bcher-kva.com"), the form that is looked up and stored.
std::optional<QString> domainFromText(const QString &text);

} // namespace DomainInput
