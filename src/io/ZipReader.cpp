/*
 * Finds the entries of an in-memory ZIP archive through its central directory and decodes them on
 * demand with zlib. Opening turns the directory into a list plus a lookup by name; streaming an
 * entry charges its announced size to a budget that copies of the reader share, then decodes as
 * the device is read. Reading an entry whole is a loop over such a stream followed by finish(),
 * whose result decides whether the bytes count. A thread may instead inflate into a ring of
 * blocks, which the reader empties until it is drained or stopped; from then on the plain read
 * path takes over.
 */
#include "ZipReader.h"

#include "ZipFormat.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

using namespace ZipFormat;

namespace {

constexpr quint16 methodStored = 0;
constexpr quint16 methodDeflate = 8;
// One byte more than a bare end record, so an archive without any entry (22 bytes) is refused as
// corrupt.
constexpr qint64 minimumArchiveSize = 23;

// Half-open: `end` is the first byte after the entry's data, so entries that merely touch do not
// overlap.
struct Range
{
    qint64 start;
    qint64 end;
};

// Two records that share a local header or whose data overlap let a tiny file announce far more
// data than it holds; no ZIP writer produces them.
bool rangesOverlap(QList<Range> ranges)
{
    // Sorted by start, a range overlaps an earlier one exactly when it starts before the furthest
    // end so far: [0, 50) and [50, 90) pass, [0, 50) and [40, 90) do not.
    std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
    qint64 reached = std::numeric_limits<qint64>::min();
    for (const Range &range : ranges) {
        if (range.start < reached)
            return true;
        reached = std::max(reached, range.end);
    }
    return false;
}

} // namespace

// Lives on the heap and stays at one address, because zlib's internal state points back to the
// z_stream it was set up with. The flag keeps inflateEnd() away from a stream whose set-up failed.
struct ZipEntryStream::Inflater
{
    z_stream stream{};
    bool initialised = false;

    ~Inflater()
    {
        if (initialised)
            inflateEnd(&stream);
    }
};

IoResult<ZipReader> ZipReader::open(const QByteArray &archive, Limits limits)
{
    const qint64 size = archive.size();
    if (size < minimumArchiveSize)
        return FileReadError::CorruptFile;

    qint64 end = -1;
    // Searched from the back because a comment of any length may follow the end record. Starting a
    // full record size before the end (at 78 for 100 bytes) keeps the fields read at `end + 10`
    // and `end + 16` inside the input.
    for (qint64 at = size - endRecordSize; at >= 0; --at) {
        if (get32(archive, at) == endRecordSignature) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return FileReadError::CorruptFile;

    ZipReader reader;
    reader.m_archive = archive;
    reader.m_limits = limits;
    reader.m_spent = std::make_shared<std::atomic<qint64>>(0);

    const int recordCount = get16(archive, end + 10);
    // Offsets and sizes are 32-bit fields held in 64-bit variables, so the sums below cannot wrap
    // before they are compared with `size`.
    qint64 at = get32(archive, end + 16);
    QList<Range> ranges;
    for (int i = 0; i < recordCount; ++i) {
        // Without a readable record the position of the next one is unknown, so the index ends
        // here; the entries found so far are kept.
        if (at + centralRecordSize > size || get32(archive, at) != centralRecordSignature)
            break;
        const quint16 method = get16(archive, at + 10);
        const qint64 compressedSize = get32(archive, at + 20);
        const qint64 uncompressedSize = get32(archive, at + 24);
        const qint64 nameLength = get16(archive, at + 28);
        const qint64 extraLength = get16(archive, at + 30);
        const qint64 commentLength = get16(archive, at + 32);
        const qint64 localHeader = get32(archive, at + 42);
        const qint64 nameStart = at + centralRecordSize;
        if (nameStart + nameLength > size)
            break;
        const QString name = QString::fromUtf8(archive.constData() + nameStart, nameLength);
        // Moved on before the entry itself is judged, so that each `continue` below skips just
        // this entry and the loop goes on at the next record.
        at = nameStart + nameLength + extraLength + commentLength;

        if (localHeader + localHeaderSize > size)
            continue;
        // The local header has its own name and extra lengths, which may differ from the central
        // record's, so the data start is computed from the local ones.
        const qint64 dataStart = localHeader + localHeaderSize + get16(archive, localHeader + 26)
                + get16(archive, localHeader + 28);
        if (dataStart + compressedSize > size)
            continue;
        // Noted before the filters below: an entry that is left out for its size, ratio or method
        // still takes part in the overlap check.
        ranges.append(Range{localHeader, dataStart + compressedSize});

        // Stored data yields as many bytes as it occupies, whatever the record announces. The
        // announced size must keep within the limit as well.
        const qint64 decodedSize = method == methodStored ? compressedSize : uncompressedSize;
        if (decodedSize > limits.maxEntrySize || uncompressedSize > limits.maxEntrySize)
            continue;
        // With a ratio of 20 and a slack of 32 MiB, 1 MiB of compressed data may announce up to 52
        // MiB. A ratio of 0 turns the check off.
        if (limits.maxInflateRatio > 0 && method != methodStored
            && uncompressedSize > limits.inflateSlack + compressedSize * limits.maxInflateRatio)
            continue;
        if (method != methodStored && method != methodDeflate)
            continue;
        // insert() replaces the index held for an equal name, which makes the later record win;
        // the earlier one stays in m_entries but can no longer be reached by name.
        reader.m_byName.insert(name, reader.m_entries.size());
        reader.m_entries.append(Entry{name, method, compressedSize, uncompressedSize, dataStart});
    }
    if (rangesOverlap(std::move(ranges)))
        return FileReadError::CorruptFile;
    return reader;
}

QStringList ZipReader::names() const
{
    QStringList names;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // Skips records that a later one of the same name has replaced, so a name is listed once,
        // at the place of its last record.
        if (m_byName.value(m_entries[i].name) == i)
            names.append(m_entries[i].name);
    }
    return names;
}

