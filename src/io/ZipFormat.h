#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Little-endian field access shared by the ZIP writer and reader.
namespace ZipFormat {

constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr quint32 centralRecordSignature = 0x02014b50;
constexpr quint32 endRecordSignature = 0x06054b50;
constexpr qsizetype localHeaderSize = 30;
constexpr qsizetype centralRecordSize = 46;
constexpr qsizetype endRecordSize = 22;

inline void put16(QByteArray &out, quint16 v)
{
    const char bytes[2] = {char(v & 0xff), char(v >> 8)};
    out.append(bytes, 2);
}

inline void put32(QByteArray &out, quint32 v)
{
    const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    out.append(bytes, 4);
}

// Callers check that [at, at + 2) or [at, at + 4) lies inside `data`.
inline quint16 get16(QByteArrayView data, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(data.data() + at);
    return quint16(p[0] | (p[1] << 8));
}

inline quint32 get32(QByteArrayView data, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(data.data() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

} // namespace ZipFormat
