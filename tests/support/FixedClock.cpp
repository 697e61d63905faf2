/*
 * Installs a time callback and a zone in Clock and clears both on destruction, so the lifetimes of
 * two such objects must not overlap.
 */
#include "FixedClock.h"

FixedClock::FixedClock(const QDateTime &now, const QTimeZone &zone)
    : m_now(now.toUTC())
{
    // Reads m_now through this, so set() and the advance calls need no new override.
    Clock::setNowOverride([this] { return m_now; });
    Clock::setTimeZoneOverride(zone);
}

FixedClock::~FixedClock()
{
    Clock::setNowOverride({});
    Clock::setTimeZoneOverride(QTimeZone());
}

void FixedClock::set(const QDateTime &now)
{
    m_now = now.toUTC();
}

void FixedClock::advance(qint64 seconds)
{
    m_now = m_now.addSecs(seconds);
}

void FixedClock::advanceMs(qint64 ms)
{
    m_now = m_now.addMSecs(ms);
}
