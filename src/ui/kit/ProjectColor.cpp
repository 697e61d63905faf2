/*
 * Resolves a collection's stored colour fields to a pair of gradient stops for the light or dark
 * appearance. The entry point tries a custom hexadecimal colour first, then a wrapped index into a
 * constant table, and uses a separate grey pair when there is no collection. Bad input does not
 * surface as an error: unparsable text falls back to the index, and an index out of range wraps.
 */
#include "ProjectColor.h"

#include "ColorTokens.h"

#include <array>

namespace {

struct GradientPair
{
    ColorPair top;
    ColorPair bottom;
};

// Gives both appearances the same value, so resolving the pair does not depend on `dark`.
constexpr ColorPair fixed(quint32 value)
{
    return ColorPair{value, value};
}

// Stored indexes select entries by position, so reordering them recolours existing collections.
// The last entry is the one whose stops differ between the appearances.
constexpr std::array<GradientPair, ProjectColor::paletteSize> paletteStops{{
    {fixed(0xA9ABFF), fixed(0x6F71E6)},
    {fixed(0x9CC6FF), fixed(0x4D8BE8)},
    {fixed(0xFFD48A), fixed(0xE39A2E)},
    {fixed(0x8FE0D0), fixed(0x3AA592)},
    {fixed(0xFFB3C1), fixed(0xDF6C86)},
    {fixed(0xD4BEFF), fixed(0x9166E8)},
    {fixed(0xA8DCFF), fixed(0x2F9BD6)},
    {fixed(0xA3E6C4), fixed(0x34B37E)},
    {fixed(0xFFC7A1), fixed(0xEA6E32)},
    {fixed(0xFFBDE0), fixed(0xD45A9A)},
    {fixed(0xB9BCC9), fixed(0x717586)},
    {ColorPair{0x4A4A58, 0x6A6A78}, ColorPair{0x16161C, 0x3A3A44}},
}};

constexpr GradientPair neutralStops{ColorPair{0xB9BCC9, 0x8A8D9A}, ColorPair{0x717586, 0x5A5D6A}};

ProjectColor resolve(const GradientPair &pair, bool dark)
{
    return ProjectColor{pair.top.resolve(dark), pair.bottom.resolve(dark)};
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// An unsigned 32-bit number in base 16 with an optional sign, as a strict whole-text parse: the
// sign "-" is only allowed when the value is zero.
std::optional<quint32> parseUInt32Hex(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // The range check after each digit keeps the value below 2^32, so the next multiplication
        // by 16 cannot overflow 64 bits. Leading zeros are therefore accepted in any number.
        value = value * 16 + quint64(digit);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return quint32(value);
}

} // namespace

QList<ProjectColor> ProjectColor::palette(bool dark)
{
    QList<ProjectColor> colors;
    colors.reserve(paletteSize);
    for (const GradientPair &pair : paletteStops)
        colors.append(resolve(pair, dark));
    return colors;
}

ProjectColor ProjectColor::neutral(bool dark)
{
    return resolve(neutralStops, dark);
}

std::optional<ProjectColor> ProjectColor::fromHex(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<quint32> value = parseUInt32Hex(text);
    if (!value)
        return std::nullopt;
    // The mask drops bits 24-31, so "FF336699" gives the same colour as "336699".
    const QColor color = colorFromRgb24(*value & 0xFFFFFF);
    constexpr float towardWhite = 0.4f;
    // Each channel moves 40 % of its distance to full: black's 0 becomes 0.4, and a channel
    // already at 1 stays there.
    const QColor top = QColor::fromRgbF(color.redF() + (1.0f - color.redF()) * towardWhite,
                                        color.greenF() + (1.0f - color.greenF()) * towardWhite,
                                        color.blueF() + (1.0f - color.blueF()) * towardWhite);
    return ProjectColor{top, color};
}

int ProjectColor::paletteIndex(qint64 colorIndex)
{
    // The remainder of a negative number is negative in C++, so the size is added and the
    // remainder taken again: -1 gives -1, then 11, the last entry; 12 gives 0.
    return int(((colorIndex % paletteSize) + paletteSize) % paletteSize);
}

ProjectColor ProjectColor::of(const std::optional<Source> &project, bool dark)
{
    if (!project)
        return neutral(dark);
    if (project->colorHex) {
        // A custom colour that fails to parse falls through to the palette index.
        if (const std::optional<ProjectColor> custom = fromHex(*project->colorHex))
            return *custom;
    }
    return resolve(paletteStops[size_t(paletteIndex(project->colorIndex))], dark);
}
