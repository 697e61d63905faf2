#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// Builds a ZIP archive in memory: create, add entries, finish. Every entry has a UTF-8 name (flag
// bit 11) and the fixed time 1980-01-01 00:00:00. Entries are stored as they are, or compressed
// with raw DEFLATE (method 8) when the writer is made for it.
class ZipWriter
{
public:
    enum class Method { stored, deflated };

    explicit ZipWriter(Method method = Method::stored) : m_method(method) {}

    // Adds an entry whose data is the UTF-8 encoding of `text`.
    bool addEntry(const QString &name, const QString &text);
    // Adds an entry with the given bytes as its data.
    bool addEntry(const QString &name, const QByteArray &data);
    // Adds an entry whose data `writeData` appends to the buffer it is given, so large data is
    // built in place rather than copied in. The callback must only append.
    bool addEntry(const QString &name, const std::function<void(QByteArray &)> &writeData);
    // Adds an entry whose data `writeChunk` makes piece by piece: each call appends the next
    // piece to the buffer it is given and returns false once it has appended the last. A
    // compressing writer then holds a few MiB of the plain data at a time, whatever its size.
    // False, with nothing added, when the data is too large for a ZIP without ZIP64.
    bool addStreamedEntry(const QString &name, const std::function<bool(QByteArray &)> &writeChunk);

    // The whole archive: the entries, the central directory and the end record. Empty when an
    // entry could not be represented without ZIP64 (more than 65,535 entries, a name over
    // 65,535 bytes, or data, offsets or the directory at 4 GiB or beyond): a truncated 32-bit
    // field would silently corrupt the file. Call once, after the last entry.
    std::optional<QByteArray> finish();

    // The CRC-32 of ZIP (reflected polynomial 0xEDB88320); 0 for empty data.
    static quint32 crc32(QByteArrayView data);

    // Appends `data` to `out` as one raw DEFLATE stream (RFC 1951, no wrapper) at a fast level,
    // and returns the data's CRC-32. Large data is cut into slices compressed on several
    // threads at once, each primed with the 32 KiB before it, so the result is one stream any
    // inflater reads. Nothing, and `out` unchanged, when zlib could not allocate its state.
    static std::optional<quint32> deflateRaw(QByteArrayView data, QByteArray &out);

private:
    struct Whole { };
    struct Streamed { };
    template<typename Mode>
    bool addEntry(const QString &name, const std::function<bool(QByteArray &)> &writeChunk, Mode);

    Method m_method = Method::stored;
    QByteArray m_archive;
    QByteArray m_centralDirectory;
    quint16 m_entryCount = 0;
    bool m_overflow = false;
};
