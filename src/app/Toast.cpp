#include "Toast.h"

QString toText(ToastTint tint)
{
    switch (tint) {
    case ToastTint::appAccent:
        return QStringLiteral("appAccent");
    case ToastTint::orange:
        return QStringLiteral("orange");
    case ToastTint::blue:
        return QStringLiteral("blue");
    case ToastTint::purple:
        return QStringLiteral("purple");
    case ToastTint::controlAccent:
        return QStringLiteral("controlAccent");
    }
    return {};
}

Toast Toast::make(const QString &message, const QString &icon, ToastTint tint)
{
    return Toast{QUuid::createUuid(), message, icon, tint};
}