IoResult<std::unique_ptr<ZipEntryStream>> ZipReader::stream(const QString &name, Inflate inflate) const
{
    const auto found = m_byName.constFind(name);
    if (found == m_byName.cend())
        return FileReadError::CorruptFile;
    const Entry &entry = m_entries[*found];
    const bool deflated = entry.method == methodDeflate;
    // The announced size bounds what the stream may produce, so it is charged up front.
    const qint64 cost = deflated ? entry.uncompressedSize : entry.compressedSize;
    // Adding and testing in one atomic step keeps streams opened at the same time from passing on
    // the same remainder: with a limit of 256 and 200 spent, two entries of 40 see 240 and 280,
    // and the second is refused. A charge is not given back, neither on refusal nor when an entry
    // is opened again.
    if (m_spent->fetch_add(cost) + cost > m_limits.maxTotalSize)
        return FileReadError::CorruptFile;
    std::unique_ptr<ZipEntryStream> device(new ZipEntryStream(
            m_archive, entry.dataStart, entry.compressedSize, entry.uncompressedSize, deflated));
    // Without a thread to spare the stream simply inflates as it is read.
    if (inflate == Inflate::ahead && deflated && entry.uncompressedSize > inflateAheadMinimum)
        device->startAhead();
    return device;
}

IoResult<QByteArray> ZipReader::read(const QString &name) const
{
    auto opened = stream(name);
    if (!opened)
        return opened.error();
    ZipEntryStream &device = *opened.value();
    QByteArray data(device.m_size, Qt::Uninitialized);
    qint64 filled = 0;
    // One read may return less than asked for, so it is repeated until the buffer is full or the
    // stream stops.
    while (filled < data.size()) {
        const qint64 n = device.read(data.data() + filled, data.size() - filled);
        if (n <= 0)
            break;
        filled += n;
    }
    // Needed even when the buffer is full: a DEFLATE stream that has produced its announced size
    // has yet to show that it ends there.
    if (!device.finish())
        return FileReadError::CorruptFile;
    // A stream that ends properly before its announced size is accepted, with the shorter data.
    data.truncate(filled);
    return data;
}

