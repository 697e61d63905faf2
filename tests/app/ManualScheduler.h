#pragma once

#include "common/Scheduler.h"

#include <QList>

#include <chrono>
#include <memory>

// A scheduler whose time only moves when the test says so: advance() runs, in time order,
// every piece of work that falls due.
class ManualScheduler : public Scheduler
{
public:
    std::unique_ptr<ScheduledCall> after(std::chrono::milliseconds delay, std::function<void()> work) override;

    void advance(std::chrono::milliseconds step);
    std::chrono::milliseconds now() const { return m_now; }
    // Work scheduled and neither run nor cancelled.
    int pendingCount() const;

private:
    struct Entry
    {
        std::chrono::milliseconds due;
        std::function<void()> work;
        bool done = false;
    };
    class Call;

    std::chrono::milliseconds m_now{0};
    QList<std::shared_ptr<Entry>> m_entries;
};
