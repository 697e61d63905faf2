#include "Launch.h"

#include "InterfaceFont.h"
#include "Store.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <thread>

void Launch::presentToDesktop()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("quillomere"));
    QGuiApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("quillomere"), QIcon(QStringLiteral(":/icons/app-icon.svg"))));
    InterfaceFont::apply();
}

QString Launch::storePath(bool onlyInstance)
{
    const QString legacy = Store::legacyDefaultPath();
    const QString current = Store::defaultPath();
    QString error;
    if (onlyInstance && Store::moveStore(legacy, current, &error))
        return current;
    if (!error.isEmpty())
        std::fprintf(stderr, "The store stays at its old place: %s\n", qPrintable(error));
    return QFileInfo::exists(legacy) && !QFileInfo::exists(current) ? legacy : current;
}

Launch::ExitDeadline::~ExitDeadline()
{
    // A detached thread: when the rest of the teardown is quick, the process ends first and
    // takes the sleeping thread with it.
    std::thread([grace = m_grace, status = m_status] {
        std::this_thread::sleep_for(grace);
        std::fflush(nullptr);
        std::_Exit(status);
    }).detach();
}
