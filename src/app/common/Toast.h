#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The colour of a toast's icon, by name. Each name is the name of the interface kit's Theme
// colour that resolves it for the light or dark appearance; `controlAccent` is the accent of the
// desktop's own controls, not the application's.
namespace ToastTints {
Q_NAMESPACE
QML_ELEMENT
// QML names a case with both names: ToastTints.ToastTint.<case>.
enum class ToastTint { appAccent, systemOrange, systemBlue, systemPurple, systemGreen, systemRed, controlAccent };
Q_ENUM_NS(ToastTint)
} // namespace ToastTints
using ToastTints::ToastTint;

QString toText(ToastTint tint);
// The kit Theme's colour of that name, for the light or the dark appearance.
QColor toastTintColor(ToastTint tint, bool dark);

// The short message that floats over the main window after an operation. A new toast has a new
// id, so two toasts with the same text are still two toasts.
//
// For QML, `tint` is the colour itself, resolved for the appearance the kit's Theme has now, so
// a ToastView takes it as it is; `tintName` is the Theme colour's name.
struct Toast
{
    Q_GADGET
    QML_VALUE_TYPE(toast)
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor tint READ tintColor)
    Q_PROPERTY(QString tintName READ tintText)

public:
    QUuid id{};
    QString message{};
    QString icon{}; // an icon key of the interface kit: "idea", "watch", "error", ...
    ToastTint tint = ToastTint::appAccent;

    static Toast make(const QString &message, const QString &icon, ToastTint tint);

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
    QString tintText() const { return toText(tint); }
    QColor tintColor() const;

    friend bool operator==(const Toast &, const Toast &) = default;
};

Q_DECLARE_METATYPE(Toast)
