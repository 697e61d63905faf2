/*
 * Checks the ZIP writer and the ZIP reader against each other, against zlib and against archives
 * kept as fixtures. Writer tests compare exact bytes or read the archive back; reader tests mostly
 * assemble an archive with Builder, bend a record or a payload, and see whether the reader skips
 * that entry or refuses the whole input. Content comes back through entries(), read() or a stream,
 * and for a stream finish() has the last word on whether the data ended properly. The one piece of
 * state the tests share is the compressed stream of zeros, made on first use.
 */
#include <QtTest>

#include "ZipReader.h"
#include "ZipTestKit.h"
#include "ZipWriter.h"

using namespace ZipTestKit;

namespace {

// The 64-bit type matters in products: 4096 * MiB is 4294967296, which would overflow a 32-bit
// int.
constexpr qint64 MiB = 1024 * 1024;

// Has to equal the packed files byte for byte, because readerReadsArchivesMadeByZip compares the
// whole map. Changing a loop here means packing the fixtures again.
QMap<QString, QByteArray> fixtureFiles()
{
    // The contents make_fixtures.py packed with zip.
    QByteArray lines;
    for (int i = 0; i < 400; ++i)
        lines += QByteArray("line ") + QByteArray::number(i) + " of the fixture\n";
    QByteArray binary;
    // 37 is odd, so the sequence (11, 48, 85, ...) runs through all 256 byte values before it
    // repeats, and 4096 bytes hold each value 16 times. NUL and bytes above 127 are therefore
    // covered.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 37 + 11) % 256);
    return {{"hello.txt", "hello, world\n"}, {"empty.txt", ""}, {"dir/lines.txt", lines},
            {"dir/binary.bin", binary}};
}

// Text that compresses as markup does, about `size` bytes of it.
QByteArray numberText(qint64 size)
{
    QByteArray text;
    text.reserve(size + 16);
    // The loop ends at or past `size` and the truncation below cuts back to it, so the last cell
    // may stop in the middle of a tag. The multiplication scatters the values (1 gives 7919, 13
    // gives 2944), yet the same size gives the same text each time.
    for (qint64 i = 0; text.size() < size; ++i)
        text += "<c r=\"A" + QByteArray::number(i) + "\"><v>" + QByteArray::number(i * 7919 % 100003) + "</v></c>";
    text.truncate(size);
    return text;
}

// Every byte the stream gives, read in pieces of `piece` bytes, and whether it then finished well.
std::pair<QByteArray, bool> readInPieces(ZipEntryStream &stream, qint64 piece)
{
    QByteArray collected;
    QByteArray buffer(piece, Qt::Uninitialized);
    qint64 n;
    // Both 0 and a negative result end the loop, so the loop alone can't tell a proper end from a
    // failure. That is why finish() is asked afterwards and its answer returned beside the bytes.
    while ((n = stream.read(buffer.data(), piece)) > 0)
        collected.append(buffer.constData(), n);
    const bool finished = stream.finish();
    return {collected, finished};
}

// One 64 MiB stream of zeros (about 65 KB) for all tests that need it.
const QByteArray &zeros64MiB()
{
    // A function-local static is built on the first call and kept until the program ends, so the
    // returned reference stays valid for all callers and the compression runs once.
    static const QByteArray stream = deflatedZeros(64 * MiB);
    return stream;
}

// Turns a failed read into a map with the single key "<error>". Without that marker a refused
// archive would look like one with no entries, and the tests that expect an empty map would pass
// for the wrong reason.
QMap<QString, QByteArray> entriesOf(const QByteArray &archive)
{
    auto result = ZipReader::entries(archive);
    if (!result)
        return {{"<error>", {}}};
    return result.value();
}

// True only for a failure with this very error: a successful read and a failure of another kind
// both give false. error() is reached only once the result is known to hold no value.
bool isCorrupt(const IoResult<QMap<QString, QByteArray>> &result)
{
    return !result && result.error() == FileReadError::CorruptFile;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills a
// table, and the slot of the same name without the suffix then runs once for each row, taking the
// columns with QFETCH. The names must therefore stay paired, as must the column names and types.
class TestZip : public QObject
{
    Q_OBJECT
private slots:
    void writerLaysOutTwoEntriesExactly();
    void writerWithoutEntriesGivesTheEndRecordAlone();
    void writerStoresNamesAsUtf8Bytes();
    void writerRefusesWhatNeedsZip64();
    void crcMatchesZip();
    void readerReadsWhatTheWriterWrote();
    void deflatedStreamInflatesWhole_data();
    void deflatedStreamInflatesWhole();
    void deflatingWriterRoundTrips();
    void streamedEntriesRoundTrip_data();
    void streamedEntriesRoundTrip();

    void readerReadsArchivesMadeByZip_data();
    void readerReadsArchivesMadeByZip();

    void readerDoesNotReadZip64();
    void readerKeepsGoodEntriesAroundDefectiveOnes_data();
    void readerKeepsGoodEntriesAroundDefectiveOnes();
    void readerTakesTheLastEndSignature();
    void readerAcceptsExactly64MiB();

    void readerRefusesHostileArchives_data();
    void readerRefusesHostileArchives();
    void damagedDeflateDataIsNeverReturned_data();
    void damagedDeflateDataIsNeverReturned();
    void totalDecodedBytesAreCapped();
    void readerDecodesOnlyWhatIsAskedFor();
    void streamDeliversTheSameBytesInPieces();
    void streamInflatingAheadDeliversTheSameBytes_data();
    void streamInflatingAheadDeliversTheSameBytes();
    void streamInflatingAheadEndsAsOnRead_data();
    void streamInflatingAheadEndsAsOnRead();
    void streamInflatingAheadCanBeLeftEarly();
    void inflateRawNeedsAProperEnd();
};

void TestZip::writerLaysOutTwoEntriesExactly()
{
    ZipWriter writer;
    QVERIFY(writer.addEntry(QStringLiteral("a"), QStringLiteral("x")));
    QVERIFY(writer.addEntry(QStringLiteral("b"), QString()));
    const auto archive = writer.finish();
    QVERIFY(archive);
    // The offsets follow from the record sizes. A local header has 30 bytes before the name, so
    // "a" takes 30 + 1 + 1 = 32 and "b" takes 30 + 1 = 31, which puts the directory at 63. Each
    // central record has 46 bytes and a one-byte name, so the directory is 2 * 47 = 94 bytes, 5e
    // in hex. Numbers are little-endian.
    const QByteArray expected = QByteArray::fromHex(
            // local header "a" at 0: version 20, flags 0800, stored, time 0, date 0021, CRC, sizes 1
            "504b0304" "1400" "0008" "0000" "0000" "2100" "8316dc8c" "01000000" "01000000" "0100" "0000"
            "61" "78"
            // local header "b" at 32: empty
            "504b0304" "1400" "0008" "0000" "0000" "2100" "00000000" "00000000" "00000000" "0100" "0000"
            "62"
            // central records at 63, offsets 0 and 32
            "504b0102" "1400" "1400" "0008" "0000" "0000" "2100" "8316dc8c" "01000000" "01000000" "0100"
            "0000" "0000" "0000" "0000" "00000000" "00000000" "61"
            "504b0102" "1400" "1400" "0008" "0000" "0000" "2100" "00000000" "00000000" "00000000" "0100"
            "0000" "0000" "0000" "0000" "00000000" "20000000" "62"
            // end record: 2 and 2 records, directory of 94 bytes at 63
            "504b0506" "0000" "0000" "0200" "0200" "5e000000" "3f000000" "0000");
    QCOMPARE(archive->toHex(), expected.toHex());
}

void TestZip::writerWithoutEntriesGivesTheEndRecordAlone()
{
    const auto archive = ZipWriter().finish();
    QVERIFY(archive);
    // The end record is 22 bytes: the four of the signature and 18 zero bytes, which are 36 hex
    // digits. The reader then refuses this archive, as it does the bare end record in the "22
    // bytes" row.
    QCOMPARE(archive->toHex(), QByteArray("504b0506") + QByteArray(36, '0'));
    QVERIFY(isCorrupt(ZipReader::entries(*archive)));
}

void TestZip::writerStoresNamesAsUtf8Bytes()
{
    const QString name = QStringLiteral("caf\u00e9/\u65e5\u672c.txt");
    ZipWriter writer;
    writer.addEntry(name, QStringLiteral("\u00fc"));
    const QByteArray archive = *writer.finish();
    const QByteArray utf8 = name.toUtf8();
    // Three letters and a two-byte one, the slash, two characters of three bytes each and the four
    // of ".txt" make 5 + 1 + 6 + 4 = 16. The length field must count these bytes and not the 12
    // characters.
    QCOMPARE(utf8.size(), 16);
    // Offsets in the local header: 6 holds the flags, 18 the compressed size, 26 the name length,
    // and the name starts at 30. Flag 0x0800 marks the name as UTF-8; in the file it is the bytes
    // 00 08.
    QCOMPARE(quint8(archive[6]) | (quint8(archive[7]) << 8), 0x0800);
    QCOMPARE(quint8(archive[26]) | (quint8(archive[27]) << 8), utf8.size());
    QCOMPARE(archive.mid(30, utf8.size()), utf8);
    QCOMPARE(quint8(archive[18]), 2); // the data is UTF-8 too: two bytes for one letter
    QCOMPARE(entriesOf(archive), (QMap<QString, QByteArray>{{name, "\xc3\xbc"}}));
}

void TestZip::writerRefusesWhatNeedsZip64()
{
    ZipWriter longName;
    // The name length is a 16-bit field with 65535 as its largest value, so this name is one byte
    // too long. A refused entry also spoils the writer: finish() fails afterwards instead of
    // giving an archive that lacks the entry.
    QVERIFY(!longName.addEntry(QString(65536, u'n'), QStringLiteral("x")));
    QVERIFY(!longName.finish());

    ZipWriter many;
    // The end record counts entries in 16 bits as well. All 65535 of these are accepted and the
    // next one is refused, although it is empty and has a short name.
    for (int i = 0; i < 65535; ++i)
        QVERIFY(many.addEntry(QString::number(i), QByteArray()));
    QVERIFY(!many.addEntry(QStringLiteral("one too many"), QByteArray()));
    QVERIFY(!many.finish());
}

void TestZip::crcMatchesZip()
{
    QCOMPARE(ZipWriter::crc32(QByteArray()), 0u);
    // The well-known check value of CRC-32 for these nine digits. The value for "x" below is the
    // one that stands as 8316dc8c, low byte first, in writerLaysOutTwoEntriesExactly.
    QCOMPARE(ZipWriter::crc32(QByteArray("123456789")), 0xCBF43926u);
    QCOMPARE(ZipWriter::crc32(QByteArray("x")), 0x8CDC1683u);
}

void TestZip::readerReadsWhatTheWriterWrote()
{
    ZipWriter writer;
    writer.addEntry(QStringLiteral("[Content_Types].xml"), QStringLiteral("<Types/>"));
    writer.addEntry(QStringLiteral("empty"), QString());
    // A name outside ASCII with content beyond 16-bit characters: the emoji is a surrogate pair in
    // the QString and must come out as one four-byte UTF-8 sequence.
    writer.addEntry(QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\U0001F600 & more"));
    const QMap<QString, QByteArray> expected{{"[Content_Types].xml", "<Types/>"},
                                             {"empty", ""},
                                             {QStringLiteral("\u00e9t\u00e9"), "\xf0\x9f\x98\x80 & more"}};
    QCOMPARE(entriesOf(*writer.finish()), expected);
}

void TestZip::deflatedStreamInflatesWhole_data()
{
    // Large data is compressed in 1 MiB slices on several threads: the cases sit on both sides
    // of the cuts, with text that repeats across them and noise that does not compress.
    QTest::addColumn<QByteArray>("data");
    QByteArray text;
    for (int i = 0; text.size() < 5 * MiB; ++i)
        text += "<row r=\"" + QByteArray::number(i) + "\"><c><is><t>cell text</t></is></c></row>";
    QByteArray noise(3 * MiB + 7, Qt::Uninitialized);
    // A xorshift generator with a fixed start, so each run compresses the same noise. The start
    // must not be 0, because shifts and exclusive-ors of 0 stay 0 and the noise would be all
    // zeros.
    quint32 state = 2463534242u;
    for (char &c : noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char(state);
    }
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    // text is longer than 5 MiB, so left() really gives the full MiB here and MiB + 1 bytes in the
    // next row, where the second slice holds a single byte.
    QTest::newRow("one slice exactly") << text.left(MiB);
    QTest::newRow("one byte past a slice") << text.left(MiB + 1);
    QTest::newRow("several slices of text") << text;
    QTest::newRow("several slices of noise") << noise;
}

void TestZip::deflatedStreamInflatesWhole()
{
    QFETCH(QByteArray, data);
    // deflateRaw appends to what the buffer already holds. The prefix shows that earlier bytes
    // survive, and its six bytes are cut off again before decoding. The returned CRC is that of
    // the uncompressed data.
    QByteArray out("prefix");
    const auto crc = ZipWriter::deflateRaw(data, out);
    QVERIFY(crc);
    QCOMPARE(*crc, ZipWriter::crc32(data));
    QVERIFY(out.startsWith("prefix"));
    const QByteArray stream = out.mid(6);
    // Our reader and zlib alone both take it as one stream that ends where it should.
    if (!data.isEmpty())
        QCOMPARE(ZipReader::inflateRaw(stream, data.size()), std::optional<QByteArray>(data));
    // Negative window bits tell zlib to expect raw DEFLATE without a zlib header or checksum,
    // which is how ZIP stores it.
    z_stream zs{};
    QCOMPARE(inflateInit2(&zs, -MAX_WBITS), Z_OK);
    // The 16 spare bytes keep the buffer from being empty for empty data, and leave room for a
    // stream that gives too much: total_out would then exceed data.size() and the last comparison
    // fail.
    QByteArray inflated(data.size() + 16, Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    zs.avail_in = uInt(stream.size());
    zs.next_out = reinterpret_cast<Bytef *>(inflated.data());
    zs.avail_out = uInt(inflated.size());
    // With Z_FINISH a single call must reach the end of the stream. A slice in the middle marked
    // as final would also end here, but leave input over, which the check of avail_in catches.
    QCOMPARE(inflate(&zs, Z_FINISH), Z_STREAM_END);
    QCOMPARE(zs.avail_in, 0u);
    inflated.truncate(qsizetype(zs.total_out));
    inflateEnd(&zs);
    QCOMPARE(inflated, data);
}

void TestZip::deflatingWriterRoundTrips()
{
    QByteArray big;
    for (int i = 0; big.size() < 3 * MiB; ++i)
        big += "line " + QByteArray::number(i) + " of a part\n";
    ZipWriter writer(ZipWriter::Method::deflated);
    writer.addEntry(QStringLiteral("big.xml"), big);
    writer.addEntry(QStringLiteral("empty"), QByteArray());
    writer.addEntry(QStringLiteral("small"), QStringLiteral("\u00e9t\u00e9"));
    const auto archive = writer.finish();
    QVERIFY(archive);
    // Proves that compression took place, since a stored copy would round-trip just as well.
    QVERIFY(archive->size() < big.size() / 4);
    // The first entry announces DEFLATE; an empty one stays stored.
    QCOMPARE(quint8(archive->at(8)), 8);
    QCOMPARE(entriesOf(*archive),
             (QMap<QString, QByteArray>{{"big.xml", big}, {"empty", ""}, {"small", "\xc3\xa9t\xc3\xa9"}}));
}

void TestZip::streamedEntriesRoundTrip_data()
{
    // Values given to a row must have exactly the column's type. MiB is a qint64, hence the int()
    // around the sizes.
    QTest::addColumn<bool>("deflated");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<int>("totalSize"); // of each streamed entry
    // The total of 22020109 bytes comes in 29 calls: 28 full pieces and a last one of 242353
    // bytes. The piece size doesn't divide a MiB, so the pieces end at odd places.
    QTest::newRow("deflated, many batches of odd pieces") << true << 777777 << int(21 * MiB + 13);
    QTest::newRow("deflated, exactly one batch") << true << int(MiB) << int(8 * MiB);
    QTest::newRow("deflated, one small piece") << true << 100 << 60;
    QTest::newRow("deflated, empty") << true << 100 << 0;
    QTest::newRow("stored, several pieces") << false << 1000 << 5000;
}

// Data made piece by piece reads back as the same bytes, however the pieces fall across the
// writer's batches; an empty entry stays stored.
void TestZip::streamedEntriesRoundTrip()
{
    QFETCH(bool, deflated);
    QFETCH(int, pieceSize);
    QFETCH(int, totalSize);
    QByteArray data;
    data.reserve(totalSize + 64);
    // The cast is needed: rows of roughly 34 bytes bring i past 600000 in the largest case, and i
    // * 7919 leaves the range of a 32-bit int from i = 271182 on.
    for (int i = 0; data.size() < totalSize; ++i)
        data += "<row r=\"" + QByteArray::number(i) + "\"><c>" + QByteArray::number(qint64(i) * 7919 % 100003) + "</c></row>";
    data.truncate(totalSize);
    ZipWriter writer(deflated ? ZipWriter::Method::deflated : ZipWriter::Method::stored);
    qsizetype at = 0;
    // The callback appends one piece and returns whether more is to come. The call that delivers
    // the last byte returns false already, so no empty call follows; with totalSize 0 the first
    // call appends nothing and returns false. `at` lives outside the lambda to carry the position
    // from call to call.
    QVERIFY(writer.addStreamedEntry(QStringLiteral("sheet.xml"), [&](QByteArray &out) {
        const qsizetype n = std::min<qsizetype>(pieceSize, data.size() - at);
        out.append(data.constData() + at, n);
        at += n;
        return at < data.size();
    }));
    // An ordinary entry after the streamed one shows that the writer's offsets are still right
    // once the size is known only at the end.
    QVERIFY(writer.addEntry(QStringLiteral("after"), QByteArrayLiteral("x")));
    const auto archive = writer.finish();
    QVERIFY(archive);
    QCOMPARE(quint8(archive->at(8)), quint8(deflated && totalSize > 0 ? 8 : 0));
    // The first limit bounds a single entry, the second the sum of the decoded bytes.
    const auto entries = ZipReader::entries(*archive, ZipReader::Limits{64 * MiB, 128 * MiB});
    QVERIFY(entries);
    QCOMPARE(entries.value().value(QStringLiteral("sheet.xml")).size(), data.size());
    QVERIFY(entries.value().value(QStringLiteral("sheet.xml")) == data);
    QCOMPARE(entries.value().value(QStringLiteral("after")), QByteArrayLiteral("x"));
}

void TestZip::readerReadsArchivesMadeByZip_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("stored (zip -0)") << "zip-stored.zip";
    QTest::newRow("deflated (zip -9)") << "zip-deflated.zip";
    // In a streamed archive the sizes follow the data instead of standing in the local header, so
    // the reader needs those of the central directory.
    QTest::newRow("streamed with data descriptors") << "zip-streamed.zip";
}

void TestZip::readerReadsArchivesMadeByZip()
{
    QFETCH(QString, file);
    QCOMPARE(entriesOf(fixture(file)), fixtureFiles());
}

void TestZip::readerDoesNotReadZip64()
{
    // zip -fz points its end record at the ZIP64 directory, which this reader does not follow:
    // no entries, and so no workbook.
    QCOMPARE(entriesOf(fixture(QStringLiteral("zip64.zip"))), (QMap<QString, QByteArray>{}));
}

void TestZip::readerKeepsGoodEntriesAroundDefectiveOnes_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("texts");

    {
        Builder b;
        b.add("first", "one");
        b.add("second", "two");
        b.add("third", "three");
        QByteArray archive = b.archive();
        // The second central record's signature is damaged: reading stops after the first.
        const qsizetype second = archive.indexOf("PK\x01\x02", archive.indexOf("PK\x01\x02") + 1);
        // Turns the signature into "PK\x01X". The third record is intact but lies behind the
        // damaged one, so it is lost too and only "first" remains.
        archive[second + 3] = 'X';
        QTest::newRow("foreign second record") << archive << QStringList{"first"} << QStringList{"one"};
    }
    {
        Builder b;
        b.add("same", "older");
        b.add("same", "newer", Deflate);
        QTest::newRow("later record wins") << b.archive() << QStringList{"same"} << QStringList{"newer"};
    }
    {
        Builder b;
        b.add("same", "older");
        // Three bytes of payload that announce ten. The lowest three bits of 0xff say "last block"
        // and the reserved block type, so decoding fails at once. The failing record still
        // replaces the older one: "same" vanishes and does not fall back to "older".
        b.addRaw(Record{"same", Deflate, 0, 3, 10}, "\xff\xff\xff");
        b.add("other", "kept");
        QTest::newRow("later record fails to decode") << b.archive() << QStringList{"other"}
                                                      << QStringList{"kept"};
    }
    {
        Builder b;
        // An announced size of 0 gives an empty entry whatever the payload holds, here "junk"; it
        // is not treated as a decoding failure.
        b.addRaw(Record{"zero", Deflate, 0, 4, 0}, "junk");
        QTest::newRow("DEFLATE announcing size 0") << b.archive() << QStringList{"zero"} << QStringList{""};
    }
    {
        Builder b;
        b.addRaw(Record{"bzip2", 12, 0, 4, 4}, "BZh9");
        b.add("plain", "text");
        QTest::newRow("method 12") << b.archive() << QStringList{"plain"} << QStringList{"text"};
    }
    {
        Builder b;
        // add() returns a reference to the record kept in the builder, so the change must come
        // before archive() writes it out. The expected text shows that the reader gives stored
        // bytes without comparing the CRC.
        b.add("crc", "unchanged").crc ^= 0xffffffff;
        QTest::newRow("stored with a wrong CRC") << b.archive() << QStringList{"crc"}
                                                 << QStringList{"unchanged"};
    }
    {
        Builder b;
        b.add("kept", "yes");
        // The offset is 1 GiB in an archive of a few hundred bytes. Such an entry is dropped on
        // its own; the rest stays readable.
        b.addCentralOnly(Record{"outside", Stored, 0, 5, 5, 1u << 30});
        QTest::newRow("local header outside the input") << b.archive() << QStringList{"kept"}
                                                        << QStringList{"yes"};
    }
    {
        Builder b;
        b.add("kept", "yes");
        b.addRaw(Record{"too long", Stored, 0, 5000, 5000}, "short");
        QTest::newRow("data beyond the input") << b.archive() << QStringList{"kept"} << QStringList{"yes"};
    }
    {
        Builder b;
        b.add("commented", "yes");
        // With a comment the end record is no longer the last 22 bytes, so the reader has to
        // search for its signature.
        QTest::newRow("archive comment") << b.archive("a comment after the end record")
                                         << QStringList{"commented"} << QStringList{"yes"};
    }
}

void TestZip::readerKeepsGoodEntriesAroundDefectiveOnes()
{
    QFETCH(QByteArray, archive);
    QFETCH(QStringList, names);
    QFETCH(QStringList, texts);
    QMap<QString, QByteArray> expected;
    // names and texts are paired by position and must be equally long. The comparison goes through
    // a map, so the order of the entries isn't tested.
    for (qsizetype i = 0; i < names.size(); ++i)
        expected.insert(names[i], texts[i].toUtf8());
    QCOMPARE(entriesOf(archive), expected);
}

void TestZip::readerTakesTheLastEndSignature()
{
    Builder b;
    b.add("hidden", "by the comment");
    // A comment that holds an end record of its own, 22 bytes or more before the end.
    const QByteArray fake = endRecord(0, 0, 0) + QByteArray(8, ' ');
    // The comment is 22 + 8 = 30 bytes. The search from the end meets the fake record first, and
    // that one counts no entries, so the result is an empty map and not an error, and the real
    // entry stays unseen.
    QCOMPARE(entriesOf(b.archive(fake)), (QMap<QString, QByteArray>{}));
}

void TestZip::readerAcceptsExactly64MiB()
{
    const QByteArray &stream = zeros64MiB();
    Builder b;
    b.addRaw(Record{"exact", Deflate, 0, quint32(stream.size()), quint32(64 * MiB)}, stream);
    b.addRaw(Record{"over", Deflate, 0, quint32(stream.size()), quint32(64 * MiB + 1)}, stream);
    auto opened = ZipReader::open(b.archive(), ZipReader::Limits{64 * MiB, 128 * MiB});
    QVERIFY(opened);
    // "over" announces one byte more than the limit for an entry and is missing from the index as
    // soon as the archive is open, before anything is decoded. The limit itself is still allowed.
    QCOMPARE(opened.value().names(), QStringList{"exact"});
    const auto data = opened.value().read(QStringLiteral("exact"));
    QVERIFY(data);
    QCOMPARE(data.value().size(), 64 * MiB);
    QCOMPARE(data.value().count('\0'), 64 * MiB);
}

// These inputs fail as a whole, in contrast to the rows of
// readerKeepsGoodEntriesAroundDefectiveOnes, where a single bad entry is left out. Here the end
// record is unusable or the records claim the same bytes twice.
void TestZip::readerRefusesHostileArchives_data()
{
    QTest::addColumn<QByteArray>("archive");

    QTest::newRow("empty input") << QByteArray();
    QTest::newRow("22 bytes") << endRecord(0, 0, 0);
    {
        Builder b;
        b.add("file", "text");
        const QByteArray archive = b.archive();
        QTest::newRow("no end record") << archive.left(archive.size() - 22) + QByteArray(22, 'x');
        // The signature of the end record is still there, but only 17 of its 22 bytes.
        QTest::newRow("truncated") << archive.left(archive.size() - 5);
        QTest::newRow("first half only") << archive.left(archive.size() / 2);
    }
    {
        // A 65 KB file whose records all point at one 64 MiB stream: 1000 records would
        // announce 64 GB.
        const QByteArray &stream = zeros64MiB();
        Builder b;
        b.addRaw(Record{"xl/worksheets/sheet1.xml", Deflate, 0, quint32(stream.size()), quint32(64 * MiB)},
                 stream);
        // Each copy keeps the local header offset of the first record and changes the name alone,
        // so the archive grows by one directory record per sheet and not by another stream.
        for (int i = 2; i <= 1000; ++i) {
            Record copy = b.records().first();
            copy.name = "xl/worksheets/sheet" + QByteArray::number(i) + ".xml";
            b.addCentralOnly(copy);
        }
        QTest::newRow("records sharing a local header") << b.archive();
    }
    {
        Builder b;
        b.add("outer", QByteArray(200, '\0'));
        // A second record whose local header lies inside the first entry's data.
        Record inner = b.records().first();
        inner.name = "inner";
        // The data of "outer" begins at 30 + 5 = 35 and runs to 235, so offset 40 is five bytes
        // into it.
        inner.localHeaderOffset = 40;
        inner.compressedSize = inner.uncompressedSize = 10;
        b.addCentralOnly(inner);
        QTest::newRow("local header inside other data") << b.archive();
    }
    {
        Builder b;
        b.add("first", QByteArray(100, 'a'));
        b.add("second", QByteArray(100, 'b'));
        // The first entry's data runs on into the second entry.
        b.records().first().compressedSize += 50;
        // Both sizes grow alike, because a stored entry must have them equal and only the overlap
        // should be at fault. The first data range was 35 to 135; it now ends at 185, past the
        // second local header at 135.
        b.records().first().uncompressedSize += 50;
        QTest::newRow("data ranges overlap") << b.archive();
    }
}

void TestZip::readerRefusesHostileArchives()
{
    QFETCH(QByteArray, archive);
    // Both ways in must refuse, so the defect is already found when the archive is opened and not
    // only when an entry is decoded.
    QVERIFY(isCorrupt(ZipReader::entries(archive)));
    QVERIFY(!ZipReader::open(archive));
}

void TestZip::damagedDeflateDataIsNeverReturned_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("announcedSize");

    const QByteArray text = QByteArray("some text to compress, ").repeated(100);
    const QByteArray stream = deflateRaw(text);
    QTest::newRow("stream cut short") << stream.left(stream.size() / 2) << int(text.size());
    QTest::newRow("last byte missing") << stream.chopped(1) << int(text.size());
    // The stream itself is intact and decodes to 2300 bytes; only the announced 2299 is too small.
    // The result must be a failure, not a text that lacks its last byte.
    QTest::newRow("runs past the announced size") << stream << int(text.size() - 1);
    QTest::newRow("not DEFLATE data") << QByteArray("\xff\xfe\xfd\xfc\xfb\xfa", 6) << 100;
}

void TestZip::damagedDeflateDataIsNeverReturned()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, announcedSize);
    Builder b;
    b.addRaw(Record{"damaged", Deflate, 0, quint32(payload.size()), quint32(announcedSize)}, payload);
    b.add("fine", "ok");
    const QByteArray archive = b.archive();

    QCOMPARE(entriesOf(archive), (QMap<QString, QByteArray>{{"fine", "ok"}}));
    auto reader = ZipReader::open(archive);
    QVERIFY(reader);
    QVERIFY(!reader.value().read(QStringLiteral("damaged")));

    // Opening the stream succeeds, since the damage shows only while decoding. A stream may
    // already have handed out bytes by then, so a caller has to discard them when finish() returns
    // false.
    auto stream = reader.value().stream(QStringLiteral("damaged"));
    QVERIFY(stream);
    stream.value()->readAll();
    QVERIFY(!stream.value()->finish());
}

