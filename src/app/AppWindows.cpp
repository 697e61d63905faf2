#include "AppWindows.h"

#include "Settings.h"
#include "WindowPlacement.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include <utility>

const QString AppWindows::mainId = QStringLiteral("main");
const QString AppWindows::welcomeId = QStringLiteral("welcome");
const QString AppWindows::settingsId = QStringLiteral("settings");
const QString AppWindows::geometryKey = QStringLiteral("mainWindowGeometry");

namespace {
AppWindows *current = nullptr;

QUrl componentUrl(const QString &id)
{
    if (id == AppWindows::mainId)
        return QUrl(QStringLiteral("qrc:/Quillomere/Main/MainWindow.qml"));
    if (id == AppWindows::welcomeId)
        return QUrl(QStringLiteral("qrc:/Quillomere/Main/WelcomeWindow.qml"));
    if (id == AppWindows::settingsId)
        return QUrl(QStringLiteral("qrc:/Quillomere/Main/SettingsWindow.qml"));
    return {};
}

// The offscreen platform of the tests has no stacking and says so on every call.
void raise(QWindow *window)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->raise();
}

QList<QRect> availableScreens()
{
    QList<QRect> screens;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    const auto all = QGuiApplication::screens();
    for (QScreen *screen : all) {
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->availableGeometry());
    }
    return screens;
}
} // namespace

AppWindows::AppWindows(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_engine(std::make_unique<QQmlEngine>())
{
    Q_ASSERT(!current);
    current = this;
    // The quit rule below decides, not Qt's count of visible windows.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The application's QML modules are linked in; their qmldir files sit under qrc:/<URI>/.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    // Qt.quit() from the Quit command.
    connect(m_engine.get(), &QQmlEngine::quit, this, [this] {
        if (m_environment.quit)
            m_environment.quit();
        else
            QCoreApplication::quit();
    });
}

AppWindows::~AppWindows()
{
    if (QQuickWindow *main = window(mainId); main && main->isVisible())
        saveMainWindowPlace(main);
    // The windows go before the engine that made them. They are taken out of the table and cut
    // off from this object first: a window going away hides itself, and its closing handler
    // would otherwise run the quit rule from here and read the table's pointer to a window whose
    // QQuickWindow part is already gone.
    const QHash<QString, QPointer<QQuickWindow>> windows = std::exchange(m_windows, {});
    for (const QPointer<QQuickWindow> &window : windows) {
        if (!window)
            continue;
        disconnect(window, nullptr, this, nullptr);
        delete window.data();
    }
    m_engine.reset();
    if (current == this)
        current = nullptr;
}

QQmlEngine *AppWindows::engine() const
{
    return m_engine.get();
}

AppWindows *AppWindows::instance()
{
    return current;
}

QQuickWindow *AppWindows::window(const QString &id) const
{
    return m_windows.value(id).data();
}

QQuickWindow *AppWindows::openWindow(const QString &id)
{
    if (QQuickWindow *open = window(id)) {
        frontWindow(id);
        return open;
    }
    const QUrl url = componentUrl(id);
    if (url.isEmpty())
        return nullptr;

    QQmlComponent component(m_engine.get(), url);
    QObject *object = component.create();
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qWarning("Window %s did not load: %s", qPrintable(id), qPrintable(component.errorString()));
        delete object;
        return nullptr;
    }
    window->setObjectName(id);
    // The application's icon (the installed theme icon) when the launch named one; else the
    // built-in drawing.
    if (QGuiApplication::windowIcon().isNull())
        window->setIcon(QIcon(QStringLiteral(":/icons/app-icon.svg")));
    m_windows.insert(id, window);

    if (id == mainId)
        placeMainWindow(window);
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        window->setPosition(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));

    // Closing a window ends it: the next open makes it afresh.
    connect(window, &QWindow::visibleChanged, this, [this, id, window](bool visible) {
        if (visible || m_windows.value(id) != window)
            return;
        if (id == mainId)
            saveMainWindowPlace(window);
        m_windows.remove(id);
        window->deleteLater();
        closed(id);
    });

    window->show();
    raise(window);
    window->requestActivate();
    emit windowOpened(id, window);
    return window;
}

void AppWindows::openLaunchWindows()
{
    if (Settings::instance()->boolean(SettingsKey::hasCompletedOnboarding))
        openWindow(mainId);
    else
        openWindow(welcomeId);
}

void AppWindows::closed(const QString &id)
{
    emit windowClosed(id);
    applyQuitRule();
}

void AppWindows::applyQuitRule()
{
    for (const QPointer<QQuickWindow> &window : std::as_const(m_windows)) {
        if (window && window->isVisible())
            return;
    }
    if (m_environment.canComeBack && m_environment.canComeBack())
        return;
    if (m_environment.quit)
        m_environment.quit();
    else
        QCoreApplication::quit();
}

void AppWindows::placeMainWindow(QQuickWindow *window)
{
    const auto saved = WindowPlacement::fromText(Settings::instance()->string(geometryKey));
    window->setGeometry(WindowPlacement::place(saved, availableScreens()));
}

void AppWindows::saveMainWindowPlace(QQuickWindow *window)
{
    // A maximised or full-screen window keeps the place it had before.
    if (window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    Settings::instance()->setValue(geometryKey, WindowPlacement::toText(window->geometry()));
}

bool AppWindows::frontWindow(const QString &prefix)
{
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        QQuickWindow *window = it.value();
        if (!window || !it.key().startsWith(prefix))
            continue;
        if (window->windowStates() & Qt::WindowMinimized)
            window->showNormal();
        else
            window->show();
        raise(window);
        window->requestActivate();
        return true;
    }
    return false;
}

void AppWindows::activateApplication()
{
    // X11 and Wayland have no application-wide activation; the closest is giving the keyboard
    // to the main window when no window of the application has it.
    if (QGuiApplication::focusWindow())
        return;
    if (QQuickWindow *main = window(mainId); main && main->isVisible())
        main->requestActivate();
}
