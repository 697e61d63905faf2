#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QString>

struct xcb_connection_t;
struct _XCBKeySymbols;

// The system-wide Ctrl+Alt+D shortcut that toggles Quick Capture, whichever
// application has the keyboard.
//
// On X11 the key is grabbed on the root window through Qt's own xcb connection,
// once for each state of CapsLock and NumLock: a grab matches the exact modifier
// state, so without those variants the key would be dead while NumLock is on.
// Wayland gives clients no such grab (and the desktop portal of Debian 12 has no
// global-shortcuts interface), so there, and on any other platform, the object only
// reports itself unavailable and everything else goes on as usual.
//
// Destroying the object ungrabs the key. A grab another client already holds is
// refused by the X server. The grab is all or nothing: when any variant is refused,
// the ones that were accepted are released again, so the key never works only while
// a lock key happens to be on; the object then says why in unavailableReason.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_PROPERTY(bool available READ isAvailable CONSTANT)
    Q_PROPERTY(bool registered READ isRegistered NOTIFY registeredChanged)
    Q_PROPERTY(QString unavailableReason READ unavailableReason NOTIFY registeredChanged)
public:
    explicit GlobalHotKey(QObject *parent = nullptr);
    ~GlobalHotKey() override;

    // The platform lets this process grab a global key.
    bool isAvailable() const { return m_connection != nullptr; }
    // Why the key does nothing, for the settings window: the session gives no global keys, or
    // another program holds Ctrl+Alt+D. Empty while registered.
    QString unavailableReason() const { return m_unavailableReason; }
    // Every grab was accepted by the X server.
    bool isRegistered() const { return m_registered; }

    static const QString heldElsewhereReason;

    // X11 modifier masks: Shift 0x1, Lock 0x2, Control 0x4, Mod1 (Alt) 0x8, Mod2 (NumLock) 0x10.
    // The hot key's modifiers combined with every state of CapsLock and NumLock.
    static QList<quint16> lockVariants(quint16 modifiers);
    // Whether a key press with this modifier state is the hot key, whatever the lock keys.
    static bool matchesModifiers(quint16 state, quint16 modifiers);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // Delivered through the event loop, after the X event has been handled.
    void activated();
    // A new keyboard layout made the grab succeed or fail.
    void registeredChanged();

private:
    void grab();
    void ungrab();
    void setRegistered(bool registered, const QString &refusal);

    xcb_connection_t *m_connection = nullptr;
    _XCBKeySymbols *m_keySymbols = nullptr;
    QList<quint32> m_roots;
    QList<quint8> m_keycodes;
    quint16 m_modifiers = 0;
    bool m_registered = false;
    QString m_unavailableReason;
};