void TestZip::totalDecodedBytesAreCapped()
{
    const ZipReader::Limits limits{MiB, 2 * MiB};
    const QByteArray megabyte(MiB, 'z');
    Builder b;
    b.add("one", megabyte, Deflate);
    b.add("two", megabyte, Deflate);
    b.add("three", megabyte, Deflate);
    const QByteArray archive = b.archive();

    QVERIFY(isCorrupt(ZipReader::entries(archive, limits)));

    // A reader adds up what its read() calls decode: "one" and "two" use the 2 MiB, so "three"
    // fails although it fits the limit for an entry. A newly opened reader starts from zero, as
    // the last check shows.
    auto reader = ZipReader::open(archive, limits);
    QVERIFY(reader);
    QVERIFY(reader.value().read(QStringLiteral("one")));
    QVERIFY(reader.value().read(QStringLiteral("two")));
    const auto third = reader.value().read(QStringLiteral("three"));
    QVERIFY(!third);
    QCOMPARE(third.error(), FileReadError::CorruptFile);

    // Each read has its own budget.
    QVERIFY(ZipReader::open(archive, limits).value().read(QStringLiteral("three")));
}

void TestZip::readerDecodesOnlyWhatIsAskedFor()
{
    // An undecodable entry the caller never asks for does not spoil the archive, and indexing
    // decodes nothing: the index of a 64 MiB entry costs no 64 MiB.
    const QByteArray &stream = zeros64MiB();
    Builder b;
    b.addRaw(Record{"big", Deflate, 0, quint32(stream.size()), quint32(64 * MiB)}, stream);
    b.addRaw(Record{"broken", Deflate, 0, 3, 10}, "\xff\xff\xff");
    b.add("wanted", "here", Deflate);
    auto reader = ZipReader::open(b.archive());
    QVERIFY(reader);
    // The index lists "broken" like the others, so contains() promises a record and not that
    // read() will succeed.
    QCOMPARE(reader.value().names(), (QStringList{"big", "broken", "wanted"}));
    QVERIFY(reader.value().contains(QStringLiteral("broken")));
    QVERIFY(!reader.value().contains(QStringLiteral("absent")));
    QCOMPARE(reader.value().read(QStringLiteral("wanted")).value(), QByteArray("here"));
    QVERIFY(!reader.value().read(QStringLiteral("absent")));
}

