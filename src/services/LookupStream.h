#pragma once

#include "CancelToken.h"
#include "DomainLookup.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class LookupStreamWorker;

// Checks many domains with a bounded number of checks in flight and hands over each result the
// moment its check finishes (completion order, not list order).
//
// The stream pushes: it starts min(width, count) lookups on the next turn of the event loop
// after construction, and from then on starts one new lookup for every result it delivers, so
// the number in flight stays at the width until the list runs out. Results wait in an unbounded
// buffer until the consumer takes them; the worker never waits for the consumer.
//
// Reading: either `co_await next()` in a loop until it gives nothing, or react to
// resultAvailable() and call takeAvailable(); finished() tells that no lookup is left.
//
// Stopping: cancel() (or destroying the stream) means the consumer has stopped listening. No new
// lookup starts, the lookups in flight are told through the CancelToken handed to them (so their
// network requests are aborted rather than left to run), buffered and later results are
// dropped, and finished() follows once the last lookup in flight has returned. A next() that is
// waiting at that moment gives nothing; it is woken on a later turn of the event loop, never from
// inside cancel() or the destructor.
//
// Main thread only.
class LookupStream : public QObject
{
    Q_OBJECT
public:
    // One check. It must always produce a result (errors included) and should give up promptly
    // once `cancel` fires.
    using Lookup = std::function<QCoro::Task<DomainLookup>(QString domain, CancelTokenPtr cancel)>;

    // `domains` are used as given and in order; duplicates are checked as often as they occur.
    // A width below 1 starts nothing: the stream finishes without results.
    LookupStream(QStringList domains, int width, Lookup lookup, QObject *parent = nullptr);
    ~LookupStream() override;

    // The next result in completion order; nothing once the stream has finished and its buffer is
    // empty, or after cancel(). Safe to await while the stream is destroyed (it then gives
    // nothing), but the caller must not touch the stream afterwards.
    QCoro::Task<std::optional<DomainLookup>> next();

    // Every buffered result, oldest first; empty after cancel().
    QList<DomainLookup> takeAvailable();
    bool hasAvailable() const;

    void cancel();
    bool isCancelled() const;
    // No lookup is in flight and none will start.
    bool isFinished() const;
    // Finished, and nothing left to take.
    bool atEnd() const;

    int width() const;
    int count() const;    // domains in the list
    int started() const;  // lookups started so far
    int inFlight() const; // lookups started and not yet returned

signals:
    // A result was added to the buffer.
    void resultAvailable();
    // The last lookup returned (or none was ever started); emitted once.
    void finished();

private:
    std::shared_ptr<LookupStreamWorker> m_worker;
};
