#pragma once

#include <QFont>
#include <QStringList>

// The interface's typeface: Inter, the neutral sans the kit's sizes were drawn for, when it is
// installed; otherwise the desktop's own interface font, untouched. The desktop's font stays
// behind Inter in the family list, so a character Inter lacks comes from it.
namespace InterfaceFont {

inline const QString preferredFamily = QStringLiteral("Inter");

// The application font given the desktop's and the families installed.
QFont choose(const QFont &desktop, const QStringList &installedFamilies);

// Makes choose() the application font. Needs the GUI application.
void apply();

} // namespace InterfaceFont
