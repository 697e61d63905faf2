#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The four sections of the main window, in sidebar order. The text of a section is its case
// name.
namespace SidebarSections {
Q_NAMESPACE
QML_ELEMENT
// QML names a case with both names: SidebarSections.SidebarSection.<case>.
enum class SidebarSection { capture, ideas, watchlist, portfolio };
Q_ENUM_NS(SidebarSection)
} // namespace SidebarSections
using SidebarSections::SidebarSection;

QList<SidebarSection> allSidebarSections();
QString toText(SidebarSection section);
// Exact and case-sensitive: "Ideas" gives nothing.
std::optional<SidebarSection> sidebarSectionFromText(const QString &text);
// The name shown in the sidebar and the Go menu.
QString sidebarSectionTitle(SidebarSection section);
// The section's colour token, resolved by the interface kit: "appAccent", "ideasTint",
// "watchlistTint" or "portfolioTint".
QString sidebarSectionTint(SidebarSection section);