void TestZip::streamDeliversTheSameBytesInPieces()
{
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += QByteArray::number(i * 7919 % 10007) + ',';
    Builder b;
    b.add("deflated", text, Deflate);
    b.add("stored", text);
    auto reader = ZipReader::open(b.archive());
    QVERIFY(reader);
    for (const QString &name : {QStringLiteral("deflated"), QStringLiteral("stored")}) {
        auto stream = reader.value().stream(name);
        QVERIFY(stream);
        QByteArray collected;
        // 777 does not divide the usual power-of-two buffer sizes, so reads end at uneven places.
        // Both kinds of entry go through the same loop and must behave alike.
        char piece[777];
        qint64 n;
        while ((n = stream.value()->read(piece, sizeof piece)) > 0)
            collected.append(piece, n);
        QVERIFY(stream.value()->finish());
        QVERIFY(stream.value()->atEnd());
        QCOMPARE(collected, text);
    }
}

void TestZip::streamInflatingAheadDeliversTheSameBytes_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("piece");
    const qint64 block = ZipReader::inflateAheadBlockSize;
    const qint64 least = ZipReader::inflateAheadMinimum;
    QTest::newRow("at the least, read whole") << least << 4 * MiB;
    QTest::newRow("one byte more, odd pieces") << least + 1 << qint64(777);
    QTest::newRow("whole blocks, in blocks") << 6 * block << block;
    // If each read is filled, the first piece ends one byte into the second block, the next two
    // bytes into the third, so a single read has to join two blocks. The last block is a ragged
    // 12345 bytes.
    QTest::newRow("ragged end, pieces across blocks") << 5 * block + 12345 << block + 1;
    QTest::newRow("many blocks, small pieces") << 3 * MiB + 7 << qint64(65536);
}

