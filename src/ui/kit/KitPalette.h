#pragma once

#include <QPalette>

class QQuickWindow;
class Theme;

// The palette drawn from the Theme, so that stock controls (menus, tool tips, scroll bars,
// dialogs, the tray's menu) take the light or dark appearance as the kit's own components do.
// The desktop's accent (highlight, link) is kept: it is the desktop's, not the appearance's.
//
// Qt Quick's controls do not read the application palette: each window carries its own, which
// its controls and popups inherit. So the palette goes to the application (for widgets) and to
// every Qt Quick window.
namespace KitPalette {
// The palette for the theme's current appearance over `desktop`, the palette the desktop gave
// the application.
QPalette forTheme(const Theme &theme, const QPalette &desktop);

// Gives the window's controls this palette.
void applyTo(QQuickWindow *window, const QPalette &palette);

// From now on the application and every Qt Quick window as it is shown carry the theme's
// palette, and take the new one on every change of the appearance. The palette the
// application had at the first call stands for the desktop's. Needs a QGuiApplication; a
// second call does nothing.
void follow(Theme *theme);
} // namespace KitPalette
