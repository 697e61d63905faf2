/*
 * Assembles little-endian ZIP structures in a byte array without checking that their fields agree.
 * Builder writes each local header and payload into the body as soon as an entry is added, but
 * turns its records into the central directory only in archive(). Records changed in between make
 * the directory contradict the local headers. Compression and checksums come from zlib, and
 * fixture() loads ready-made files from the fixtures folder.
 */
#pragma once

// Builds ZIP archives byte by byte, so tests can make the damaged and hostile ones that no
// archiver writes. Independent of the code under test on purpose.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zlib.h>

namespace ZipTestKit {

// Low byte first, as ZIP stores its numbers. Bits above the sixteenth are dropped, so 65537 is
// written as 1.
inline void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

inline void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

inline quint32 crc(const QByteArray &data)
{
    return quint32(::crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// The buffer gets deflateBound's worst case, so one Z_FINISH call completes the stream; total_out
// then tells how much of it to keep.
inline QByteArray deflateRaw(const QByteArray &data, int level = Z_DEFAULT_COMPRESSION)
{
    z_stream zs{};
    // Negative window bits leave off the zlib header and checksum trailer, which a ZIP entry does
    // not carry.
    deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// The raw DEFLATE stream of `size` zero bytes, made without holding them: about 1 KB per MiB.
inline QByteArray deflatedZeros(qint64 size)
{
    const QByteArray chunk(1 << 20, '\0');
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    char buffer[1 << 16];
    qint64 left = size;
    // The body runs once even for size 0, because the stream still needs its Z_FINISH. With 2.5
    // MiB the passes take 1, 1 and 0.5 MiB, and the last one finishes.
    do {
        const qint64 n = std::min<qint64>(left, chunk.size());
        left -= n;
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData()));
        zs.avail_in = uInt(n);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full buffer may mean that output is still pending, so deflate is called again until it
        // leaves room.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer);
            zs.avail_out = sizeof buffer;
            deflate(&zs, flush);
            out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        } while (zs.avail_out == 0);
    } while (left > 0);
    deflateEnd(&zs);
    return out;
}

enum Method : quint16 { Stored = 0, Deflate = 8 };

struct Record
{
    QByteArray name;
    quint16 method = Stored;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    quint32 uncompressedSize = 0;
    quint32 localHeaderOffset = 0;
    // Bit 11 marks the name as UTF-8.
    quint16 flags = 0x0800;
};

inline QByteArray localHeader(const Record &r)
{
    QByteArray out;
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, r.flags);
    put16(out, r.method);
    put16(out, 0);
    // The DOS date 1 January 1980: day 1, month 1, year 0.
    put16(out, 0x0021);
    put32(out, r.crc);
    put32(out, r.compressedSize);
    put32(out, r.uncompressedSize);
    put16(out, quint32(r.name.size()));
    put16(out, 0);
    out.append(r.name);
    return out;
}

inline QByteArray centralRecord(const Record &r)
{
    QByteArray out;
    put32(out, 0x02014b50);
    put16(out, 20);
    put16(out, 20);
    put16(out, r.flags);
    put16(out, r.method);
    put16(out, 0);
    put16(out, 0x0021);
    put32(out, r.crc);
    put32(out, r.compressedSize);
    put32(out, r.uncompressedSize);
    put16(out, quint32(r.name.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put32(out, r.localHeaderOffset);
    out.append(r.name);
    return out;
}

inline QByteArray endRecord(quint32 count, quint32 directorySize, quint32 directoryOffset,
                            const QByteArray &comment = {})
{
    QByteArray out;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, directorySize);
    put32(out, directoryOffset);
    put16(out, quint32(comment.size()));
    out.append(comment);
    return out;
}

// Local headers with their data, then one central record per entry, then the end record.
class Builder
{
public:
    // The reference holds only until the next record is added, since the list may move. Changes
    // through it reach the central record alone; the local header is already written.
    Record &add(const QByteArray &name, const QByteArray &data, Method method = Stored)
    {
        const QByteArray payload = method == Deflate ? deflateRaw(data) : data;
        return addRaw(Record{name, method, crc(data), quint32(payload.size()), quint32(data.size())}, payload);
    }

    // A record whose fields are taken as given, followed by `payload` as its data.
    Record &addRaw(Record record, const QByteArray &payload)
    {
        // Taken before the header is appended, so it points at the header's first byte. A caller's
        // value is overwritten.
        record.localHeaderOffset = quint32(m_body.size());
        m_body.append(localHeader(record));
        m_body.append(payload);
        m_records.append(record);
        return m_records.last();
    }

    // A central record only, pointing wherever the test says.
    void addCentralOnly(const Record &record) { m_records.append(record); }

    QList<Record> &records() { return m_records; }

    QByteArray archive(const QByteArray &comment = {}) const
    {
        QByteArray directory;
        for (const Record &r : m_records)
            directory.append(centralRecord(r));
        // The directory starts where the body ends, so the body's size is its offset. Entries from
        // addCentralOnly are counted too.
        return m_body + directory
                + endRecord(quint32(m_records.size()), quint32(directory.size()), quint32(m_body.size()), comment);
    }

private:
    QByteArray m_body;
    QList<Record> m_records;
};

inline QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(IO_FIXTURES_DIR "/") + name);
    // Ends the test program, so a missing file cannot pass for an empty one.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace ZipTestKit
