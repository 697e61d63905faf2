/*
 * Gives each tint the text that Toast's tint property hands to QML, and builds toasts whose random
 * id takes part in their comparison.
 */
#include "Toast.h"

QString toText(ToastTint tint)
{
    switch (tint) {
    case ToastTint::appAccent:
        return QStringLiteral("appAccent");
    case ToastTint::systemOrange:
        return QStringLiteral("systemOrange");
    case ToastTint::systemBlue:
        return QStringLiteral("systemBlue");
    case ToastTint::systemPurple:
        return QStringLiteral("systemPurple");
    case ToastTint::systemGreen:
        return QStringLiteral("systemGreen");
    case ToastTint::systemRed:
        return QStringLiteral("systemRed");
    case ToastTint::controlAccent:
        return QStringLiteral("controlAccent");
    }
    // Reached only by a value outside the enumerators, which yields a null string.
    return {};
}

Toast Toast::make(const QString &message, const QString &icon, ToastTint tint)
{
    return Toast{QUuid::createUuid(), message, icon, tint};
}
