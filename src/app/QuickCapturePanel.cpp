#include "QuickCapturePanel.h"

#include "capture/QuickCaptureModel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QWindow>
#include <QRegion>
#include <QScreen>

namespace {
// The card's rounded outline as a window shape. An X11 desktop without a compositor draws the
// transparent corners black; the shape cuts them off there, and changes nothing elsewhere.
QRegion roundedRegion(const QSize &size, int radius)
{
    const int w = size.width();
    const int h = size.height();
    const int d = 2 * radius;
    QRegion region(radius, 0, w - d, h);
    region += QRegion(0, radius, w, h - d);
    region += QRegion(0, 0, d, d, QRegion::Ellipse);
    region += QRegion(w - d, 0, d, d, QRegion::Ellipse);
    region += QRegion(0, h - d, d, d, QRegion::Ellipse);
    region += QRegion(w - d, h - d, d, d, QRegion::Ellipse);
    return region;
}
} // namespace

QuickCapturePanel::QuickCapturePanel(QQmlEngine *engine, DomainLookupService *service,
                                     EntryOperations *operations, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_model(std::make_unique<QuickCaptureModel>(service, operations, scheduler))
{
    connect(m_model.get(), &QuickCaptureModel::closeRequested, this, &QuickCapturePanel::hide);
}

QuickCapturePanel::~QuickCapturePanel()
{
    // The window binds to the model: it goes first. Its handlers here read the window through
    // m_window, so they are cut off before it goes: a window being destroyed is no QQuickWindow
    // any more by the time it reports itself hidden or inactive.
    if (QQuickWindow *window = m_window.data()) {
        disconnect(window, nullptr, this, nullptr);
        delete window;
    }
}

bool QuickCapturePanel::isShown() const
{
    return m_window && m_window->isVisible();
}

bool QuickCapturePanel::ensureWindow()
{
    if (m_window)
        return true;
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Quillomere/Capture/QuickCapturePanel.qml")));
    QObject *object = component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(m_model.get())}});
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qWarning("The Quick Capture panel did not load: %s", qPrintable(component.errorString()));
        delete object;
        return false;
    }
    window->setObjectName(QStringLiteral("quickCapture"));
    m_window = window;
    connect(window, &QWindow::heightChanged, this, &QuickCapturePanel::shape);
    connect(window, &QWindow::activeChanged, this, [this] {
        if (!m_window)
            return;
        if (m_window->isActive())
            m_hadFocus = true;
        else if (m_hadFocus && m_window->isVisible())
            hide();
    });
    return true;
}

void QuickCapturePanel::place()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a screen (or where the compositor places windows itself) it stays where it was.
    if (!screen)
        return;
    const QPointF corner = QuickCaptureModel::placement(screen->availableGeometry(), m_window->size());
    m_window->setPosition(corner.toPoint());
}

void QuickCapturePanel::shape()
{
    if (m_window && QGuiApplication::platformName() == QLatin1String("xcb"))
        m_window->setMask(roundedRegion(m_window->size(), 16));
}

void QuickCapturePanel::show()
{
    if (!ensureWindow())
        return;
    m_model->startCard();
    m_hadFocus = false;
    place();
    shape();
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void QuickCapturePanel::hide()
{
    if (!m_window)
        return;
    m_hadFocus = false;
    m_window->hide();
    m_model->discardCard();
}

void QuickCapturePanel::toggle()
{
    if (isShown())
        hide();
    else
        show();
}
