/*
 * Keeps the text, title and tint of each section in one table. The lookups by section go through
 * infoOf(), and the lookup by text scans the same table, so both directions agree.
 */
#include "common/SidebarSection.h"

namespace {
struct SectionInfo
{
    SidebarSection section;
    const char *text;
    const char *title;
    const char *tint;
};

// The row order is the order allSidebarSections() returns, and the first row is also the fallback
// of infoOf().
constexpr SectionInfo sections[] = {
    {SidebarSection::capture, "capture", "Capture", "appAccent"},
    {SidebarSection::ideas, "ideas", "Ideas", "ideasTint"},
    {SidebarSection::watchlist, "watchlist", "Watchlist", "watchlistTint"},
    {SidebarSection::portfolio, "portfolio", "Portfolio", "portfolioTint"},
};

const SectionInfo &infoOf(SidebarSection section)
{
    for (const SectionInfo &info : sections) {
        if (info.section == section)
            return info;
    }
    // Reached only by a value without a row, such as one cast from the number 9, which then reads
    // as capture.
    return sections[0];
}
} // namespace

QList<SidebarSection> allSidebarSections()
{
    QList<SidebarSection> all;
    for (const SectionInfo &info : sections)
        all.append(info.section);
    return all;
}

QString toText(SidebarSection section)
{
    return QString::fromLatin1(infoOf(section).text);
}

std::optional<SidebarSection> sidebarSectionFromText(const QString &text)
{
    for (const SectionInfo &info : sections) {
        if (text == QLatin1String(info.text))
            return info.section;
    }
    return std::nullopt;
}

QString sidebarSectionTitle(SidebarSection section)
{
    return QString::fromLatin1(infoOf(section).title);
}

QString sidebarSectionTint(SidebarSection section)
{
    return QString::fromLatin1(infoOf(section).tint);
}
