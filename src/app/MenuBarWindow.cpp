#include "MenuBarWindow.h"

#include "AppState.h"
#include "MenuBarDigest.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

MenuBarWindow::MenuBarWindow(QQmlEngine *engine, AppState *state, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_state(state)
{
    Q_ASSERT(engine);
    Q_ASSERT(state);
}

MenuBarWindow::~MenuBarWindow()
{
    // The handlers here read the window through m_window: they are cut off before it goes, as a
    // window being destroyed is no QQuickWindow any more by the time it reports itself hidden.
    if (QQuickWindow *window = m_window.data()) {
        disconnect(window, nullptr, this, nullptr);
        delete window;
    }
    m_digest.reset();
}

bool MenuBarWindow::isShown() const
{
    return m_window && m_window->isVisible();
}

bool MenuBarWindow::ensureWindow()
{
    if (m_window)
        return true;
    MenuBarDigest::Environment environment;
    environment.context = m_state->context();
    environment.navigation = m_state->navigation();
    environment.operations = m_state->operations();
    environment.monitor = m_state->monitor();
    environment.urlOpener = m_state->urlOpener();
    auto digest = std::make_unique<MenuBarDigest>(environment);
    // Owned here, not by the engine: the window's bindings read it until the window is gone.
    QQmlEngine::setObjectOwnership(digest.get(), QQmlEngine::CppOwnership);
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Quillomere/Main/MenuBarWindow.qml")));
    QObject *object = component.createWithInitialProperties({{QStringLiteral("digest"), QVariant::fromValue(digest.get())}});
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qWarning("The tray window did not load: %s", qPrintable(component.errorString()));
        delete object;
        return false;
    }
    m_digest = std::move(digest);
    window->setObjectName(QStringLiteral("menuBarWindow"));
    m_window = window;
    // The sections grow and shrink while it is open; an icon at the bottom keeps it above.
    connect(window, &QWindow::heightChanged, this, [this] {
        if (isShown())
            place();
    });
    connect(window, &QWindow::activeChanged, this, [this] {
        if (!m_window)
            return;
        if (m_window->isActive())
            m_hadFocus = true;
        else if (m_hadFocus && m_window->isVisible()) {
            hide();
            m_hiddenByFocusLoss.start();
        }
    });
    // Escape closes it from QML; a closed window is only hidden here.
    connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            m_hadFocus = false;
    });
    return true;
}

QPoint MenuBarWindow::placement(const QRect &iconGeometry, const QSize &size, const QRect &screen)
{
    const auto clampX = [&](int x) {
        return std::clamp(x, screen.left() + gap, std::max(screen.left() + gap, screen.right() + 1 - gap - size.width()));
    };
    const auto clampY = [&](int y) {
        return std::clamp(y, screen.top() + gap,
                          std::max(screen.top() + gap, screen.bottom() + 1 - gap - size.height()));
    };
    if (iconGeometry.isEmpty())
        return {clampX(screen.right() + 1 - gap - size.width()), screen.top() + gap};
    const int x = clampX(iconGeometry.center().x() - size.width() / 2);
    const bool iconAtTop = iconGeometry.center().y() < screen.center().y();
    const int y = iconAtTop ? iconGeometry.bottom() + 1 + gap : iconGeometry.top() - gap - size.height();
    return {x, clampY(y)};
}

void MenuBarWindow::place()
{
    QScreen *screen = nullptr;
    if (!m_iconGeometry.isEmpty())
        screen = QGuiApplication::screenAt(m_iconGeometry.center());
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a screen (or where the compositor places windows itself) it stays where it was.
    if (!screen)
        return;
    m_window->setPosition(placement(m_iconGeometry, m_window->size(), screen->availableGeometry()));
}

void MenuBarWindow::show(const QRect &iconGeometry)
{
    if (!ensureWindow())
        return;
    m_iconGeometry = iconGeometry;
    m_hadFocus = false;
    place();
    m_window->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        m_window->raise();
    m_window->requestActivate();
}

void MenuBarWindow::hide()
{
    if (m_window)
        m_window->hide();
}

void MenuBarWindow::toggle(const QRect &iconGeometry)
{
    if (isShown())
        hide();
    else if (!m_hiddenByFocusLoss.isValid() || m_hiddenByFocusLoss.elapsed() > 400)
        show(iconGeometry);
}
