#include "Clock.h"

#include <chrono>
#include <mutex>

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
// Asking the system for its zone reads the TZ variable and /etc/localtime each time, and day
// counts ask for every row of a list: the answer is kept for a few seconds, which still follows
// a change of the system's zone while the app runs.
QTimeZone systemZone()
{
    using namespace std::chrono_literals;
    static std::mutex mutex;
    static QTimeZone zone;
    static std::chrono::steady_clock::time_point readAt;
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(mutex);
    if (!zone.isValid() || now - readAt > 5s) {
        zone = QTimeZone::systemTimeZone();
        readAt = now;
    }
    return zone;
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
    return systemZone();
}

void Clock::setNowOverride(NowFunction now)
{
    nowOverride() = std::move(now);
}

void Clock::setTimeZoneOverride(const QTimeZone &zone)
{
    zoneOverride() = zone;
}
