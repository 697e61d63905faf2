/*
 * Keeps scheduled work in a list and runs it only inside advance(). The list and the returned Call
 * share an Entry whose done flag means run or cancelled; destroying the Call sets it, so the
 * caller must hold the Call until the work has run.
 */
#include "ManualScheduler.h"

#include <algorithm>

class ManualScheduler::Call final : public ScheduledCall
{
public:
    explicit Call(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}
    ~Call() override { m_entry->done = true; }

private:
    std::shared_ptr<Entry> m_entry;
};

std::unique_ptr<ScheduledCall> ManualScheduler::after(std::chrono::milliseconds delay, std::function<void()> work)
{
    auto entry = std::make_shared<Entry>(Entry{m_now + delay, std::move(work)});
    m_entries.append(entry);
    return std::make_unique<Call>(entry);
}

void ManualScheduler::advance(std::chrono::milliseconds step)
{
    const std::chrono::milliseconds target = m_now + step;
    // Searched afresh each turn, as work may add or cancel entries. With a step of 100 from 0,
    // work due at 30 that schedules more after 50 has that run at 80 in the same call.
    for (;;) {
        m_entries.removeIf([](const std::shared_ptr<Entry> &entry) { return entry->done; });
        auto next = std::min_element(m_entries.begin(), m_entries.end(),
                                     [](const auto &a, const auto &b) { return a->due < b->due; });
        if (next == m_entries.end() || (*next)->due > target)
            break;
        std::shared_ptr<Entry> entry = *next;
        m_now = entry->due;
        entry->done = true;
        entry->work();
    }
    m_now = target;
}

int ManualScheduler::pendingCount() const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [](const auto &entry) { return !entry->done; }));
}
