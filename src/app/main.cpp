#include "AppDelegate.h"
#include "AppState.h"
#include "AppWindows.h"
#include "DBusNotifier.h"
#include "DomainLookupService.h"
#include "ExtensionPickerModel.h"
#include "transfer/FileTransfer.h"
#include "GlobalHotKey.h"
#include "ideas/IdeasListModel.h"
#include "KitPalette.h"
#include "Launch.h"
#include "MenuBarWindow.h"
#include "ModelContext.h"
#include "Monitor.h"
#include "common/Navigation.h"
#include "NetworkUtil.h"
#include "PortalFileChooser.h"
#include "QmlPlugins.h"
#include "QuickCapturePanel.h"
#include "ServiceMonitorServices.h"
#include "main/SettingsModel.h"
#include "portfolio/PortfolioModel.h"
#include "SingleInstance.h"
#include "StoreProblemNotice.h"
#include "SystemAppearance.h"
#include "Theme.h"
#include "TrayController.h"
#include "watchlist/WatchlistModel.h"

#include <QApplication>
#include <QMessageBox>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    Launch::reportStep("main");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillomere"));
    QApplication::setApplicationName(QStringLiteral("Quillomere"));
    QApplication::setApplicationVersion(QStringLiteral(QT_STRINGIFY(QUILLOMERE_VERSION)));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    Launch::presentToDesktop();
    Launch::chooseSceneGraph();

    // One instance per user: a second launch fronts the running one's main window and ends,
    // so two monitors never work over one store.
    SingleInstance instance;
    const bool alone = instance.claim();
    if (!alone && instance.errorText().isEmpty()) {
        if (instance.askToShow())
            return 0;
        std::fprintf(stderr, "Quillomere is already running.\n");
        return 1;
    }
    if (!alone)
        std::fprintf(stderr, "%s\n", qPrintable(instance.errorText()));

    NetworkUtil::loadTlsAside();
    NetworkLookupService lookupService;
    // The extension pickers list what the lookup service's RDAP registry supports.
    ExtensionPickerModel::setDefaultSource([&lookupService]() -> QCoro::Task<QSet<QString>> {
        if (RDAPBootstrap *bootstrap = lookupService.bootstrap())
            co_return co_await bootstrap->supportedTLDs();
        co_return QSet<QString>{};
    });
    auto monitorServices = std::make_shared<ServiceMonitorServices>(&lookupService);
    DBusNotifier notifier;

    // Closing the last window keeps the process only while something can bring a window back.
    // The delegate is made below; until then nothing can.
    AppDelegate *launched = nullptr;
    std::unique_ptr<TrayController> tray;
    AppWindows::Environment windowsEnvironment;
    windowsEnvironment.canComeBack = [&launched, &tray] {
        return (launched && launched->hotKey() && launched->hotKey()->isRegistered()) || (tray && tray->isPresent());
    };
    auto windows = std::make_unique<AppWindows>(windowsEnvironment);

    AppState::Environment environment;
    environment.lookupService = &lookupService;
    environment.makeMonitor = [monitorServices, &notifier](ModelContext *context) {
        return std::make_unique<Monitor>(context, monitorServices, &notifier);
    };
    environment.storePath = Launch::storePath(alone);
    environment.windows = windows.get();

    QString fatalError;
    // Destroyed right after the state (store closed, checks cancelled): from there the process
    // ends within a second, whatever network work is still winding down.
    Launch::ExitDeadline exitDeadline;
    Launch::reportStep("state");
    std::unique_ptr<AppState> state = AppState::start(environment, &fatalError);
    Launch::reportStep("state-ready");
    if (!state) {
        exitDeadline.setStatus(1);
        std::fprintf(stderr, "%s\n", qPrintable(fatalError));
        // Headless platforms have nobody to click the box away.
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            QMessageBox::critical(nullptr, QStringLiteral("Quillomere"), fatalError);
        return 1;
    }
    // Edits still waiting for their autosave reach the disk before the process ends.
    ModelContext *context = state->context();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, context, [context] {
        Launch::reportStep("quit");
        context->flush();
        Launch::reportStep("flushed");
    });

    AppWindows *windowHost = windows.get();
    state->navigation()->openWindowAction = [windowHost](const QString &id) { windowHost->openWindow(id); };
    QObject::connect(&instance, &SingleInstance::showRequested, state->navigation(), &Navigation::showMainWindow);

    // Import and export through the desktop's own file panels where its portal offers them,
    // otherwise through those Qt Quick draws in the windows' engine.
    QmlFileChooser quickFileChooser(windows->engine());
    PortalFileChooser fileChooser(&quickFileChooser);
    FileTransfer fileTransfer(state.get(), &fileChooser);
    state->commands()->setDataTransfer(&fileTransfer);

    // "system" in the appearance setting follows the desktop's colour scheme.
    SystemAppearance desktopAppearance;
    Theme::instance()->setSystemDark(desktopAppearance.isDark());
    QObject::connect(&desktopAppearance, &SystemAppearance::darkChanged, Theme::instance(),
                     [&desktopAppearance] { Theme::instance()->setSystemDark(desktopAppearance.isDark()); });
    // The stock controls (menus, tool tips, scroll bars) take the appearance too.
    KitPalette::follow(Theme::instance());

    AppDelegate::Environment delegateEnvironment;
    delegateEnvironment.notifier = &notifier;
    AppDelegate delegate(state.get(), delegateEnvironment);
    delegate.finishLaunching();
    state->commands()->setUpdater(delegate.updater());
    launched = &delegate;

    // The Quick Capture panel: "New Idea…", the tray and the hot key.
    auto quickCapture = std::make_unique<QuickCapturePanel>(windows->engine(), &lookupService, state->operations(),
                                                            Scheduler::system());
    QObject::connect(state.get(), &AppState::quickCapturePanelRequested, quickCapture.get(), &QuickCapturePanel::show);
    QObject::connect(&delegate, &AppDelegate::quickCaptureToggleRequested, quickCapture.get(),
                     &QuickCapturePanel::toggle);

    // The tray icon and its window, while "showInMenuBar" is on and the desktop has a tray.
    auto menuBarWindow = std::make_unique<MenuBarWindow>(windows->engine(), state.get());
    tray = std::make_unique<TrayController>(state.get(), TrayController::Environment{});
    tray->setDesktopDark(desktopAppearance.isDark());
    QObject::connect(&desktopAppearance, &SystemAppearance::darkChanged, tray.get(),
                     [&desktopAppearance, &tray] { tray->setDesktopDark(desktopAppearance.isDark()); });
    QObject::connect(tray.get(), &TrayController::windowRequested, menuBarWindow.get(), &MenuBarWindow::toggle);
    QObject::connect(tray.get(), &TrayController::presentChanged, menuBarWindow.get(), [&menuBarWindow](bool present) {
        if (!present)
            menuBarWindow->hide();
    });

    SettingsModel::Environment settingsEnvironment;
    settingsEnvironment.state = state.get();
    settingsEnvironment.notifier = &notifier;
    settingsEnvironment.updater = delegate.updater();
    settingsEnvironment.hotKey = [&delegate] { return delegate.hotKey(); };
    SettingsModel settingsModel(settingsEnvironment);

    Launch::reportStep("windows");
    windows->openLaunchWindows();
    Launch::reportFirstFrames(windows->window(QStringLiteral("main")));
    Launch::reportStep("windows-open");
    // A damaged or read-only store is told once the first window is on screen.
    StoreProblemNotice storeProblems(context, windows->window(QStringLiteral("main")));
    // The three lists read all their items when their section first opens: read them while the
    // user looks at the first screen instead, one list at a time.
    QTimer::singleShot(1500, context, [context] { IdeasListModel::readAhead(context); });
    QTimer::singleShot(1700, context, [context] { WatchlistModel::readAhead(context); });
    QTimer::singleShot(1900, context, [context] { PortfolioModel::readAhead(context); });
    const int status = app.exec();
    Launch::reportStep("event-loop-ended");
    exitDeadline.setStatus(status);
    // The windows bind to the state: they go first.
    menuBarWindow.reset();
    quickCapture.reset();
    state->commands()->setDataTransfer(nullptr);
    windows.reset();
    Launch::reportStep("windows-closed");
    tray.reset();
    return status;
}
