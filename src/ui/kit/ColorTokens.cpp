#include "ColorTokens.h"

#include <algorithm>
#include <cmath>

QColor ColorPair::resolve(bool dark) const
{
    return colorFromRgb24(dark ? this->dark : light, opacity);
}

QColor colorFromRgb24(quint32 value, double opacity)
{
    return QColor::fromRgbF(float(((value >> 16) & 0xFF) / 255.0), float(((value >> 8) & 0xFF) / 255.0),
                            float((value & 0xFF) / 255.0), float(opacity));
}

std::optional<QString> hexString(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    // Extended-range colours keep channels outside 0...1, which a plain conversion would clamp.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    // QColor keeps 16-bit channels, so 91/255 comes back a hair under 91 after the multiplication;
    // the tolerance keeps exact 8-bit values exact without rounding anything else up.
    constexpr double tolerance = 1e-6;
    int channels[3];
    const float floats[3] = {rgb.redF(), rgb.greenF(), rgb.blueF()};
    for (int i = 0; i < 3; ++i) {
        const double scaled = double(floats[i]) * 255.0;
        if (!(scaled >= -tolerance && scaled <= 255.0 + tolerance))
            return std::nullopt;
        channels[i] = std::clamp(int(std::trunc(scaled + tolerance)), 0, 255);
    }
    return QString::asprintf("%02X%02X%02X", channels[0], channels[1], channels[2]);
}

namespace Tokens {

QColor appGold()
{
    return QColor::fromRgbF(0.914f, 0.635f, 0.231f, 1.0f);
}

} // namespace Tokens
