#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// How a pill button looks in a given interaction state.
class PillButtonLook
{
    Q_GADGET
    QML_VALUE_TYPE(pillButtonLook)
    Q_PROPERTY(qreal scale MEMBER scale FINAL)
    Q_PROPERTY(qreal lift MEMBER lift FINAL)
    Q_PROPERTY(qreal shadowRadius MEMBER shadowRadius FINAL)
    Q_PROPERTY(qreal shadowOffset MEMBER shadowOffset FINAL)
    Q_PROPERTY(qreal opacity MEMBER opacity FINAL)

public:
    qreal scale = 1;
    qreal lift = 0;         // points moved up
    qreal shadowRadius = 6;
    qreal shadowOffset = 4; // points down
    qreal opacity = 1;

    // The shadow follows the hover flag alone; the lift needs the button enabled and not pressed.
    static PillButtonLook of(bool hovering, bool pressed, bool enabled);

    friend bool operator==(const PillButtonLook &, const PillButtonLook &) = default;
};
