// Settings benchmark: how long the settings window takes from the request to its first frame
// (eight sections, eleven event-kind switches, the extensions editor), and how long one step of
// the tour takes to put its next page on screen. Both run over a fresh store and private
// settings. Goals: the settings window on screen < 250 ms; a tour step < 50 ms.

#include "AppState.h"
#include "AppWindows.h"
#include "main/OnboardingModel.h"
#include "main/SettingsModel.h"
#include "TempSettings.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int rounds = 20;
constexpr double openGoalMs = 250;
constexpr double stepGoalMs = 50;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Waits for the window's next frame; the elapsed time includes it.
bool nextFrame(QQuickWindow *window)
{
    bool swapped = false;
    auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; },
                                       Qt::DirectConnection);
    window->update();
    const bool ok = QTest::qWaitFor([&swapped] { return swapped; }, 5000);
    QObject::disconnect(connection);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    TempSettings settings;
    QTemporaryDir dir;

    auto windows = std::make_unique<AppWindows>(AppWindows::Environment{[] { return true; }, [] {}});
    AppState::Environment environment;
    environment.storePath = dir.filePath(QStringLiteral("store.sqlite"));
    environment.windows = windows.get();
    QString error;
    std::unique_ptr<AppState> state = AppState::start(environment, &error);
    if (!state) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    AppWindows *host = windows.get();
    state->navigation()->openWindowAction = [host](const QString &id) { host->openWindow(id); };
    SettingsModel::Environment settingsEnvironment;
    settingsEnvironment.state = state.get();
    settingsEnvironment.autostart = std::make_shared<Autostart>(dir.filePath(QStringLiteral("autostart")));
    SettingsModel model(settingsEnvironment);

    QList<double> opens;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        QQuickWindow *window = windows->openWindow(AppWindows::settingsId);
        if (!window || !QTest::qWaitForWindowExposed(window) || !nextFrame(window))
            return 1;
        opens.append(double(timer.nsecsElapsed()) / 1e6);
        window->close();
        QCoreApplication::processEvents();
    }

    QList<double> steps;
    QQuickWindow *welcome = windows->openWindow(AppWindows::welcomeId);
    if (!welcome || !QTest::qWaitForWindowExposed(welcome))
        return 1;
    auto *tour = welcome->findChild<OnboardingModel *>();
    for (int i = 0; tour && i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (tour->pageIndex() == OnboardingModel::pageCount() - 1)
            tour->go(OnboardingModel::Page::welcome);
        else
            tour->advance();
        if (!nextFrame(welcome))
            return 1;
        steps.append(double(timer.nsecsElapsed()) / 1e6);
        QTest::qWait(400); // the push transition ends
    }
    windows.reset();

    const double open = median(opens);
    const double step = median(steps);
    std::printf("settings window on screen: median %.1f ms over %d (goal < %.0f ms) %s\n", open, rounds, openGoalMs,
                open < openGoalMs ? "ok" : "MISSED");
    std::printf("tour step on screen:       median %.1f ms over %d (goal < %.0f ms) %s\n", step, int(steps.size()),
                stepGoalMs, step < stepGoalMs ? "ok" : "MISSED");
    return 0;
}
