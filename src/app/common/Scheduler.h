#pragma once

#include <chrono>
#include <functional>
#include <memory>

// One piece of work waiting for its time. Destroying the handle cancels the work if it has not
// run yet; it is safe to destroy it from inside the work itself.
class ScheduledCall
{
public:
    virtual ~ScheduledCall() = default;
};

// Runs work on the main thread after a delay. The capture field's pause and the toast's hide
// timer go through it, so tests can move time forward by hand instead of waiting.
class Scheduler
{
public:
    virtual ~Scheduler() = default;
    [[nodiscard]] virtual std::unique_ptr<ScheduledCall> after(std::chrono::milliseconds delay,
                                                               std::function<void()> work) = 0;

    // The event loop's own timers.
    static Scheduler &system();
};
