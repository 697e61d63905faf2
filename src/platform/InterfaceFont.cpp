/*
 * Builds the application font by putting the preferred family ahead of the desktop font's own, on
 * a copy that keeps the desktop's size and weight.
 */
#include "InterfaceFont.h"

#include <QFontDatabase>
#include <QGuiApplication>

QFont InterfaceFont::choose(const QFont &desktop, const QStringList &installedFamilies)
{
    if (!installedFamilies.contains(preferredFamily, Qt::CaseInsensitive))
        return desktop;
    QFont font = desktop;
    QStringList families{preferredFamily};
    // Skipping the preferred family avoids listing it twice: "inter", "Noto Sans" becomes "Inter",
    // "Noto Sans".
    for (const QString &family : desktop.families()) {
        if (family.compare(preferredFamily, Qt::CaseInsensitive) != 0)
            families.append(family);
    }
    if (families.size() == 1 && !desktop.family().isEmpty()
        && desktop.family().compare(preferredFamily, Qt::CaseInsensitive) != 0) {
        families.append(desktop.family());
    }
    font.setFamilies(families);
    return font;
}

void InterfaceFont::apply()
{
    QGuiApplication::setFont(choose(QGuiApplication::font(), QFontDatabase::families()));
}
