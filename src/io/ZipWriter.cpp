#include "ZipWriter.h"

#include "ZipFormat.h"

#include <zlib.h>

#include <limits>
#include <utility>

using namespace ZipFormat;

namespace {
constexpr quint16 versionNeeded = 20;
constexpr quint16 utf8NameFlag = 0x0800;
constexpr quint16 methodStored = 0;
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
    const QByteArray nameBytes = name.toUtf8();
    const qint64 offset = m_archive.size();
    if (m_entryCount == max16 || nameBytes.size() > max16 || offset > max32) {
        m_overflow = true;
        return false;
    }
    // The local header goes first with its CRC and sizes left open; they are filled in once the
    // data stands behind it.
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
    writeData(m_archive);
    const qint64 dataSize = m_archive.size() - dataStart;
    if (dataSize > max32) {
        m_archive.truncate(offset);
        m_overflow = true;
        return false;
    }
    const quint32 crc = crc32(QByteArrayView(m_archive).sliced(dataStart));
    const auto size = quint32(dataSize);
    char *header = m_archive.data() + offset;
    for (int i = 0; i < 4; ++i) {
        header[14 + i] = char((crc >> (8 * i)) & 0xff);
        header[18 + i] = char((size >> (8 * i)) & 0xff);
        header[22 + i] = char((size >> (8 * i)) & 0xff);
    }

    put32(m_centralDirectory, centralRecordSignature);
    put16(m_centralDirectory, versionNeeded); // made by
    put16(m_centralDirectory, versionNeeded);
    put16(m_centralDirectory, utf8NameFlag);
    put16(m_centralDirectory, methodStored);
    put16(m_centralDirectory, dosTime);
    put16(m_centralDirectory, dosDate);
    put32(m_centralDirectory, crc);
    put32(m_centralDirectory, size);
    put32(m_centralDirectory, size);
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