IoResult<QMap<QString, QByteArray>> ZipReader::entries(const QByteArray &archive, Limits limits)
{
    auto opened = open(archive, limits);
    if (!opened)
        return opened.error();
    const ZipReader &reader = opened.value();
    QMap<QString, QByteArray> map;
    for (const QString &name : reader.names()) {
        const Entry &entry = reader.m_entries[reader.m_byName.value(name)];
        const qint64 cost = entry.method == methodDeflate ? entry.uncompressedSize : entry.compressedSize;
        // Tested ahead of read(), whose error looks the same for a spent budget and a damaged
        // entry. Here the first fails the whole call, while the second only leaves the entry out.
        if (reader.m_spent->load() + cost > limits.maxTotalSize)
            return FileReadError::CorruptFile;
        auto data = reader.read(name);
        if (data)
            map.insert(name, std::move(data).value());
    }
    return map;
}

std::optional<QByteArray> ZipReader::inflateRaw(QByteArrayView raw, qint64 size)
{
    // zlib counts its input in 32 bits, hence the upper bound on `raw`.
    if (size <= 0 || raw.size() > std::numeric_limits<quint32>::max())
        return std::nullopt;
    // The device refers to the caller's bytes without copying them, which holds because it does
    // not outlive this call. No reader is involved, so no budget is charged.
    ZipEntryStream device(QByteArray::fromRawData(raw.data(), raw.size()), 0, raw.size(), size, true);
    QByteArray data(size, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < size) {
        const qint64 n = device.read(data.data() + filled, size - filled);
        if (n <= 0)
            break;
        filled += n;
    }
    if (!device.finish() || filled == 0)
        return std::nullopt;
    data.truncate(filled);
    return data;
}

ZipEntryStream::ZipEntryStream(const QByteArray &archive, qint64 dataStart, qint64 compressedSize,
                               qint64 uncompressedSize, bool deflated)
    : m_archive(archive),
      m_dataStart(dataStart),
      m_compressedSize(compressedSize),
      m_size(deflated ? uncompressedSize : compressedSize),
      m_deflated(deflated)
{
    // An entry announced as empty is empty: there is nothing to decode.
    if (m_deflated && m_size == 0)
        m_deflated = false;
    if (m_deflated) {
        m_inflater = std::make_unique<Inflater>();
        z_stream &zs = m_inflater->stream;
        // Negative window bits select raw DEFLATE, without a zlib header or checksum, as ZIP
        // entries hold it.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
            m_failed = true;
        } else {
            m_inflater->initialised = true;
            // The whole input is handed over at once and never refilled, so m_archive must keep
            // these bytes in place as long as the stream lives. inflate() only reads them; the
            // cast satisfies zlib's non-const pointer.
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_archive.constData() + m_dataStart));
            zs.avail_in = uInt(m_compressedSize);
        }
    }
    // Unbuffered, so that reads go straight to readData() with the caller's buffer instead of
    // through a copy in QIODevice.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

// The blocks a thread inflating ahead fills and the reader empties, in turn.
struct ZipEntryStream::Ahead
{
    static constexpr int blockCount = ZipReader::inflateAheadBlocks;
    static constexpr qint64 blockSize = ZipReader::inflateAheadBlockSize;

    // 4 blocks of 256 KiB, 1 MiB in all, left uninitialised since `filled` tells how much of a
    // block counts.
    std::unique_ptr<char[]> data{new char[size_t(blockCount * blockSize)]};
    std::mutex mutex;
    std::condition_variable changed;
    // Under the mutex:
    qint64 filled[blockCount] = {};
    int ready = 0;      // blocks filled and not yet emptied
    bool ended = false; // the thread has stopped: the data ended, or failed, after the ready blocks
    bool stop = false;  // the thread is asked to stop
    // The reader's own:
    int readBlock = 0;
    qint64 readOffset = 0;

    std::thread thread;

    char *block(int index) { return data.get() + index * blockSize; }
};

ZipEntryStream::~ZipEntryStream()
{
    // The thread uses the inflater and the archive, so it must be joined before the members are
    // destroyed.
    stopAhead();
}

