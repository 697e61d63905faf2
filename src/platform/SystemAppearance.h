#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QVariant>

#include <optional>

class QDBusVariant;

// Whether the desktop is in dark mode. Read from the XDG desktop portal's setting
// "org.freedesktop.appearance" / "color-scheme" (asked once, then followed through SettingChanged);
// while the portal gives no answer or states no preference, the lightness of the application
// palette's window colour decides.
class SystemAppearance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged FINAL)

public:
    // The portal's values of "color-scheme".
    enum class ColorScheme : uint { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

    static constexpr auto portalService = "org.freedesktop.portal.Desktop";
    static constexpr auto portalPath = "/org/freedesktop/portal/desktop";
    static constexpr auto settingsInterface = "org.freedesktop.portal.Settings";
    static constexpr auto appearanceNamespace = "org.freedesktop.appearance";
    static constexpr auto colorSchemeKey = "color-scheme";

    // Follows the portal on the session bus.
    explicit SystemAppearance(QObject *parent = nullptr);
    // Follows a portal at `service` on `bus` (tests pass a private bus and a name of their own).
    SystemAppearance(const QDBusConnection &bus, const QString &service, QObject *parent = nullptr);

    bool isDark() const { return m_dark; }
    std::optional<ColorScheme> portalScheme() const { return m_scheme; }

    // The scheme in a portal reply, which nests the number in one or more variants; nothing when
    // the value is no known scheme.
    static std::optional<ColorScheme> parseColorScheme(const QVariant &value);
    // A palette whose window colour is darker than mid-grey is a dark one.
    static bool isDarkPalette(const QPalette &palette);
    // What the portal says when it has a preference, else the palette's lightness.
    static bool resolveDark(std::optional<ColorScheme> scheme, const QPalette &palette);

signals:
    void darkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void start();
    void update();

    QDBusConnection m_bus;
    QString m_service;
    std::optional<ColorScheme> m_scheme;
    bool m_dark = false;
};
