#pragma once

// Brings the application's QML modules into a program that links them statically (the target
// quillomere_qmlmodules). Include it in exactly one source file of the program, and give the
// engine the import path "qrc:/".

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quillomere_KitPlugin)
Q_IMPORT_QML_PLUGIN(Quillomere_AppPlugin)
Q_IMPORT_QML_PLUGIN(Quillomere_MainPlugin)
Q_IMPORT_QML_PLUGIN(Quillomere_CapturePlugin)
Q_IMPORT_QML_PLUGIN(Quillomere_IdeasPlugin)
Q_IMPORT_QML_PLUGIN(Quillomere_WatchlistPlugin)
Q_IMPORT_QML_PLUGIN(Quillomere_PortfolioPlugin)
