/*
 * Gives each toast tint its name and its colour, and builds toasts. The name and the colour come
 * from separate switches over the same cases, so a new tint needs an entry in both.
 */
#include "common/Toast.h"

#include "ColorTokens.h"
#include "Theme.h"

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
    // Reached only by a value outside the enum, which gets an empty name here but the appAccent
    // colour in toastTintColor().
    return {};
}

QColor toastTintColor(ToastTint tint, bool dark)
{
    switch (tint) {
    case ToastTint::appAccent:
        return Tokens::appAccent.resolve(dark);
    case ToastTint::systemOrange:
        return Tokens::systemOrange.resolve(dark);
    case ToastTint::systemBlue:
        return Tokens::systemBlue.resolve(dark);
    case ToastTint::systemPurple:
        return Tokens::systemPurple.resolve(dark);
    case ToastTint::systemGreen:
        return Tokens::systemGreen.resolve(dark);
    case ToastTint::systemRed:
        return Tokens::systemRed.resolve(dark);
    case ToastTint::controlAccent:
        return Tokens::controlAccent.resolve(dark);
    }
    return Tokens::appAccent.resolve(dark);
}

Toast Toast::make(const QString &message, const QString &icon, ToastTint tint)
{
    // The new id makes two toasts with equal text compare as different.
    return Toast{QUuid::createUuid(), message, icon, tint};
}

QColor Toast::tintColor() const
{
    // Resolved on each call and not stored, so a read after the appearance flips gives the new
    // colour.
    return toastTintColor(tint, Theme::instance()->isDark());
}
