/*
 * Builds an opaque palette from the theme's colours and keeps the application and its Qt Quick
 * windows on it. `follow` starts one follower object, which applies the palette at once, again
 * whenever the theme's darkness changes, and to a window when it is shown. Windows receive the
 * colours through property names, because their palette is a separate object from the
 * application's. Highlight and link colours come from the desktop palette, which is read before
 * the kit installs its own.
 */
#include "KitPalette.h"

#include "Theme.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QVariant>

#include <array>

namespace {
// The tokens are translucent over the window; a palette wants opaque colours, so each is
// composed over the window background.
QColor over(const QColor &color, const QColor &base)
{
    // Ordinary alpha blending per channel: white at alpha 0.25 over black gives 0.25. The base's
    // own alpha is ignored, so the result is opaque whatever is passed.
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
    // Fields are composed over the window, whereas the text colours above are composed over the
    // floating surface.
    const QColor field = over(theme.controlFill(), window);
    const bool dark = theme.isDark();

    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Only WindowText, Text and ButtonText differ in the disabled group among the theme's
        // colours.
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
        // Taken group by group from the desktop, so its selection and link colours stay in use
        // under either theme.
        palette.setColor(group, QPalette::Highlight, desktop.color(group, QPalette::Highlight));
        palette.setColor(group, QPalette::HighlightedText, desktop.color(group, QPalette::HighlightedText));
        palette.setColor(group, QPalette::Link, desktop.color(group, QPalette::Link));
        palette.setColor(group, QPalette::LinkVisited, desktop.color(group, QPalette::LinkVisited));
    }
    return palette;
}

namespace {
// Pairs a palette role with the property that carries it. A misspelt name would go unnoticed, as
// setProperty then just adds a dynamic property and the colour never reaches the controls.
struct Role
{
    QPalette::ColorRole role;
    const char *name; // the property of Qt Quick's colour group
};

// applyTo copies only the roles listed here, so a role newly set in forTheme needs an entry too.
constexpr std::array roles{
    Role{QPalette::Window, "window"},
    Role{QPalette::WindowText, "windowText"},
    Role{QPalette::Base, "base"},
    Role{QPalette::AlternateBase, "alternateBase"},
    Role{QPalette::Text, "text"},
    Role{QPalette::PlaceholderText, "placeholderText"},
    Role{QPalette::Button, "button"},
    Role{QPalette::ButtonText, "buttonText"},
    Role{QPalette::BrightText, "brightText"},
    Role{QPalette::ToolTipBase, "toolTipBase"},
    Role{QPalette::ToolTipText, "toolTipText"},
    Role{QPalette::Light, "light"},
    Role{QPalette::Midlight, "midlight"},
    Role{QPalette::Mid, "mid"},
    Role{QPalette::Dark, "dark"},
    Role{QPalette::Shadow, "shadow"},
    Role{QPalette::Highlight, "highlight"},
    Role{QPalette::HighlightedText, "highlightedText"},
    Role{QPalette::Link, "link"},
    Role{QPalette::LinkVisited, "linkVisited"},
};

// Shows every Qt Quick window with the current palette, and re-colours them all on a change.
class PaletteFollower : public QObject
{
public:
    // The application is the parent and deletes the follower with itself. Windows that already
    // exist are coloured by apply(); the event filter takes care of those shown later.
    PaletteFollower(Theme *theme, const QPalette &desktop)
        : QObject(qGuiApp)
        , m_theme(theme)
        , m_desktop(desktop)
    {
        apply();
        connect(theme, &Theme::darkChanged, this, &PaletteFollower::apply);
        qGuiApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees the events of its objects, hence the cast
        // to find windows. Returning false lets the event go on to its receiver.
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched))
                KitPalette::applyTo(window, m_palette);
        }
        return false;
    }

private:
    void apply()
    {
        // Starts from the stored desktop palette, because after the first setPalette the
        // application's palette is the kit's own and the desktop's highlight could no longer be
        // read from it.
        m_palette = KitPalette::forTheme(*m_theme, m_desktop);
        QGuiApplication::setPalette(m_palette);
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            if (auto *quick = qobject_cast<QQuickWindow *>(window))
                KitPalette::applyTo(quick, m_palette);
        }
    }

    // Not owned. It is read only in apply(), which runs from the constructor and on the theme's
    // own signal.
    Theme *m_theme;
    QPalette m_desktop;
    QPalette m_palette;
};

// At most one follower exists at a time; null means that none is running.
PaletteFollower *follower = nullptr;
} // namespace

void KitPalette::applyTo(QQuickWindow *window, const QPalette &palette)
{
    // The palette object is reached by property name, since its class is not part of Qt's public
    // C++ API. A window that offers none is left unchanged.
    QObject *quickPalette = window->property("palette").value<QObject *>();
    if (!quickPalette)
        return;
    const std::array<std::pair<QPalette::ColorGroup, const char *>, 3> groups{{
        {QPalette::Active, "active"},
        {QPalette::Inactive, "inactive"},
        {QPalette::Disabled, "disabled"},
    }};
    for (const auto &[group, groupName] : groups) {
        QObject *colors = quickPalette->property(groupName).value<QObject *>();
        if (!colors)
            continue;
        // Writes the colours one by one into the window's existing group object instead of
        // replacing it.
        for (const Role &role : roles)
            colors->setProperty(role.name, palette.color(group, role.role));
    }
}

void KitPalette::follow(Theme *theme)
{
    // The application object must exist already, as it supplies the desktop palette and becomes
    // the follower's parent.
    Q_ASSERT(theme && qGuiApp);
    // A later call does nothing, even with another theme, while the first follower lives.
    if (follower)
        return;
    // The palette argument is evaluated before the constructor runs, so it is captured before
    // apply() replaces it.
    follower = new PaletteFollower(theme, QGuiApplication::palette());
    // Clears the pointer when the application deletes the follower, so that follow() can work
    // again with a new application object.
    QObject::connect(follower, &QObject::destroyed, [] { follower = nullptr; });
}
