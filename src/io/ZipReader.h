#pragma once

#include "IoResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// Reads a ZIP archive held in memory: stored and DEFLATE entries, no ZIP64, encryption or
// multi-disk archives. Opening builds an index from the central directory and decodes nothing;
// entries are decoded only when asked for, each within a fixed bound, and one reader decodes
// at most `Limits::maxTotalSize` bytes in all, so a small hostile file cannot make it allocate
// without limit.
class ZipReader
{
public:
    struct Limits
    {
        // Our own export of 100,000 rows makes worksheet parts of up to about 100 MiB of markup;
        // parts are streamed, so what a legitimate file costs is its cells, not its markup.
        qint64 maxEntrySize = 160 * 1024 * 1024; // an entry may decode to exactly this much
        qint64 maxTotalSize = 256 * 1024 * 1024; // all entries decoded through one reader
        // When above 0: an entry may decode to at most this many times its compressed size, past
        // `inflateSlack` bytes. Real documents compress 10 to 20 times; a bomb a thousand.
        qint64 maxInflateRatio = 0;
        qint64 inflateSlack = 32 * 1024 * 1024;
    };

    // Indexes the archive. Fails with the corrupt-file error when the input is shorter than 23
    // bytes, holds no end record, or has entries whose data ranges overlap or share a local header.
    // A truncated or foreign central-directory record ends the index; entries that lie outside
    // the input, announce more than `maxEntrySize` bytes or more than the inflate ratio allows, or
    // use a method other than stored or DEFLATE are left out. Of two entries with one name, the later one counts.
    static IoResult<ZipReader> open(const QByteArray &archive, Limits limits);
    static IoResult<ZipReader> open(const QByteArray &archive) { return open(archive, Limits()); }

    // The names of the indexed entries, in central-directory order.
    QStringList names() const;
    bool contains(const QString &name) const { return m_byName.contains(name); }

    // The whole decoded data of an entry. Fails with the corrupt-file error when the entry is
    // absent, its DEFLATE data is damaged, does not end properly or runs past its announced
    // size, or the reader's total budget is spent.
    IoResult<QByteArray> read(const QString &name) const;

    // A sequential device that decodes the entry as it is read, so a large part can be parsed
    // without being held in memory whole. Call `ZipEntryStream::finish()` after reading.
    //
    // With `Inflate::ahead`, a DEFLATE entry of more than `inflateAheadMinimum` bytes is inflated
    // on a thread of its own, a few blocks ahead of the reader, so inflating and parsing run side
    // by side; at most `inflateAheadBlocks` blocks wait, and the thread stops when the stream is
    // finished or destroyed. The data read is the same either way.
    enum class Inflate { onRead, ahead };
    static constexpr qint64 inflateAheadBlockSize = 256 * 1024;
    static constexpr int inflateAheadBlocks = 4;
    static constexpr qint64 inflateAheadMinimum = inflateAheadBlocks * inflateAheadBlockSize;
    IoResult<std::unique_ptr<class ZipEntryStream>> stream(const QString &name, Inflate inflate = Inflate::onRead) const;

    // Every entry decoded into a map from name to bytes. Entries that fail to decode are absent.
    // Fails with the corrupt-file error as `open` does, or when the total budget is exceeded.
    static IoResult<QMap<QString, QByteArray>> entries(const QByteArray &archive, Limits limits);
    static IoResult<QMap<QString, QByteArray>> entries(const QByteArray &archive)
    {
        return entries(archive, Limits());
    }

    // Decodes a raw DEFLATE stream (RFC 1951, no wrapper) that must end within `size` bytes.
    // Nothing when the data is damaged, the stream does not end, it would produce more than
    // `size` bytes, or it produces nothing.
    static std::optional<QByteArray> inflateRaw(QByteArrayView raw, qint64 size);

private:
    struct Entry
    {
        QString name;
        quint16 method = 0;
        qint64 compressedSize = 0;
        qint64 uncompressedSize = 0;
        qint64 dataStart = 0;
    };

    ZipReader() = default;

    QByteArray m_archive;
    Limits m_limits;
    QList<Entry> m_entries;      // every usable record, in central-directory order
    QHash<QString, qsizetype> m_byName; // name -> the last usable record of that name
    std::shared_ptr<std::atomic<qint64>> m_spent;
};

// The decoded data of one entry, produced as it is read.
class ZipEntryStream : public QIODevice
{
public:
    ~ZipEntryStream() override;

    // The entry's data is damaged: invalid DEFLATE data, a stream that stops before its end,
    // or one that runs past the announced size. While a stream inflates ahead, ask after finish().
    bool failed() const { return m_failed; }
    // All data has been read and the stream ended properly; the same holds.
    bool isComplete() const { return m_finished && !m_failed; }
    // Reads and drops what is left, then tells whether the stream ended properly.
    bool finish();

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    friend class ZipReader;
    ZipEntryStream(const QByteArray &archive, qint64 dataStart, qint64 compressedSize,
                   qint64 uncompressedSize, bool deflated);
    qint64 readStored(char *data, qint64 maxSize);
    qint64 readDeflated(char *data, qint64 maxSize);
    void checkEnd();
    bool startAhead();
    void inflateAhead();
    qint64 readAhead(char *data, qint64 maxSize);
    void stopAhead();

    QByteArray m_archive;
    qint64 m_dataStart;
    qint64 m_compressedSize;
    qint64 m_size;       // stored: the data length; DEFLATE: the announced uncompressed size
    qint64 m_produced = 0;
    bool m_deflated;
    bool m_finished = false;
    bool m_failed = false;
    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
    // While a thread inflates ahead, it alone touches the inflater, m_produced, m_finished and
    // m_failed; the reader takes the blocks it filled.
    struct Ahead;
    std::unique_ptr<Ahead> m_ahead;
    qint64 m_consumed = 0; // bytes the reader has taken, inflating ahead
};
