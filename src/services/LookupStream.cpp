#include "LookupStream.h"

#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <vector>

// The producer side of a stream. It lives as long as anything still needs it: the stream, each
// lookup in flight and each next() waiting, so a stream may be dropped at any moment without
// leaving a lookup or a waiter pointing at freed memory.
class LookupStreamWorker : public QObject, public std::enable_shared_from_this<LookupStreamWorker>
{
    Q_OBJECT
public:
    LookupStreamWorker(QStringList domains, int width, LookupStream::Lookup lookup)
        : domains(std::move(domains))
        , width(std::max(width, 0))
        , lookup(std::move(lookup))
    {
    }

    void begin()
    {
        credits = width;
        pump();
    }

    // Starts one lookup per credit while the list lasts. A credit is the width at the start and
    // one more for every result delivered; once stopped, credits still walk the index but start
    // nothing.
    void pump()
    {
        if (pumping)
            return; // a lookup that returned at once; the loop below takes its credit
        // The finished signal below may drop the consumer's stream, and with it the last owner.
        const std::shared_ptr<LookupStreamWorker> keepAlive = shared_from_this();
        pumping = true;
        while (credits > 0 && nextIndex < domains.size()) {
            --credits;
            const QString domain = domains.at(nextIndex++);
            if (stopped)
                continue;
            ++started;
            ++inFlight;
            run(shared_from_this(), domain);
        }
        pumping = false;
        if (inFlight == 0 && !finished) {
            finished = true;
            emit finishedSignal();
            wakeReaders();
        }
    }

    void deliver(DomainLookup result)
    {
        --inFlight;
        if (!stopped) {
            buffer.append(std::move(result));
            emit resultAvailable();
            wakeReaders();
        }
        ++credits;
        pump();
    }

    void cancel()
    {
        if (stopped)
            return;
        stopped = true;
        buffer.clear();
        // Aborting the requests and waking a waiting next() happen on the next turn of the event
        // loop, so the consumer never runs again from inside its own cancel() call.
        QTimer::singleShot(0, this, [this] {
            token->cancel();
            wakeReaders();
        });
    }

    static QCoro::Task<> run(std::shared_ptr<LookupStreamWorker> self, QString domain)
    {
        DomainLookup result = co_await self->lookup(domain, self->token);
        self->deliver(std::move(result));
    }

    static QCoro::Task<std::optional<DomainLookup>> next(std::shared_ptr<LookupStreamWorker> self)
    {
        for (;;) {
            if (self->stopped)
                co_return std::nullopt;
            if (!self->buffer.isEmpty())
                co_return self->buffer.takeFirst();
            if (self->finished)
                co_return std::nullopt;
            co_await Wake{self.get()};
        }
    }

    // Suspends a reader until the next change of the stream. Resumed directly (not through a
    // queued signal, which could fire twice into one waiting frame).
    struct Wake
    {
        LookupStreamWorker *worker;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> reader) { worker->readers.push_back(reader); }
        void await_resume() const noexcept {}
    };

    void wakeReaders()
    {
        for (std::coroutine_handle<> reader : std::exchange(readers, {}))
            reader.resume();
    }

    const QStringList domains;
    const int width;
    const LookupStream::Lookup lookup;
    const CancelTokenPtr token = CancelToken::create();

    qsizetype nextIndex = 0;
    int credits = 0;
    int started = 0;
    int inFlight = 0;
    bool pumping = false;
    bool stopped = false;
    bool finished = false;
    QList<DomainLookup> buffer;
    std::vector<std::coroutine_handle<>> readers;

signals:
    void resultAvailable();
    void finishedSignal();
};

LookupStream::LookupStream(QStringList domains, int width, Lookup lookup, QObject *parent)
    : QObject(parent)
    , m_worker(std::make_shared<LookupStreamWorker>(std::move(domains), width, std::move(lookup)))
{
    connect(m_worker.get(), &LookupStreamWorker::resultAvailable, this, &LookupStream::resultAvailable);
    connect(m_worker.get(), &LookupStreamWorker::finishedSignal, this, &LookupStream::finished);
    // Started from the event loop so that the consumer has connected before anything is
    // delivered, even when every result comes from the cache at once.
    QTimer::singleShot(0, m_worker.get(), [worker = m_worker.get()] { worker->begin(); });
}

LookupStream::~LookupStream()
{
    m_worker->cancel();
}

QCoro::Task<std::optional<DomainLookup>> LookupStream::next()
{
    return LookupStreamWorker::next(m_worker);
}

QList<DomainLookup> LookupStream::takeAvailable()
{
    return std::exchange(m_worker->buffer, {});
}

bool LookupStream::hasAvailable() const
{
    return !m_worker->buffer.isEmpty();
}

void LookupStream::cancel()
{
    m_worker->cancel();
}

bool LookupStream::isCancelled() const
{
    return m_worker->stopped;
}

bool LookupStream::isFinished() const
{
    return m_worker->finished;
}

bool LookupStream::atEnd() const
{
    return m_worker->finished && m_worker->buffer.isEmpty();
}

int LookupStream::width() const
{
    return m_worker->width;
}

int LookupStream::count() const
{
    return int(m_worker->domains.size());
}

int LookupStream::started() const
{
    return m_worker->started;
}

int LookupStream::inFlight() const
{
    return m_worker->inFlight;
}

#include "LookupStream.moc"