bool ZipEntryStream::startAhead()
{
    if (!m_deflated || m_failed || m_finished || m_ahead)
        return false;
    // Set before the thread starts, because the thread dereferences m_ahead at once.
    m_ahead = std::make_unique<Ahead>();
    try {
        m_ahead->thread = std::thread([this] { inflateAhead(); });
    } catch (const std::system_error &) {
        m_ahead.reset();
        return false;
    }
    return true;
}

// The thread's loop: fills the next free block, whole unless the data ends, until the data ends
// or fails or it is asked to stop.
void ZipEntryStream::inflateAhead()
{
    Ahead &ahead = *m_ahead;
    int writeBlock = 0;
    for (;;) {
        {
            std::unique_lock lock(ahead.mutex);
            // A count below blockCount means the reader has given the block at `writeBlock` back,
            // so it can be filled without holding the mutex. A stop request is noticed only here,
            // so stopping may wait for one block to be completed.
            ahead.changed.wait(lock, [&] { return ahead.stop || ahead.ready < Ahead::blockCount; });
            if (ahead.stop)
                return;
        }
        char *out = ahead.block(writeBlock);
        qint64 filled = 0;
        bool ended = false;
        while (filled < Ahead::blockSize) {
            const qint64 n = readDeflated(out + filled, Ahead::blockSize - filled);
            // A final piece may arrive together with the end of the stream, so its bytes are
            // counted before leaving the loop.
            if (n <= 0 || m_finished) {
                filled += std::max<qint64>(n, 0);
                ended = true;
                break;
            }
            filled += n;
        }
        {
            const std::lock_guard lock(ahead.mutex);
            // The last block and `ended` are published under one lock, so the reader cannot see
            // the end and miss the block. When the data ended exactly with the previous block,
            // only `ended` is set.
            if (filled > 0) {
                ahead.filled[writeBlock] = filled;
                ++ahead.ready;
            }
            ahead.ended = ended;
        }
        ahead.changed.notify_all();
        if (ended)
            return;
        writeBlock = (writeBlock + 1) % Ahead::blockCount;
    }
}

qint64 ZipEntryStream::readAhead(char *data, qint64 maxSize)
{
    Ahead &ahead = *m_ahead;
    std::unique_lock lock(ahead.mutex);
    ahead.changed.wait(lock, [&] { return ahead.ready > 0 || ahead.ended; });
    if (ahead.ready == 0) {
        // The thread has stopped, and what it left is final.
        lock.unlock();
        // Called with the mutex released, as stopAhead() locks it again and then destroys it;
        // `ahead` is dangling afterwards. The join also makes the thread's m_failed visible here.
        stopAhead();
        return m_failed ? -1 : 0;
    }
    // Serves one block at most, so a request for 300 KiB gets 256 KiB or less and the caller has
    // to ask again.
    const qint64 n = std::min(maxSize, ahead.filled[ahead.readBlock] - ahead.readOffset);
    // The thread leaves a ready block alone until the reader gives it back.
    lock.unlock();
    std::memcpy(data, ahead.block(ahead.readBlock) + ahead.readOffset, size_t(n));
    m_consumed += n;
    ahead.readOffset += n;
    if (ahead.readOffset == ahead.filled[ahead.readBlock]) {
        ahead.readOffset = 0;
        ahead.readBlock = (ahead.readBlock + 1) % Ahead::blockCount;
        lock.lock();
        --ahead.ready;
        lock.unlock();
        ahead.changed.notify_all();
    }
    return n;
}

// Stops and joins the thread. What it inflated and the reader did not take is dropped; the
// stream then goes on inflating as it is read, from where the thread stopped.
void ZipEntryStream::stopAhead()
{
    if (!m_ahead)
        return;
    {
        const std::lock_guard lock(m_ahead->mutex);
        m_ahead->stop = true;
    }
    m_ahead->changed.notify_all();
    // After the join the inflater and the state flags belong to the calling thread again;
    // resetting m_ahead sends later reads down the plain path.
    if (m_ahead->thread.joinable())
        m_ahead->thread.join();
    m_ahead.reset();
}

