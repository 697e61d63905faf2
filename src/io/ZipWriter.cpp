#include "ZipWriter.h"

#include "ParallelWork.h"
#include "ZipFormat.h"

#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

using namespace ZipFormat;

namespace {
constexpr quint16 versionNeeded = 20;
constexpr quint16 utf8NameFlag = 0x0800;
constexpr quint16 methodStored = 0;
constexpr quint16 methodDeflated = 8;
constexpr quint16 dosTime = 0;
constexpr quint16 dosDate = 0x0021; // 1980-01-01
constexpr qint64 max32 = std::numeric_limits<quint32>::max();
constexpr qint64 max16 = std::numeric_limits<quint16>::max();
} // namespace

quint32 ZipWriter::crc32(QByteArrayView data)
{
    // zlib's CRC-32 is the ZIP one; its sliced tables beat a byte-at-a-time loop.
    return quint32(::crc32_z(0L, reinterpret_cast<const Bytef *>(data.data()), z_size_t(data.size())));
}

namespace {

// Export parts are megabytes of repetitive markup. Level 4 is the fastest with lazy matching:
// measured on an export of the three lists, 100,000 rows each, it keeps the file under the
// import's 25 MiB (level 1 does not) at about half the time of the default level 6.
constexpr int deflateLevel = 4;
constexpr qsizetype sliceSize = qsizetype(1) << 20;
constexpr qsizetype windowSize = 32768;

struct Slice
{
    QByteArray out;
    quint32 crc = 0;
    bool ok = false;
};

// One slice of the data as a piece of a raw DEFLATE stream: primed with the window before it, so
// matches may reach back across the cut; ended with a sync flush (a byte-aligned, non-final
// block) unless it is the last, which finishes the stream.
void deflateSlice(QByteArrayView data, qsizetype begin, qsizetype end, bool last, Slice &slice)
{
    z_stream z{};
    if (deflateInit2(&z, deflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const auto *bytes = reinterpret_cast<const Bytef *>(data.data());
    if (begin > 0) {
        const qsizetype from = std::max<qsizetype>(0, begin - windowSize);
        deflateSetDictionary(&z, bytes + from, uInt(begin - from));
    }
    // deflateBound covers a finished stream; a sync flush adds at most an empty stored block.
    const uLong bound = deflateBound(&z, uLong(end - begin)) + 64;
    slice.out.resize(qsizetype(bound));
    z.next_in = const_cast<Bytef *>(bytes + begin);
    z.avail_in = uInt(end - begin);
    z.next_out = reinterpret_cast<Bytef *>(slice.out.data());
    z.avail_out = uInt(bound);
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    slice.ok = z.avail_in == 0 && (last ? rc == Z_STREAM_END : rc == Z_OK);
    slice.out.resize(qsizetype(bound - z.avail_out));
    deflateEnd(&z);
    slice.crc = quint32(::crc32_z(0L, bytes + begin, z_size_t(end - begin)));
}

// Appends data[start, end) to `out` as the next part of a raw DEFLATE stream, in slices
// compressed on several threads at once; the bytes before `start` are the data that came before,
// and prime the first slice. `last` finishes the stream. Updates `crc` to cover the new bytes.
bool deflateRun(QByteArrayView data, qsizetype start, bool last, QByteArray &out, quint32 &crc)
{
    const qsizetype length = data.size() - start;
    const qsizetype count = std::max<qsizetype>(1, (length + sliceSize - 1) / sliceSize);
    std::vector<Slice> slices(size_t(count), Slice{});
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i; (i = next.fetch_add(1)) < count;) {
            const qsizetype begin = start + i * sliceSize;
            const qsizetype end = std::min(data.size(), begin + sliceSize);
            deflateSlice(data, begin, end, last && i == count - 1, slices[size_t(i)]);
        }
    };
    runOnThreads(std::min<qsizetype>(count, std::max(1, QThread::idealThreadCount())), work);

    qsizetype total = 0;
    for (const Slice &slice : slices) {
        // Only a failed allocation inside zlib stops a slice.
        if (!slice.ok)
            return false;
        total += slice.out.size();
    }
    out.reserve(out.size() + total);
    for (qsizetype i = 0; i < count; ++i) {
        const Slice &slice = slices[size_t(i)];
        out.append(slice.out);
        const qsizetype sliceLength = std::min(length, (i + 1) * sliceSize) - i * sliceSize;
        crc = quint32(::crc32_combine(crc, slice.crc, z_off_t(sliceLength)));
    }
    return true;
}

} // namespace

std::optional<quint32> ZipWriter::deflateRaw(QByteArrayView data, QByteArray &out)
{
    quint32 crc = 0;
    if (!deflateRun(data, 0, true, out, crc))
        return std::nullopt;
    return crc;
}

bool ZipWriter::addEntry(const QString &name, const QString &text)
{
    return addEntry(name, text.toUtf8());
}

bool ZipWriter::addEntry(const QString &name, const QByteArray &data)
{
    return addEntry(name, [&data](QByteArray &out) { out.append(data); });
}

bool ZipWriter::addEntry(const QString &name, const std::function<void(QByteArray &)> &writeData)
{
    return addEntry(name, [&writeData](QByteArray &out) {
        writeData(out);
        return false;
    }, Whole{});
}

bool ZipWriter::addStreamedEntry(const QString &name, const std::function<bool(QByteArray &)> &writeChunk)
{
    return addEntry(name, writeChunk, Streamed{});
}