void TestZip::streamInflatingAheadDeliversTheSameBytes()
{
    QFETCH(qint64, size);
    QFETCH(qint64, piece);
    const QByteArray text = numberText(size);
    Builder b;
    b.add("sheet", text, Deflate);
    auto reader = ZipReader::open(b.archive());
    QVERIFY(reader);
    auto stream = reader.value().stream(QStringLiteral("sheet"), ZipReader::Inflate::ahead);
    QVERIFY(stream);
    const auto [collected, finished] = readInPieces(*stream.value(), piece);
    QVERIFY(finished);
    // After a good finish the stream must agree with itself: complete, and at its end.
    QVERIFY(stream.value()->isComplete());
    QVERIFY(stream.value()->atEnd());
    QCOMPARE(collected.size(), text.size());
    QVERIFY(collected == text);
}

void TestZip::streamInflatingAheadEndsAsOnRead_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<qint64>("announcedSize");
    QTest::addColumn<bool>("endsWell");
    const qint64 size = 3 * MiB;
    const QByteArray good = deflateRaw(numberText(size));
    // Qt shares the bytes until the first write through flipped[i], which makes a private copy;
    // `good` stays intact for the other rows. The loop inverts 64 bytes in the middle.
    QByteArray flipped = good;
    for (qsizetype i = good.size() / 2; i < good.size() / 2 + 64; ++i)
        flipped[i] = char(~flipped[i]);
    QTest::newRow("whole") << good << size << true;
    QTest::newRow("damaged in the middle") << flipped << size << false;
    QTest::newRow("cut off after half") << good.first(good.size() / 2) << size << false;
    QTest::newRow("last byte missing") << good.chopped(1) << size << false;
    QTest::newRow("runs past the announced size") << good << size - 1000 << false;
    // The announced size bounds the data; a stream that ends properly before it is whole.
    QTest::newRow("ends before the announced size") << good << size + 1000 << true;
}

