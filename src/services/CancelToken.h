#pragma once

#include <QObject>

#include <memory>

// Asks running network work to stop. A caller that may lose interest in a result (a capture
// replaced by new typing, a check whose row was removed) hands one token down the chain; every
// client aborts its reply or socket when the token fires, so nothing keeps working for a
// result nobody waits for. Cancelling is one-way and idempotent. Main thread only.
class CancelToken : public QObject
{
    Q_OBJECT
public:
    static std::shared_ptr<CancelToken> create() { return std::make_shared<CancelToken>(); }
    // A token that fires as soon as either of two fires (a missing one never does).
    static std::shared_ptr<CancelToken> either(const std::shared_ptr<CancelToken> &a,
                                               const std::shared_ptr<CancelToken> &b);

    bool isCancelled() const { return m_cancelled; }
    void cancel();

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

using CancelTokenPtr = std::shared_ptr<CancelToken>;
