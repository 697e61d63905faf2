#pragma once

#include <QColor>
#include <QString>

#include <optional>

// A colour as the interface names it: one 24-bit sRGB value for the light appearance and one for
// the dark appearance, plus an opacity that belongs to the token itself (1 for most of them).
struct ColorPair
{
    quint32 light = 0;
    quint32 dark = 0;
    double opacity = 1.0;

    QColor resolve(bool dark) const;

    friend constexpr bool operator==(const ColorPair &, const ColorPair &) = default;
};

// The opaque sRGB colour of a 0xRRGGBB value.
QColor colorFromRgb24(quint32 value, double opacity = 1.0);

// The six upper-case hexadecimal digits "RRGGBB" of a colour, each channel taken from its float
// value times 255 and truncated toward zero. Nothing for an invalid colour or one whose channels
// fall outside sRGB's 0...1.
std::optional<QString> hexString(const QColor &color);

namespace Tokens {

// Section and application colours.
inline constexpr ColorPair appAccent{0x5B5BD6, 0x8B8CF8};
inline constexpr ColorPair appAccentText{0x4A4CC4, 0x9D9EF9};
inline constexpr ColorPair ideasTint{0xE39A2E, 0xF2B544};
inline constexpr ColorPair watchlistTint{0x3AA592, 0x45B89F};
inline constexpr ColorPair portfolioTint{0x4D8BE8, 0x5B9BF0};
inline constexpr ColorPair anywhereTint{0xC2569B, 0xD86BB0};

// Status colours.
inline constexpr ColorPair appGreen{0x16A36F, 0x34B37E};
inline constexpr ColorPair appGreenText{0x127A58, 0x45C08F};
inline constexpr ColorPair appOrange{0xB4531F, 0xEA6E32};
inline constexpr ColorPair appOrangeText{0xB4531F, 0xF08A5A};
inline constexpr ColorPair appOrangeFixed{0xEA6E32, 0xEA6E32};
inline constexpr ColorPair appAmberText{0x9A6212, 0xF2B544};
inline constexpr ColorPair appAmberFixed{0xD99222, 0xD99222};
inline constexpr ColorPair neutralText{0x5D5D68, 0xA3A3AE};
inline constexpr ColorPair neutralInk{0x14141E, 0xFFFFFF};

// Surfaces, strokes and controls.
inline constexpr ColorPair hairline{0x141432, 0xFFFFFF, 0.08};
inline constexpr ColorPair controlFill{0xFFFFFF, 0x2A2A31, 0.7};
inline constexpr ColorPair fieldLabel{0x141418, 0xFFFFFF, 0.45};
inline constexpr ColorPair panelSurface{0xFFFFFF, 0x26262C};
inline constexpr ColorPair keyCapFill{0xFFFFFF, 0x3A3A42};
inline constexpr ColorPair detailColumnBackground{0xFFFFFF, 0x1C1C1F};
inline constexpr ColorPair floatingSurface{0xFBFBFA, 0x1E1E22};
inline constexpr ColorPair faviconTile{0xFFFFFF, 0x2C2C33};
inline constexpr ColorPair faviconTileDark{0x26262C, 0x2C2C33};
inline constexpr ColorPair primaryButtonTop{0x6C6CE0, 0x8B8CF8};
inline constexpr ColorPair primaryButtonBottom{0x5B5BD6, 0x6F71E6};
inline constexpr ColorPair primaryButtonBorder{0x4A4CC4, 0x5B5BD6};

// Gold is the one named colour given as float channels rather than a 24-bit pair.
QColor appGold();

// Stand-ins for the desktop's own colours that views use next to the tokens: text in its three
// emphasis levels, the window background, and the standard named colours.
inline constexpr ColorPair primaryText{0x000000, 0xFFFFFF, 0.85};
inline constexpr ColorPair secondaryText{0x000000, 0xFFFFFF, 0.5};
inline constexpr ColorPair tertiaryText{0x000000, 0xFFFFFF, 0.26};
inline constexpr ColorPair windowBackground{0xECECEC, 0x1E1E1E};
inline constexpr ColorPair systemGreen{0x34C759, 0x30D158};
inline constexpr ColorPair systemTeal{0x30B0C7, 0x40C8E0};
inline constexpr ColorPair systemBlue{0x007AFF, 0x0A84FF};
inline constexpr ColorPair systemOrange{0xFF9500, 0xFF9F0A};
inline constexpr ColorPair systemRed{0xFF3B30, 0xFF453A};
inline constexpr ColorPair systemPink{0xFF2D55, 0xFF375F};
inline constexpr ColorPair systemPurple{0xAF52DE, 0xBF5AF2};
inline constexpr ColorPair systemGray{0x8E8E93, 0x98989D};
// The accent of the desktop's own controls (the copy toast), as opposed to the application's
// accent: the desktop's default blue.
inline constexpr ColorPair controlAccent{0x007AFF, 0x0A84FF};

} // namespace Tokens
