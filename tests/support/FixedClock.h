#pragma once

#include "Clock.h"

// Pins Clock::now() and the user's time zone for the lifetime of the object.
// The clock stands still unless advanced.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &now, const QTimeZone &zone = QTimeZone("UTC"));
    ~FixedClock();
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

    void set(const QDateTime &now);
    void advance(qint64 seconds);
    void advanceMs(qint64 ms);
    QDateTime now() const { return m_now; }

private:
    QDateTime m_now;
};
