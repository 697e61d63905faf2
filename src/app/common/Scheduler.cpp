/*
 * Runs delayed work on Qt timers. after() returns a TimerCall holding one single-shot timer, and
 * destroying that handle stops the timer.
 */
#include "common/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace {

class TimerCall final : public ScheduledCall
{
public:
    TimerCall(std::chrono::milliseconds delay, std::function<void()> work)
        : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        // The timer is its own context object, so the connection and the work it holds end with
        // the timer.
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(work));
        m_timer->start(delay);
    }

    ~TimerCall() override
    {
        if (m_timer) {
            m_timer->stop();
            // The handle may go away inside the timer's own timeout.
            m_timer->deleteLater();
        }
    }

private:
    QPointer<QTimer> m_timer;
};

class TimerScheduler final : public Scheduler
{
public:
    std::unique_ptr<ScheduledCall> after(std::chrono::milliseconds delay, std::function<void()> work) override
    {
        return std::make_unique<TimerCall>(delay, std::move(work));
    }
};

} // namespace

Scheduler &Scheduler::system()
{
    // Built on first use and shared by all callers.
    static TimerScheduler scheduler;
    return scheduler;
}