void TestZip::streamInflatingAheadEndsAsOnRead()
{
    QFETCH(QByteArray, payload);
    QFETCH(qint64, announcedSize);
    QFETCH(bool, endsWell);
    Builder b;
    b.addRaw(Record{"part", Deflate, 0, quint32(payload.size()), quint32(announcedSize)}, payload);
    // Two streams are opened from this one reader, so the total limit is set far above the roughly
    // 6 MiB they decode; otherwise the limit could decide the outcome instead of the payload.
    auto reader = ZipReader::open(b.archive(), ZipReader::Limits{64 * MiB, 1024 * MiB});
    QVERIFY(reader);
    auto onRead = reader.value().stream(QStringLiteral("part"));
    auto ahead = reader.value().stream(QStringLiteral("part"), ZipReader::Inflate::ahead);
    QVERIFY(onRead);
    QVERIFY(ahead);
    // The stream that inflates on read sets the standard. The one that inflates ahead must deliver
    // the same bytes even for damaged data, so the good part before the damage may not be lost or
    // lengthened.
    const auto [expected, expectedEnd] = readInPieces(*onRead.value(), 65536);
    const auto [collected, end] = readInPieces(*ahead.value(), 65536);
    QCOMPARE(expectedEnd, endsWell);
    QCOMPARE(end, endsWell);
    QCOMPARE(ahead.value()->failed(), !endsWell);
    QCOMPARE(collected.size(), expected.size());
    QVERIFY(collected == expected);
    QVERIFY(collected.size() <= announcedSize);
    // Reading on after the end gives nothing more.
    char byte;
    QVERIFY(ahead.value()->read(&byte, 1) <= 0);
}

