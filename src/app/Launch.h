#pragma once

#include <QString>

// What a launch does before the application state exists.
namespace Launch {

// Names the application to the desktop: the launcher entry its windows belong to, the window
// icon (the installed theme icon, else the built-in drawing) and the interface font.
void presentToDesktop();

// The store for this launch. Earlier builds kept it in a folder named twice: the only instance
// moves it into place; when it cannot be moved (or another process may hold it) it is opened
// where it is, so nothing seems lost.
QString storePath(bool onlyInstance);

} // namespace Launch
