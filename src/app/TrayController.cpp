/*
 * Keeps a tray icon in step with a setting and with the desktop having a tray. The constructor, a
 * change of the setting and the retry timer all lead to update(), which builds the icon and its
 * menu when first needed and afterwards only shows or hides the icon. Menu actions go to the
 * application state, apart from Quit; a click on the icon leaves as a signal carrying its
 * geometry. The picture is drawn in code, black or white by the dark flag.
 */
#include "TrayController.h"

#include "AppState.h"
#include "common/EntryOperations.h"
#include "common/Navigation.h"
#include "Settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cmath>

namespace {
// One bar of the picture: a rounded 3 by 13 rectangle, turned 22 degrees clockwise about its own
// centre, so its top leans right.
QPainterPath bar(qreal x, qreal centreX)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, 2.5, 3, 13), 1.5, 1.5);
    QTransform turn;
    // The last call acts on a point first: the bar's centre moves to the origin, the bar turns
    // there, then moves back. With x 5.1 the centre is 5.1 + 1.5 = 6.6 across and 2.5 + 6.5 = 9
    // down, so centreX must be x + 1.5.
    turn.translate(centreX, 9);
    turn.rotate(22);
    turn.translate(-centreX, -9);
    return turn.map(path);
}
} // namespace

TrayController::TrayController(AppState *state, Environment environment, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_environment(std::move(environment))
{
    Q_ASSERT(state);
    connect(Settings::instance(), &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKey::showInMenuBar)
            update();
    });
    m_retry = new QTimer(this);
    m_retry->setInterval(m_environment.retryInterval);
    connect(m_retry, &QTimer::timeout, this, &TrayController::update);
    // This first call comes before a caller can connect to presentChanged, so the initial state
    // has to be read from isPresent().
    update();
}

TrayController::~TrayController()
{
    // The icon refers to the menu: it goes first.
    m_icon.reset();
    m_menu.reset();
}

bool TrayController::isPresent() const
{
    return m_present;
}

bool TrayController::trayAvailable() const
{
    return m_environment.trayAvailable ? m_environment.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayController::update()
{
    const bool wanted = Settings::instance()->boolean(SettingsKey::showInMenuBar);
    const bool present = wanted && trayAvailable();
    // Wanted without a tray: ask again at each interval. Once a tray is found, or the icon is
    // unwanted, the timer stops.
    if (wanted && !present)
        m_retry->start();
    else
        m_retry->stop();
    if (present)
        ensureIcon();
    if (m_icon)
        m_icon->setVisible(present);
    if (present == m_present)
        return;
    // Stored before the signal, so a slot that asks isPresent() gets the new answer.
    m_present = present;
    emit presentChanged(present);
}

void TrayController::setDesktopDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    // Without an icon the flag is just kept, and ensureIcon() paints with it later.
    if (m_icon)
        paintIcon();
}

void TrayController::ensureIcon()
{
    if (m_icon)
        return;
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    const auto add = [this](const QString &name, const QString &text, auto slot) {
        QAction *action = m_menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("trayOpen"), QStringLiteral("Open Quillomere"),
        [this] { m_state->navigation()->showMainWindow(); });
    add(QStringLiteral("trayQuickCapture"), QStringLiteral("Quick Capture"),
        [this] { m_state->showQuickCapturePanel(); });
    add(QStringLiteral("trayCheckEverything"), QStringLiteral("Check everything now"),
        [this] { m_state->operations()->refreshEverything(); });
    m_menu->addSeparator();
    add(QStringLiteral("trayQuit"), QStringLiteral("Quit"), [this] {
        if (m_environment.quit)
            m_environment.quit();
        else
            QCoreApplication::quit();
    });

    m_icon = std::make_unique<QSystemTrayIcon>();
    m_icon->setObjectName(QStringLiteral("trayIcon"));
    m_icon->setToolTip(QStringLiteral("Quillomere"));
    // The icon does not take ownership of the menu, so m_menu has to keep it alive.
    m_icon->setContextMenu(m_menu.get());
    paintIcon();
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A double click also arrives as two clicks; the context menu is shown by the tray.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick)
            emit windowRequested(m_icon->geometry());
    });
}

void TrayController::paintIcon()
{
    // Screens at 1.0 and 1.5 give pictures for 1.0, 2.0 and 1.5.
    QList<qreal> ratios = {1.0, 2.0};
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (!ratios.contains(screen->devicePixelRatio()))
            ratios.append(screen->devicePixelRatio());
    }
    QIcon icon;
    for (qreal ratio : std::as_const(ratios))
        icon.addPixmap(QPixmap::fromImage(iconImage(ratio, m_dark)));
    m_icon->setIcon(icon);
}

QImage TrayController::iconImage(qreal devicePixelRatio, bool dark)
{
    const int pixels = int(std::ceil(iconSize * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that it draws in logical units and the same bar coordinates
    // serve each ratio.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A tray sits on the desktop's panel, which follows the desktop's scheme, not ours.
    const QColor ink = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    painter.fillPath(bar(5.1, 6.6), ink);
    painter.fillPath(bar(9.9, 11.4), ink);
    return image;
}
