#pragma once

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// Bounded waits for tests: each runs a nested event loop (so fake servers keep answering) and
// gives up after `timeoutMs`, so a coroutine or signal that never comes fails the test in
// moments instead of hanging until CTest kills it.
namespace Wait {

// Runs the event loop until `predicate` holds; false when the time ran out first.
bool until(const std::function<bool()> &predicate, int timeoutMs = 5000);

// Keeps the event loop running for `ms` (for "nothing happens meanwhile" checks).
void processEventsFor(int ms);

// True when `signal` of `sender` fired within the time.
template<typename Sender, typename Signal>
bool forSignal(const Sender *sender, Signal signal, int timeoutMs = 5000)
{
    QEventLoop loop;
    bool fired = false;
    const QMetaObject::Connection c = QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return fired;
}

namespace detail {
template<typename T>
QCoro::Task<void> keepResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out, QPointer<QEventLoop> loop)
{
    *out = co_await std::move(task);
    if (loop)
        loop->quit();
}

inline QCoro::Task<void> noteFinished(QCoro::Task<void> task, std::shared_ptr<bool> out, QPointer<QEventLoop> loop)
{
    co_await std::move(task);
    *out = true;
    if (loop)
        loop->quit();
}
} // namespace detail

// The task's result, or nothing when it did not finish within the time. A task that timed out
// keeps running detached: it must not refer to objects that the test destroys before it ends.
template<typename T>
std::optional<T> forTask(QCoro::Task<T> &&task, int timeoutMs = 5000)
{
    auto result = std::make_shared<std::optional<T>>();
    QEventLoop loop;
    auto runner = detail::keepResult<T>(std::move(task), result, QPointer<QEventLoop>(&loop));
    if (!result->has_value()) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return std::move(*result);
}

// True when the task finished within the time (same caveat as above).
inline bool forTask(QCoro::Task<void> &&task, int timeoutMs = 5000)
{
    auto finished = std::make_shared<bool>(false);
    QEventLoop loop;
    auto runner = detail::noteFinished(std::move(task), finished, QPointer<QEventLoop>(&loop));
    if (!*finished) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return *finished;
}

} // namespace Wait
