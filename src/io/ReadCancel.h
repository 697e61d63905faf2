#pragma once

#include <atomic>

// Asks a long file read to stop. Set from any thread; the readers look at it in their loops and
// then give up with FileReadError::Cancelled, so a closed sheet or a quitting app never waits.
class ReadCancel
{
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // Whether `token` is given and set.
    static bool isSet(const ReadCancel *token) { return token && token->isCancelled(); }

private:
    std::atomic<bool> m_cancelled = false;
};
