#include "AppDelegate.h"
#include "AppMonitorServices.h"
#include "AppState.h"
#include "DBusNotifier.h"
#include "DomainLookupService.h"
#include "ModelContext.h"
#include "Monitor.h"
#include "StoreProblemNotice.h"
#include "SystemAppearance.h"
#include "Theme.h"

#include <QApplication>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillomere"));
    QApplication::setApplicationName(QStringLiteral("Quillomere"));
    QApplication::setApplicationVersion(QStringLiteral(QT_STRINGIFY(QUILLOMERE_VERSION)));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    NetworkLookupService lookupService;
    auto monitorServices = std::make_shared<AppMonitorServices>(&lookupService);
    DBusNotifier notifier;

    AppState::Environment environment;
    environment.lookupService = &lookupService;
    environment.makeMonitor = [monitorServices, &notifier](ModelContext *context) {
        return std::make_unique<Monitor>(context, monitorServices, &notifier);
    };
    environment.cancelChecks = [monitorServices](const QStringList &domains) {
        monitorServices->cancelDomains(domains);
    };

    QString fatalError;
    std::unique_ptr<AppState> state = AppState::start(environment, &fatalError);
    if (!state) {
        std::fprintf(stderr, "%s\n", qPrintable(fatalError));
        // Headless platforms have nobody to click the box away.
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            QMessageBox::critical(nullptr, QStringLiteral("Quillomere"), fatalError);
        return 1;
    }
    // Edits still waiting for their autosave reach the disk before the process ends.
    ModelContext *context = state->context();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, context, [context] { context->flush(); });

    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral(
        "import QtQuick\nimport QtQuick.Controls\n"
        "ApplicationWindow { objectName: \"main\"; title: \"Quillomere\"; width: 1240; height: 820; visible: true }\n"));
    if (engine.rootObjects().isEmpty())
        return 1;
    StoreProblemNotice storeProblems(context, engine.rootObjects().constFirst());

    // "system" in the appearance setting follows the desktop's colour scheme.
    SystemAppearance desktopAppearance;
    Theme::instance()->setSystemDark(desktopAppearance.isDark());
    QObject::connect(&desktopAppearance, &SystemAppearance::darkChanged, Theme::instance(),
                     [&desktopAppearance] { Theme::instance()->setSystemDark(desktopAppearance.isDark()); });

    AppDelegate::Environment delegateEnvironment;
    delegateEnvironment.notifier = &notifier;
    AppDelegate delegate(state.get(), delegateEnvironment);
    delegate.finishLaunching();

    return app.exec();
}