bool ZipEntryStream::atEnd() const
{
    if (m_ahead) {
        const std::lock_guard lock(m_ahead->mutex);
        // A partly read block still counts as ready, so this turns true only once its last byte is
        // taken.
        return m_ahead->ended && m_ahead->ready == 0 && QIODevice::bytesAvailable() == 0;
    }
    // After the last announced byte of a DEFLATE entry this may still be false: it can take one
    // more read, returning 0, to run the end check.
    return (m_finished || m_failed) && QIODevice::bytesAvailable() == 0;
}

qint64 ZipEntryStream::bytesAvailable() const
{
    if (m_ahead) {
        const std::lock_guard lock(m_ahead->mutex);
        const bool drained = m_ahead->ended && m_ahead->ready == 0;
        return QIODevice::bytesAvailable() + (drained ? 0 : std::max<qint64>(m_size - m_consumed, 0));
    }
    // For DEFLATE this is an upper bound, since the stream may end before its announced size.
    return QIODevice::bytesAvailable() + (m_finished || m_failed ? 0 : m_size - m_produced);
}

qint64 ZipEntryStream::readData(char *data, qint64 maxSize)
{
    if (m_ahead)
        return maxSize > 0 ? readAhead(data, maxSize) : 0;
    if (m_failed)
        return -1;
    if (m_finished || maxSize <= 0)
        return 0;
    return m_deflated ? readDeflated(data, maxSize) : readStored(data, maxSize);
}

qint64 ZipEntryStream::readStored(char *data, qint64 maxSize)
{
    const qint64 n = std::min(maxSize, m_size - m_produced);
    std::memcpy(data, m_archive.constData() + m_dataStart + m_produced, size_t(n));
    m_produced += n;
    if (m_produced == m_size)
        m_finished = true;
    return n;
}

qint64 ZipEntryStream::readDeflated(char *data, qint64 maxSize)
{
    z_stream &zs = m_inflater->stream;
    // As callers pass a positive maxSize, `room` is 0 only when the announced size has been
    // reached. With 10 bytes announced and reads of 4, it is 4, 4, 2 and then 0, which runs the
    // end check.
    const qint64 room = std::min({maxSize, m_size - m_produced, qint64(std::numeric_limits<uInt>::max())});
    if (room == 0) {
        checkEnd();
        return m_failed ? -1 : 0;
    }
    zs.next_out = reinterpret_cast<Bytef *>(data);
    zs.avail_out = uInt(room);
    // inflate() may consume input, such as a block header, without producing output. Returning 0
    // then would look like the end of the data, so it is called again until a byte appears, the
    // stream ends or it fails.
    while (zs.avail_out == uInt(room)) {
        const int status = inflate(&zs, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            m_finished = true;
            break;
        }
        // With all input present, Z_BUF_ERROR means the data stops before the stream's end.
        if (status != Z_OK) {
            m_failed = true;
            return -1;
        }
    }
    const qint64 n = room - zs.avail_out;
    m_produced += n;
    return n;
}

bool ZipEntryStream::finish()
{
    // Joined first, because the loop and checkEnd() use the inflater and the flags from this
    // thread. Blocks still waiting are dropped, which is fine as the rest is being discarded
    // anyway.
    stopAhead();
    char scratch[16384];
    while (!m_finished && !m_failed) {
        if (read(scratch, sizeof scratch) <= 0)
            break;
    }
    checkEnd();
    return isComplete();
}

// Called once reading has stopped. Stored data must be complete. A DEFLATE stream must have ended
// on its own, or, having produced its announced size, must end right there without more output.
void ZipEntryStream::checkEnd()
{
    if (m_finished || m_failed)
        return;
    if (!m_deflated) {
        m_finished = m_produced == m_size;
        return;
    }
    if (m_produced < m_size) {
        m_failed = true;
        return;
    }
    z_stream &zs = m_inflater->stream;
    // One spare output byte tells the cases apart: a stream that ends leaves it untouched, while
    // one that holds more data than announced fills it.
    Bytef probe;
    zs.next_out = &probe;
    zs.avail_out = 1;
    const int status = inflate(&zs, Z_NO_FLUSH);
    if (status == Z_STREAM_END && zs.avail_out == 1)
        m_finished = true;
    else
        m_failed = true;
}
