#include "Clock.h"

namespace {
Clock::NowFunction &nowOverride()
{
    static Clock::NowFunction f;
    return f;
}
QTimeZone &zoneOverride()
{
    static QTimeZone z;
    return z;
}
} // namespace

QDateTime Clock::now()
{
    if (const auto &f = nowOverride())
        return f().toUTC();
    return QDateTime::currentDateTimeUtc();
}

QTimeZone Clock::timeZone()
{
    if (zoneOverride().isValid())
        return zoneOverride();
    return QTimeZone::systemTimeZone();
}

void Clock::setNowOverride(NowFunction now)
{
    nowOverride() = std::move(now);
}

void Clock::setTimeZoneOverride(const QTimeZone &zone)
{
    zoneOverride() = zone;
}
