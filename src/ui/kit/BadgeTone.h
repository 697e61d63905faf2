#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>


// The three colours of a status pill, badge or stat card: strong text over a faint fill with a
// slightly stronger outline. Resolved for one appearance.
class BadgeTone
{
    Q_GADGET
    QML_VALUE_TYPE(badgeTone)
    Q_PROPERTY(QColor text MEMBER text FINAL)
    Q_PROPERTY(QColor fill MEMBER fill FINAL)
    Q_PROPERTY(QColor stroke MEMBER stroke FINAL)

public:
    enum class Kind { Green, Orange, Amber, Accent, Neutral };
    Q_ENUM(Kind)

    QColor text;
    QColor fill;
    QColor stroke;

    static BadgeTone of(Kind kind, bool dark);
    static BadgeTone green(bool dark) { return of(Kind::Green, dark); }
    static BadgeTone orange(bool dark) { return of(Kind::Orange, dark); }
    static BadgeTone amber(bool dark) { return of(Kind::Amber, dark); }
    static BadgeTone accent(bool dark) { return of(Kind::Accent, dark); }
    static BadgeTone neutral(bool dark) { return of(Kind::Neutral, dark); }

    // "green", "orange", "amber", "accent", "neutral".
    static QString name(Kind kind);

    friend bool operator==(const BadgeTone &, const BadgeTone &) = default;
};