void TestZip::streamInflatingAheadCanBeLeftEarly()
{
    // A reader that gives up after a few bytes of a 64 MiB part (a damaged sheet, a cancelled
    // import) waits for no more than the block in hand: the thread stops when the stream goes.
    const QByteArray &zeros = zeros64MiB();
    Builder b;
    b.addRaw(Record{"big", Deflate, 0, quint32(zeros.size()), quint32(64 * MiB)}, zeros);
    // The loop and the stream after it open 21 streams of 64 MiB, 1344 MiB in all. The total limit
    // of 4096 MiB lies above that however the reader counts streams that were left early.
    auto reader = ZipReader::open(b.archive(), ZipReader::Limits{128 * MiB, 4096 * MiB});
    QVERIFY(reader);
    for (int i = 0; i < 20; ++i) {
        // Declared inside the loop, so each round destroys its stream after 1000 bytes, while the
        // reader it came from is still alive.
        auto stream = reader.value().stream(QStringLiteral("big"), ZipReader::Inflate::ahead);
        QVERIFY(stream);
        char piece[1000];
        QCOMPARE(stream.value()->read(piece, sizeof piece), qint64(sizeof piece));
        QCOMPARE(QByteArray(piece, sizeof piece), QByteArray(sizeof piece, '\0'));
    }
    // Finishing one left early reads the rest and tells that the data ended well.
    auto stream = reader.value().stream(QStringLiteral("big"), ZipReader::Inflate::ahead);
    QVERIFY(stream);
    char piece[1000];
    QCOMPARE(stream.value()->read(piece, sizeof piece), qint64(sizeof piece));
    // finish() is not a cheap close: it has to go through the remaining data to tell whether the
    // end is proper. Whoever wants to give up drops the stream instead.
    QVERIFY(stream.value()->finish());
    QVERIFY(stream.value()->isComplete());
}

void TestZip::inflateRawNeedsAProperEnd()
{
    const QByteArray text("hello hello hello hello");
    const QByteArray stream = deflateRaw(text);
    QCOMPARE(ZipReader::inflateRaw(stream, text.size()).value(), text);
    // The size is an upper bound and not a promise: the 23 bytes come back without padding. One
    // byte less than needed fails, as do a cut stream and a bound of 0.
    QCOMPARE(ZipReader::inflateRaw(stream, 1000).value(), text); // a larger buffer is fine
    QVERIFY(!ZipReader::inflateRaw(stream, text.size() - 1));
    QVERIFY(!ZipReader::inflateRaw(stream.chopped(2), text.size()));
    // A valid stream that decodes to nothing counts as a failure, which is why
    // deflatedStreamInflatesWhole leaves out this call for empty data.
    QVERIFY(!ZipReader::inflateRaw(deflateRaw(QByteArray()), 10)); // nothing produced
    QVERIFY(!ZipReader::inflateRaw(stream, 0));
}

// Makes a main() that needs no display. The moc output has to be included below because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestZip)
#include "tst_zip.moc"
