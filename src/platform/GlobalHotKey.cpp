#include "GlobalHotKey.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcHotKey, "quillomere.hotkey")

namespace {

constexpr xcb_keysym_t kKeysymD = 0x0064; // XK_d
constexpr quint16 kHotKeyModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
constexpr quint16 kLockModifiers = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;
constexpr quint16 kAllModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1
    | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

QString platformTitle(const QString &platform)
{
    if (platform.startsWith(QLatin1String("wayland")))
        return QStringLiteral("Wayland");
    return platform;
}

} // namespace

const QString GlobalHotKey::heldElsewhereReason = QStringLiteral("Ctrl+Alt+D is already used by another program.");

GlobalHotKey::GlobalHotKey(QObject *parent)
    : QObject(parent)
    , m_modifiers(kHotKeyModifiers)
{
    auto *app = qGuiApp;
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        const QString platform = app ? platformTitle(QGuiApplication::platformName()) : QString();
        m_unavailableReason = platform.isEmpty()
            ? QStringLiteral("Global shortcuts work only in an X11 session.")
            : QStringLiteral("Global shortcuts work only in an X11 session; this session uses %1.").arg(platform);
        return;
    }

    m_connection = connection;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
        m_roots.append(it.data->root);
    m_keySymbols = xcb_key_symbols_alloc(connection);
    app->installNativeEventFilter(this);
    grab();
}

GlobalHotKey::~GlobalHotKey()
{
    if (!m_connection)
        return;
    // The application (and with it the X connection) may already be gone when the
    // owner is torn down late.
    if (auto *app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
        ungrab();
    }
    xcb_key_symbols_free(m_keySymbols);
}

QList<quint16> GlobalHotKey::lockVariants(quint16 modifiers)
{
    return {modifiers, quint16(modifiers | XCB_MOD_MASK_LOCK), quint16(modifiers | XCB_MOD_MASK_2),
            quint16(modifiers | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)};
}

bool GlobalHotKey::matchesModifiers(quint16 state, quint16 modifiers)
{
    // The state also carries pointer buttons above the modifier bits.
    return (state & kAllModifiers & ~kLockModifiers) == modifiers;
}

void GlobalHotKey::grab()
{
    m_keycodes.clear();
    if (xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_keySymbols, kKeysymD)) {
        for (xcb_keycode_t *code = codes; *code != XCB_NO_SYMBOL; ++code) {
            if (!m_keycodes.contains(*code))
                m_keycodes.append(*code);
        }
        std::free(codes);
    }

    QList<xcb_void_cookie_t> cookies;
    for (const quint32 root : std::as_const(m_roots)) {
        for (const quint8 keycode : std::as_const(m_keycodes)) {
            for (const quint16 modifiers : lockVariants(m_modifiers)) {
                // owner_events false: the press is reported on the root window even
                // when one of our own windows has the focus, so it never also reaches
                // that window as an ordinary key press.
                cookies.append(xcb_grab_key_checked(m_connection, 0, root, modifiers, keycode,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            }
        }
    }
    bool allAccepted = !cookies.isEmpty();
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            // Typically BadAccess (10): another client, often the desktop itself, holds the key.
            qCDebug(lcHotKey) << "X server refused a grab of Ctrl+Alt+D, error" << error->error_code;
            allAccepted = false;
            std::free(error);
        }
    }
    // Half a grab is worse than none: the key would work only with some lock key on. An
    // ungrab touches only this client's own grabs, never the other program's.
    if (!allAccepted)
        ungrab();
    setRegistered(allAccepted, cookies.isEmpty() ? QStringLiteral("The keyboard layout has no D key.") : heldElsewhereReason);
}

void GlobalHotKey::setRegistered(bool registered, const QString &refusal)
{
    const QString reason = registered ? QString() : refusal;
    if (registered == m_registered && reason == m_unavailableReason)
        return;
    m_registered = registered;
    m_unavailableReason = reason;
    Q_EMIT registeredChanged();
}

void GlobalHotKey::ungrab()
{
    for (const quint32 root : std::as_const(m_roots)) {
        for (const quint8 keycode : std::as_const(m_keycodes)) {
            for (const quint16 modifiers : lockVariants(m_modifiers))
                xcb_ungrab_key(m_connection, keycode, root, modifiers);
        }
    }
    xcb_flush(m_connection);
}

bool GlobalHotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto *press = static_cast<const xcb_key_press_event_t *>(message);
        if (!m_roots.contains(press->event) || !m_keycodes.contains(press->detail)
            || !matchesModifiers(press->state, m_modifiers)) {
            return false;
        }
        // Run the action after the X event has been dealt with, never inside Qt's
        // event dispatch.
        QMetaObject::invokeMethod(this, &GlobalHotKey::activated, Qt::QueuedConnection);
        return true;
    }
    case XCB_MAPPING_NOTIFY: {
        // A new keyboard layout may put D on another key. Qt needs the event too.
        auto *mapping = static_cast<xcb_mapping_notify_event_t *>(message);
        if (mapping->request == XCB_MAPPING_KEYBOARD && xcb_refresh_keyboard_mapping(m_keySymbols, mapping)) {
            ungrab();
            grab();
        }
        return false;
    }
    default:
        return false;
    }
}
