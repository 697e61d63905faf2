#pragma once

#include <QString>

#include <optional>

namespace DomainInput {

// True when the text holds a letter or digit outside ASCII ("bücher", "café"). Turning such a
// text into a label would silently drop those characters and give another name than the one
// typed ("bcher"), so the capture field and the save operations treat it as no usable domain.
bool hasNonAsciiLetters(const QString &text);

// The one rule that turns what a user typed as an idea into a domain, shared by saving an idea,
// the Quick Capture candidate, the new-idea sheet, renaming and import: trimmed of white space
// and line breaks at both ends, inner spaces dropped; a full domain when the text is one,
// otherwise its label followed by the first of the default extensions. Nothing when the text
// has no valid label or holds letters outside ASCII.
std::optional<QString> domainFromText(const QString &text);

} // namespace DomainInput
