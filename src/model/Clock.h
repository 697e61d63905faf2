#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <functional>

// The one source of "now" and of the user's time zone. Everything that asks what time or
// what day it is goes through here, so tests can pin both.
class Clock
{
public:
    static QDateTime now();     // UTC
    static QTimeZone timeZone(); // the user's time zone

    using NowFunction = std::function<QDateTime()>;
    static void setNowOverride(NowFunction now);        // empty function: the real clock
    static void setTimeZoneOverride(const QTimeZone &zone); // invalid zone: the system's
};