template<typename Mode>
bool ZipWriter::addEntry(const QString &name, const std::function<bool(QByteArray &)> &writeChunk, Mode)
{
    constexpr bool streamed = std::is_same_v<Mode, Streamed>;
    const QByteArray nameBytes = name.toUtf8();
    const qint64 offset = m_archive.size();
    if (m_entryCount == max16 || nameBytes.size() > max16 || offset > max32) {
        m_overflow = true;
        return false;
    }
    // The local header goes first with its method, CRC and sizes left open; they are filled in
    // once the data stands behind it.
    put32(m_archive, localHeaderSignature);
    put16(m_archive, versionNeeded);
    put16(m_archive, utf8NameFlag);
    put16(m_archive, methodStored);
    put16(m_archive, dosTime);
    put16(m_archive, dosDate);
    put32(m_archive, 0); // CRC-32
    put32(m_archive, 0); // compressed size
    put32(m_archive, 0); // uncompressed size
    put16(m_archive, quint16(nameBytes.size()));
    put16(m_archive, 0); // extra field length
    m_archive.append(nameBytes);

    const qint64 dataStart = m_archive.size();
    quint16 method = methodStored;
    quint32 crc = 0;
    qint64 size = 0;
    if (m_method == Method::deflated && streamed) {
        // The data comes in batches of a few MiB, each compressed in slices at once and dropped,
        // but for the window the next batch's matches may reach back into.
        constexpr qsizetype batchSize = 8 * sliceSize;
        QByteArray plain;
        qsizetype window = 0;
        bool more = true;
        bool ok = true;
        while (more && ok) {
            while (more && plain.size() - window < batchSize)
                more = writeChunk(plain);
            size += plain.size() - window;
            if (size == 0 && !more)
                break; // empty: stored
            ok = size <= max32 && deflateRun(plain, window, !more, m_archive, crc);
            const qsizetype keep = std::min<qsizetype>(windowSize, plain.size());
            plain.remove(0, plain.size() - keep);
            window = keep;
        }
        if (!ok) {
            // Too large to describe without ZIP64, or zlib out of memory.
            m_archive.truncate(offset);
            m_overflow = true;
            return false;
        }
        if (size > 0)
            method = methodDeflated;
    } else if (m_method == Method::deflated) {
        // The data is made whole first: DEFLATE is cut into slices compressed at once.
        QByteArray plain;
        while (writeChunk(plain)) { }
        size = plain.size();
        const std::optional<quint32> deflatedCrc =
                size > 0 && size <= max32 ? deflateRaw(plain, m_archive) : std::nullopt;
        if (deflatedCrc) {
            method = methodDeflated;
            crc = *deflatedCrc;
        } else {
            m_archive.append(plain); // empty, too large to describe, or zlib out of memory
        }
    } else {
        while (writeChunk(m_archive)) { }
        size = m_archive.size() - dataStart;
    }
    const qint64 compressedSize = m_archive.size() - dataStart;
    if (size > max32 || compressedSize > max32) {
        m_archive.truncate(offset);
        m_overflow = true;
        return false;
    }
    if (method == methodStored)
        crc = crc32(QByteArrayView(m_archive).sliced(dataStart));
    char *header = m_archive.data() + offset;
    auto patch = [header](int at, quint32 value, int width) {
        for (int i = 0; i < width; ++i)
            header[at + i] = char((value >> (8 * i)) & 0xff);
    };
    patch(8, method, 2);
    patch(14, crc, 4);
    patch(18, quint32(compressedSize), 4);
    patch(22, quint32(size), 4);

    put32(m_centralDirectory, centralRecordSignature);
    put16(m_centralDirectory, versionNeeded); // made by
    put16(m_centralDirectory, versionNeeded);
    put16(m_centralDirectory, utf8NameFlag);
    put16(m_centralDirectory, method);
    put16(m_centralDirectory, dosTime);
    put16(m_centralDirectory, dosDate);
    put32(m_centralDirectory, crc);
    put32(m_centralDirectory, quint32(compressedSize));
    put32(m_centralDirectory, quint32(size));
    put16(m_centralDirectory, quint16(nameBytes.size()));
    put16(m_centralDirectory, 0); // extra field length
    put16(m_centralDirectory, 0); // comment length
    put16(m_centralDirectory, 0); // disk number start
    put16(m_centralDirectory, 0); // internal attributes
    put32(m_centralDirectory, 0); // external attributes
    put32(m_centralDirectory, quint32(offset));
    m_centralDirectory.append(nameBytes);

    ++m_entryCount;
    return true;
}

std::optional<QByteArray> ZipWriter::finish()
{
    const qint64 directoryOffset = m_archive.size();
    if (m_overflow || directoryOffset > max32 || m_centralDirectory.size() > max32)
        return std::nullopt;
    m_archive.append(m_centralDirectory);
    put32(m_archive, endRecordSignature);
    put16(m_archive, 0); // this disk
    put16(m_archive, 0); // disk of the central directory
    put16(m_archive, m_entryCount);
    put16(m_archive, m_entryCount);
    put32(m_archive, quint32(m_centralDirectory.size()));
    put32(m_archive, quint32(directoryOffset));
    put16(m_archive, 0); // comment length
    m_centralDirectory.clear();
    return std::exchange(m_archive, QByteArray());
}
