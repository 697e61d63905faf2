#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// The colour of a toast's icon, by name. Each name but the last is the name of the interface
// kit's Theme colour that resolves it for the light or dark appearance; `controlAccent` is the
// accent colour of the desktop's controls (the palette's highlight), not the application's.
namespace ToastTints {
Q_NAMESPACE
enum class ToastTint { appAccent, systemOrange, systemBlue, systemPurple, systemGreen, systemRed, controlAccent };
Q_ENUM_NS(ToastTint)
} // namespace ToastTints
using ToastTints::ToastTint;

QString toText(ToastTint tint);

// The short message that floats over the main window after an operation. A new toast has a new
// id, so two toasts with the same text are still two toasts.
struct Toast
{
    Q_GADGET
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString tint READ tintText)

public:
    QUuid id{};
    QString message{};
    QString icon{}; // an icon key of the interface kit: "idea", "watch", "error", ...
    ToastTint tint = ToastTint::appAccent;

    static Toast make(const QString &message, const QString &icon, ToastTint tint);

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
    QString tintText() const { return toText(tint); }

    friend bool operator==(const Toast &, const Toast &) = default;
};

Q_DECLARE_METATYPE(Toast)
