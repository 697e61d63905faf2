#pragma once

#include <QPalette>

class Theme;

// The application palette drawn from the Theme, so that the stock controls (menus, tool tips,
// scroll bars, dialogs) take the light or dark appearance as the kit's own components do.
// The desktop's accent (highlight, link) is kept: it is the desktop's, not the appearance's.
namespace KitPalette {
// The palette for the theme's current appearance over `desktop`, the palette the desktop gave
// the application.
QPalette forTheme(const Theme &theme, const QPalette &desktop);

// Sets the application palette now and again on every change of the appearance; the palette
// the application had at this call stands for the desktop's. Needs a QGuiApplication.
void follow(Theme *theme);
} // namespace KitPalette
