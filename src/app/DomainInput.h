#pragma once

#include <QString>

namespace DomainInput {

// True when the text holds a letter or digit outside ASCII ("bücher", "café"). Turning such a
// text into a label would silently drop those characters and give another name than the one
// typed ("bcher"), so the capture field and the save operations treat it as no usable domain.
bool hasNonAsciiLetters(const QString &text);

} // namespace DomainInput
