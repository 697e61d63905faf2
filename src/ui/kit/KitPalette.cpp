#include "KitPalette.h"

#include "Theme.h"

#include <QGuiApplication>

namespace {
// The tokens are translucent over the window; a palette wants opaque colours, so each is
// composed over the window background.
QColor over(const QColor &color, const QColor &base)
{
    const qreal a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + base.redF() * (1 - a), color.greenF() * a + base.greenF() * (1 - a),
                            color.blueF() * a + base.blueF() * (1 - a));
}
} // namespace

QPalette KitPalette::forTheme(const Theme &theme, const QPalette &desktop)
{
    const QColor window = theme.windowBackground();
    const QColor surface = theme.floatingSurface();
    const QColor text = over(theme.primaryText(), surface);
    const QColor secondary = over(theme.secondaryText(), surface);
    const QColor tertiary = over(theme.tertiaryText(), surface);
    const QColor hairline = over(theme.hairline(), surface);
    const QColor field = over(theme.controlFill(), window);
    const bool dark = theme.isDark();

    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, disabled ? tertiary : text);
        palette.setColor(group, QPalette::Base, field);
        palette.setColor(group, QPalette::AlternateBase, surface);
        palette.setColor(group, QPalette::Text, disabled ? tertiary : text);
        palette.setColor(group, QPalette::PlaceholderText, tertiary);
        palette.setColor(group, QPalette::Button, surface);
        palette.setColor(group, QPalette::ButtonText, disabled ? tertiary : text);
        palette.setColor(group, QPalette::BrightText, dark ? QColor(Qt::black) : QColor(Qt::white));
        palette.setColor(group, QPalette::ToolTipBase, surface);
        palette.setColor(group, QPalette::ToolTipText, text);
        // The shades the stock controls use for pressed, hovered and framed parts.
        palette.setColor(group, QPalette::Light, dark ? surface.lighter(160) : QColor(Qt::white));
        palette.setColor(group, QPalette::Midlight, over(theme.hairline(), window));
        palette.setColor(group, QPalette::Mid, secondary);
        palette.setColor(group, QPalette::Dark, hairline);
        palette.setColor(group, QPalette::Shadow, QColor(Qt::black));
        palette.setColor(group, QPalette::Highlight, desktop.color(group, QPalette::Highlight));
        palette.setColor(group, QPalette::HighlightedText, desktop.color(group, QPalette::HighlightedText));
        palette.setColor(group, QPalette::Link, desktop.color(group, QPalette::Link));
        palette.setColor(group, QPalette::LinkVisited, desktop.color(group, QPalette::LinkVisited));
    }
    return palette;
}

void KitPalette::follow(Theme *theme)
{
    Q_ASSERT(theme && qGuiApp);
    const QPalette desktop = QGuiApplication::palette();
    auto apply = [theme, desktop] { QGuiApplication::setPalette(forTheme(*theme, desktop)); };
    apply();
    QObject::connect(theme, &Theme::darkChanged, qGuiApp, apply);
}
