/*
 * Splits an XML document read from a QIODevice into tokens, one per call of next(), holding only
 * the unscanned part of the input in a buffer. next() picks a scan method by the current mode and
 * the next byte; that method answers with a Step: a token is ready, go on, more bytes are needed,
 * or the document is wrong. On NeedMore, refill() reads another chunk and the scan starts again
 * from m_pos, so a scan method may move m_pos only past input it has finished with. Bytes from
 * m_pos to m_end are checked UTF-8 in whole sequences, and those from m_end to m_filled are the
 * start of a sequence still cut off. Names, texts and attributes point into the buffer or into
 * scratch members, so a caller must use or copy them before calling next() again.
 */
#include "XmlScanner.h"

#include <cstring>

namespace {

// The four characters XML counts as white space, whatever the locale; a no-break space, for one,
// is not among them.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// What an ASCII byte may be in a name, looked up rather than tested: names are scanned in every tag.
enum : unsigned char { nameStartByte = 1, nameByte = 2 };
// Filled at compile time. Only the entries below 128 are set: a byte from 0x80 up is part of a
// longer sequence and has to be decoded before it can be judged.
struct NameBytes
{
    unsigned char kind[256] = {};
    constexpr NameBytes()
    {
        for (int c = 0; c < 128; ++c) {
            const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
            const bool inside = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
            // The two bits are independent: 'a' gets both (3), '5' and '-' only nameByte (2), a
            // space neither (0).
            kind[c] = (start ? nameStartByte : 0) | (inside ? nameByte : 0);
        }
    }
};
constexpr NameBytes nameBytes;

// False for every byte from 0x80 up, so a caller must handle non-ASCII names separately, as
// nameEnd() does.
bool isAsciiNameStart(unsigned char c)
{
    return nameBytes.kind[c] & nameStartByte;
}

// Whether two short byte runs are equal; names and attribute names are a few bytes, where a
// library call costs more than the comparison.
bool sameBytes(const char *a, const char *b, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Covers only the non-ASCII name starts, because ASCII goes through nameBytes. The gaps at 0xD7
// and 0xF7 leave out the multiplication and division signs.
bool isNameStartCodePoint(char32_t c)
{
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
            || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
            || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
            || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Adds what may stand inside a name but not begin it, such as the middle dot (0xB7) and the
// combining marks from 0x300.
bool isNameCodePoint(char32_t c)
{
    return isNameStartCodePoint(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The length of the UTF-8 sequence led by `lead`; the bytes are known to be valid.
int sequenceLength(unsigned char lead)
{
    // Holds only for the first byte of a sequence: a continuation byte such as 0x82 would be taken
    // for a lead of length 2.
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Joins the payload bits of a sequence of 2, 3 or 4 bytes: E2 82 AC gives 0x2000 | 0x80 | 0x2C =
// 0x20AC. ASCII must not come here, since any length but 2 and 3 reads four bytes. Overlong forms
// are not noticed; checkUtf8() compares the result with a minimum for that.
char32_t decodeSequence(const unsigned char *p, int length)
{
    switch (length) {
    case 2:
        return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3:
        return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    default:
        return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6
                | (p[3] & 0x3F);
    }
}

// Applied both to raw input and to the value of character references, so &#0; or a surrogate
// cannot enter by way of a reference.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
            || (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes 1 to 4 bytes without a terminator and returns their number, so `out` needs room for four:
// 0xE9 becomes C3 A9 and the result is 2. The range is not tested here; the caller has to do that
// first.
int encodeUtf8(char32_t c, char *out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// Checks that bytes are UTF-8 holding only characters XML allows (no controls but tab, line
// feed and carriage return; no U+FFFE or U+FFFF). Returns how many bytes were checked: all of
// them, or fewer when the last sequence is cut off by the end of what was read so far; -1 when
// a byte is wrong.
qsizetype checkUtf8(const unsigned char *p, qsizetype size)
{
    // Used to test eight bytes at once. A byte from 0x80 up has its top bit set already; one below
    // 0x20 gets it from the subtraction, as 0x09 - 0x20 = 0xE9. A borrow from a lower byte can
    // raise a false alarm but never hide a bad byte, and an alarm only sends the next byte through
    // the slower test below.
    constexpr quint64 high = 0x8080808080808080ULL;
    constexpr quint64 spaces = 0x2020202020202020ULL;
    qsizetype i = 0;
    while (i < size) {
        if (size - i >= 8) {
            quint64 word;
            // Copied rather than read through a cast pointer, because p + i need not be aligned
            // for a 64-bit value.
            std::memcpy(&word, p + i, 8);
            // Eight ASCII bytes, none below 0x20: the common case.
            if (((word | ((word - spaces) & ~word)) & high) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return -1;
            ++i;
            continue;
        }
        int length;
        char32_t minimum;
        // The lead ranges leave out 0x80 to 0xBF, which only continue a sequence, 0xC0 and 0xC1,
        // which could only encode ASCII in two bytes, and 0xF5 up, which would go past 0x10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            minimum = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            minimum = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            minimum = 0x10000;
        } else {
            return -1;
        }
        // Looks at the continuation bytes already there even if the sequence is incomplete, so a
        // wrong one fails at once instead of after the next read.
        const qsizetype available = std::min<qsizetype>(length, size - i);
        for (qsizetype k = 1; k < available; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return -1;
        }
        if (available < length)
            return i; // cut off: checked once the rest is read
        const char32_t cp = decodeSequence(p + i, length);
        // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. isXmlChar()
        // refuses the surrogates (ED A0 80 is 0xD800) and values past 0x10FFFF (F4 90 80 80 is
        // 0x110000).
        if (cp < minimum || !isXmlChar(cp))
            return -1;
        i += length;
    }
    return size;
}

// Bytes that end a run of plain character data.
struct TextStops
{
    // '<' begins markup, '&' a reference, CR has to be turned into a line feed, and ']' may begin
    // the "]]>" that text must not contain. A lone '>' is ordinary text and does not stop the run.
    bool stop[256] = {};
    constexpr TextStops()
    {
        stop[static_cast<unsigned char>('<')] = true;
        stop[static_cast<unsigned char>('&')] = true;
        stop[static_cast<unsigned char>('\r')] = true;
        stop[static_cast<unsigned char>(']')] = true;
    }
};
constexpr TextStops textStops;

bool startsWith(const char *p, const char *end, const char *literal)
{
    const size_t n = std::strlen(literal);
    return size_t(end - p) >= n && std::memcmp(p, literal, n) == 0;
}

} // namespace

// The chunk size is raised to at least 1: refill() takes a read of 0 bytes for the end of the
// input, so asking for 0 would end every document at once.
XmlScanner::XmlScanner(QIODevice *device, qint64 chunkSize)
    : m_device(device), m_chunkSize(std::max<qint64>(chunkSize, 1))
{
    m_capacity = qsizetype(m_chunkSize);
    m_buffer.reset(new char[size_t(m_capacity)]);
}

XmlScanner::~XmlScanner() = default;

// Makes the error final: with m_done set, each later next() returns m_final without scanning. It
// returns a Token for next() and its helpers; the scan methods drop that with a comma and return
// Step::Failed.
XmlScanner::Token XmlScanner::fail(const char *reason)
{
    m_error = reason;
    m_final = Token::Error;
    m_done = true;
    return Token::Error;
}

// Keeps the unscanned bytes, reads the next chunk behind them and checks it. The buffer grows
// only while one token (a tag, a reference) does not fit, so it stays near the chunk size.
bool XmlScanner::refill()
{
    // Counts the unscanned bytes together with the cut-off sequence behind m_end, which must
    // survive the move to be completed by the next chunk.
    const qsizetype kept = m_filled - m_pos;
    // Shifting the kept bytes to the front changes what every earlier offset and view refers to.
    // Scan methods therefore return NeedMore and begin afresh instead of resuming in the middle.
    if (m_pos > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_pos, size_t(kept));
        m_end -= m_pos;
        m_filled = kept;
        m_pos = 0;
    }
    // Makes room for a whole chunk behind the kept bytes. With a chunk of 100, a capacity of 100
    // and 30 bytes kept, only 70 are free, so the capacity becomes max(200, 130) = 200; from then
    // on up to 100 kept bytes fit without growing.
    if (m_capacity - kept < m_chunkSize) {
        const qsizetype capacity = std::max(m_capacity * 2, kept + qsizetype(m_chunkSize));
        std::unique_ptr<char[]> bigger(new char[size_t(capacity)]);
        std::memcpy(bigger.get(), m_buffer.get(), size_t(kept));
        m_buffer = std::move(bigger);
        m_capacity = capacity;
    }
    const qint64 n = m_device->read(m_buffer.get() + m_filled, std::min<qint64>(m_chunkSize, m_capacity - m_filled));
    if (n < 0) {
        fail("the data could not be read");
        return false;
    }
    // Only a read of 0 bytes ends the input. A short read does not; it just leads to another
    // refill when the scan runs out again.
    if (n == 0)
        m_eof = true;
    m_filled += qsizetype(n);
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_buffer.get());
    // Starts at m_end, so a sequence cut off last time is looked at again together with its new
    // bytes, while bytes already passed are not checked twice.
    const qsizetype checked = checkUtf8(bytes + m_end, m_filled - m_end);
    if (checked < 0) {
        fail("not UTF-8, or a character XML does not allow");
        return false;
    }
    m_end += checked;
    if (m_eof && m_end != m_filled) {
        fail("a UTF-8 sequence is cut off");
        return false;
    }
    // Also true when the end was just found and nothing was added: next() then repeats the scan
    // with m_eof set, which lets it settle what it had been waiting for.
    return true;
}

// Loops until a scan yields a token or the document ends or fails. Comments, processing
// instructions and the XML declaration are consumed inside the loop and never reach the caller.
XmlScanner::Token XmlScanner::next()
{
    if (m_done)
        return m_final;
    // An element written as <a/> gives a start and then an end token from one tag. Nothing has
    // been scanned in between, so m_name still holds its name. Such an element was never put on
    // the open list; if that list is empty, it was the root itself.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        if (m_openStarts.empty())
            m_rootClosed = true;
        return Token::EndElement;
    }
    for (;;) {
        Token token = Token::Error;
        Step step = Step::Failed;
        bool markStep = false;
        // Before the byte-order mark has been settled, three bytes are needed to recognise it,
        // unless the input is shorter than that.
        if (m_pos == m_end || (!m_bomChecked && m_end - m_pos < 3 && !m_eof)) {
            step = Step::NeedMore;
        } else if (!m_bomChecked) {
            // A byte-order mark is allowed at the very start and is not part of the document.
            m_bomChecked = true;
            if (m_end - m_pos >= 3 && std::memcmp(m_buffer.get() + m_pos, "\xEF\xBB\xBF", 3) == 0)
                m_pos += 3;
            // Settling the byte-order mark must not count as content, or an XML declaration right
            // behind it would be refused as out of place.
            markStep = true;
            step = Step::Continue;
        } else {
            switch (m_mode) {
            case Mode::Content:
                step = m_buffer[m_pos] == '<' ? scanMarkup(token) : scanContentText(token);
                break;
            case Mode::Comment:
                step = scanComment();
                break;
            case Mode::ProcessingInstruction:
                step = scanProcessingInstruction();
                break;
            case Mode::CData:
                step = scanCData(token);
                break;
            }
        }
        // Any other finished step, even one over white space, ends the place where an XML
        // declaration may stand. NeedMore leaves the flag alone, because the same input is scanned
        // again.
        if (step != Step::NeedMore && !markStep)
            m_atDocumentStart = false;
        switch (step) {
        case Step::Token:
            return token;
        case Step::Continue:
            break;
        case Step::Failed:
            return m_final;
        case Step::NeedMore:
            if (m_eof) {
                // The input may end only between tokens. A comment, processing instruction or
                // CDATA section still open leaves another mode set and counts as cut off.
                if (m_pos == m_end && m_mode == Mode::Content)
                    return finishDocument();
                return fail("the document is cut off");
            }
            if (!refill())
                return m_final;
            break;
        }
    }
}

// Reached when all input is used up in content mode. An empty document fails for want of a root,
// and one with elements still open fails as cut off.
XmlScanner::Token XmlScanner::finishDocument()
{
    if (!m_rootSeen)
        return fail("no root element");
    if (!m_rootClosed)
        return fail("the document is cut off");
    m_final = Token::EndDocument;
    m_done = true;
    return Token::EndDocument;
}

// Returns the offset behind the name that begins at `at`, `at` itself if no name begins there, or
// -1 if the name reaches the end of the bytes read and could go on in the next chunk. For "a1="
// the result is at + 2, for "1a" it is at. At the end of the input a name may stop at m_end, so
// callers must test for that before reading the byte behind it.
qsizetype XmlScanner::nameEnd(qsizetype at) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(m_buffer.get());
    qsizetype i = at;
    if (i < m_end && p[i] < 0x80) {
        if (!isAsciiNameStart(p[i]))
            return i;
        ++i;
    }
    while (i < m_end) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (!(nameBytes.kind[c] & nameByte))
                return i;
            ++i;
            continue;
        }
        const int length = sequenceLength(c);
        if (m_end - i < length)
            return -1;
        const char32_t cp = decodeSequence(p + i, length);
        // Only a non-ASCII first character still has i == at here; an ASCII one was tested and
        // skipped above.
        if (i == at ? !isNameStartCodePoint(cp) : !isNameCodePoint(cp))
            return i;
        i += length;
    }
    return m_eof ? i : -1;
}

// Tells the kinds of markup apart by the byte after '<'. For comments and CDATA it moves past the
// opening and switches the mode, so their bodies are consumed piece by piece and a long one need
// not fit in the buffer.
XmlScanner::Step XmlScanner::scanMarkup(Token &token)
{
    const char *p = m_buffer.get() + m_pos;
    const char *end = m_buffer.get() + m_end;
    if (end - p < 2)
        return m_eof ? (fail("the document is cut off"), Step::Failed) : Step::NeedMore;
    switch (p[1]) {
    case '/':
        return scanEndTag(token);
    case '?':
        return scanProcessingInstruction();
    case '!':
        // "<!-" may still become a comment, so four bytes are awaited before that test and nine
        // before the one for "<![CDATA[". At the end of the input the tests run on what there is.
        if (end - p < 4 && !m_eof)
            return Step::NeedMore;
        if (startsWith(p, end, "<!--")) {
            m_pos += 4;
            m_mode = Mode::Comment;
            return Step::Continue;
        }
        if (end - p < 9 && !m_eof)
            return Step::NeedMore;
        if (startsWith(p, end, "<![CDATA[")) {
            if (m_openStarts.empty())
                return fail("character data outside the root element"), Step::Failed;
            m_pos += 9;
            m_mode = Mode::CData;
            return Step::Continue;
        }
        // Refusing the declaration means no document can define entities of its own, which is why
        // scanReference() knows just the five built-in names.
        if (startsWith(p, end, "<!DOCTYPE"))
            return fail("a document type declaration"), Step::Failed;
        return fail("malformed markup"), Step::Failed;
    default:
        return scanStartTag(token);
    }
}

// Reads a whole tag before changing m_pos or the list of open elements. When the bytes run out,
// the tag is therefore scanned again from its '<' after the refill, and the buffer has to grow
// until the tag fits.
XmlScanner::Step XmlScanner::scanStartTag(Token &token)
{
    if (m_rootClosed)
        return fail("content after the root element"), Step::Failed;
    const char *buf = m_buffer.get();
    const qsizetype nameStart = m_pos + 1;
    const qsizetype nameStop = nameEnd(nameStart);
    if (nameStop < 0)
        return Step::NeedMore;
    if (nameStop == nameStart)
        return fail("malformed tag"), Step::Failed;
    m_attributeCount = 0;
    qsizetype i = nameStop;
    for (;;) {
        // Remembered to insist on white space before an attribute: <a x="1"y="2"> fails. The tests
        // for '>' and '/' come first, since those need no space before them.
        const qsizetype beforeSpace = i;
        while (i < m_end && isSpace(buf[i]))
            ++i;
        if (i == m_end)
            return m_eof ? (fail("the document is cut off"), Step::Failed) : Step::NeedMore;
        if (buf[i] == '>' || buf[i] == '/') {
            bool empty = false;
            if (buf[i] == '/') {
                if (i + 1 == m_end)
                    return m_eof ? (fail("the document is cut off"), Step::Failed) : Step::NeedMore;
                if (buf[i + 1] != '>')
                    return fail("malformed tag"), Step::Failed;
                empty = true;
                ++i;
            }
            m_name = QByteArrayView(buf + nameStart, nameStop - nameStart);
            if (empty) {
                m_pendingEnd = true;
            } else {
                // The names of the open elements lie end to end in m_openNames, and m_openStarts
                // holds where each begins: inside <row><c> these are "rowc" and 0, 3. The name is
                // copied because the buffer moves on before the end tag comes.
                m_openStarts.push_back(qsizetype(m_openNames.size()));
                m_openNames.insert(m_openNames.end(), m_name.data(), m_name.data() + m_name.size());
            }
            m_rootSeen = true;
            m_pos = i + 1;
            token = Token::StartElement;
            return Step::Token;
        }
        if (i == beforeSpace)
            return fail("attributes must be separated by white space"), Step::Failed;
        Attribute attribute{};
        // Kept as an offset into the buffer, like the start of the value; attribute() turns both
        // into views when asked.
        attribute.nameStart = i;
        const qsizetype attributeNameStop = nameEnd(i);
        if (attributeNameStop < 0)
            return Step::NeedMore;
        if (attributeNameStop == i)
            return fail("malformed attribute"), Step::Failed;
        attribute.nameSize = attributeNameStop - i;
        i = attributeNameStop;
        while (i < m_end && isSpace(buf[i]))
            ++i;
        if (i == m_end)
            return m_eof ? (fail("the document is cut off"), Step::Failed) : Step::NeedMore;
        if (buf[i] != '=')
            return fail("malformed attribute"), Step::Failed;
        ++i;
        while (i < m_end && isSpace(buf[i]))
            ++i;
        if (i == m_end)
            return m_eof ? (fail("the document is cut off"), Step::Failed) : Step::NeedMore;
        const char quote = buf[i];
        if (quote != '"' && quote != '\'')
            return fail("attribute value without quotes"), Step::Failed;
        ++i;
        attribute.valueStart = i;
        attribute.plain = true;
        for (;;) {
            if (i == m_end)
                return m_eof ? (fail("the document is cut off"), Step::Failed) : Step::NeedMore;
            const char c = buf[i];
            // Only the quote that opened the value closes it; the other kind is ordinary text
            // inside.
            if (c == quote)
                break;
            if (c == '<')
                return fail("'<' in an attribute value"), Step::Failed;
            if (c == '&') {
                // The decoded bytes are thrown away here: this call checks the reference and finds
                // its end. attribute() decodes it later, and only for values that are asked for.
                char out[4];
                int outSize = 0;
                qsizetype after = 0;
                const Step step = scanReference(i, out, outSize, after);
                if (step != Step::Continue)
                    return step;
                attribute.plain = false;
                i = after;
                continue;
            }
            // These have to read as spaces, so the value can no longer be handed out as it stands
            // in the buffer.
            if (c == '\t' || c == '\n' || c == '\r')
                attribute.plain = false;
            ++i;
        }
        attribute.valueSize = i - attribute.valueStart;
        ++i; // the closing quote
        // Names are compared as written, prefix included, so a:x and b:x count as different
        // whatever the prefixes stand for.
        for (qsizetype k = 0; k < m_attributeCount; ++k) {
            const Attribute &other = m_attributes[size_t(k)];
            if (other.nameSize == attribute.nameSize
                && sameBytes(buf + other.nameStart, buf + attribute.nameStart, attribute.nameSize))
                return fail("an attribute is given twice"), Step::Failed;
        }
        // The list keeps its length from tag to tag, so a tag's attributes are stored in place.
        if (size_t(m_attributeCount) == m_attributes.size())
            m_attributes.push_back(attribute);
        else
            m_attributes[size_t(m_attributeCount)] = attribute;
        // Entries of m_attributes from this count on are left over from earlier tags, so readers
        // must go by the count and not by the size of the list.
        ++m_attributeCount;
    }
}

// Matches the end tag against the innermost open element, whose name runs from the last entry of
// m_openStarts to the end of m_openNames. As with a start tag, nothing is changed until the
// closing '>' has been found.
XmlScanner::Step XmlScanner::scanEndTag(Token &token)
{
    const char *buf = m_buffer.get();
    const qsizetype nameStart = m_pos + 2;
    const qsizetype nameStop = nameEnd(nameStart);
    if (nameStop < 0)
        return Step::NeedMore;
    if (nameStop == nameStart)
        return fail("malformed end tag"), Step::Failed;
    qsizetype i = nameStop;
    while (i < m_end && isSpace(buf[i]))
        ++i;
    if (i == m_end)
        return m_eof ? (fail("the document is cut off"), Step::Failed) : Step::NeedMore;
    if (buf[i] != '>')
        return fail("malformed end tag"), Step::Failed;
    const QByteArrayView name(buf + nameStart, nameStop - nameStart);
    if (m_openStarts.empty())
        return fail("an end tag without its start"), Step::Failed;
    const qsizetype openStart = m_openStarts.back();
    // The lengths are compared first, so sameBytes() cannot run past the shorter name.
    if (qsizetype(m_openNames.size()) - openStart != name.size()
        || !sameBytes(m_openNames.data() + openStart, name.data(), name.size()))
        return fail("an end tag does not match its start"), Step::Failed;
    m_openStarts.pop_back();
    m_openNames.resize(size_t(openStart));
    if (m_openStarts.empty())
        m_rootClosed = true;
    m_name = name;
    m_pos = i + 1;
    token = Token::EndElement;
    return Step::Token;
}

// The XML declaration at the start: version 1.x, an optional encoding that must be UTF-8, an
// optional standalone flag, in that order.
XmlScanner::Step XmlScanner::scanDeclaration(qsizetype at)
{
    const char *buf = m_buffer.get();
    // The whole declaration must be in the buffer before it is parsed. `close` counts from `at`,
    // as does the new m_pos at the end.
    const qsizetype close = QByteArrayView(buf + at, m_end - at).indexOf("?>");
    if (close < 0)
        return m_eof ? (fail("the document is cut off"), Step::Failed) : Step::NeedMore;
    const QByteArrayView body(buf + at + 5, close - 5); // after "<?xml"
    qsizetype i = 0;
    // Moves i only on success, so an optional part that is missing leaves the place untouched for
    // the next try. It gives false for a malformed part as well; that text then stays unread and
    // fails the test for leftovers at the end.
    auto pseudoAttribute = [&](const char *name, QByteArrayView &value) {
        const qsizetype start = i;
        while (i < body.size() && isSpace(body[i]))
            ++i;
        const qsizetype n = qsizetype(std::strlen(name));
        if (i == start || !body.sliced(i).startsWith(QByteArrayView(name, n))) {
            i = start;
            return false;
        }
        qsizetype j = i + n;
        while (j < body.size() && isSpace(body[j]))
            ++j;
        if (j == body.size() || body[j] != '=') {
            i = start;
            return false;
        }
        ++j;
        while (j < body.size() && isSpace(body[j]))
            ++j;
        if (j == body.size() || (body[j] != '"' && body[j] != '\'')) {
            i = start;
            return false;
        }
        const qsizetype valueEnd = body.indexOf(body[j], j + 1);
        if (valueEnd < 0) {
            i = start;
            return false;
        }
        value = body.sliced(j + 1, valueEnd - j - 1);
        i = valueEnd + 1;
        return true;
    };
    QByteArrayView version;
    // Needs at least one digit after "1.": "1.0" and "1.10" pass, "1." and "2.0" do not.
    if (!pseudoAttribute("version", version) || version.size() < 3 || !version.startsWith("1."))
        return fail("malformed XML declaration"), Step::Failed;
    for (const char c : version.sliced(2)) {
        if (c < '0' || c > '9')
            return fail("malformed XML declaration"), Step::Failed;
    }
    QByteArrayView encoding;
    if (pseudoAttribute("encoding", encoding)) {
        if (encoding.compare("UTF-8", Qt::CaseInsensitive) != 0)
            return fail("an encoding other than UTF-8"), Step::Failed;
    }
    QByteArrayView standalone;
    if (pseudoAttribute("standalone", standalone) && standalone != "yes" && standalone != "no")
        return fail("malformed XML declaration"), Step::Failed;
    while (i < body.size() && isSpace(body[i]))
        ++i;
    // Catches unknown parts and a wrong order too: with standalone before encoding, the encoding
    // is still unread here.
    if (i != body.size())
        return fail("malformed XML declaration"), Step::Failed;
    m_pos = at + close + 2;
    return Step::Continue;
}

// Entered in two ways: from scanMarkup() at "<?", where the target is checked, and from next() in
// its own mode, to go on skipping the body after a refill.
XmlScanner::Step XmlScanner::scanProcessingInstruction()
{
    const char *buf = m_buffer.get();
    if (m_mode == Mode::Content) {
        const qsizetype targetStart = m_pos + 2;
        const qsizetype targetStop = nameEnd(targetStart);
        if (targetStop < 0)
            return Step::NeedMore;
        if (targetStop == targetStart)
            return fail("malformed processing instruction"), Step::Failed;
        const QByteArrayView target(buf + targetStart, targetStop - targetStart);
        // The target "xml" is reserved in any case: only the lower-case form is accepted, and only
        // at the very start, where it is the XML declaration.
        if (target.compare("xml", Qt::CaseInsensitive) == 0) {
            if (target != "xml" || !m_atDocumentStart)
                return fail("an XML declaration out of place"), Step::Failed;
            return scanDeclaration(m_pos);
        }
        if (targetStop == m_end)
            return m_eof ? (fail("the document is cut off"), Step::Failed) : Step::NeedMore;
        if (!isSpace(buf[targetStop]) && buf[targetStop] != '?')
            return fail("malformed processing instruction"), Step::Failed;
        // From here on the body is dropped as it is read, so its length does not make the buffer
        // grow.
        m_pos = targetStop;
        m_mode = Mode::ProcessingInstruction;
    }
    const qsizetype close = QByteArrayView(buf + m_pos, m_end - m_pos).indexOf("?>");
    if (close < 0) {
        // Keeps a final '?' that may begin the end.
        if (m_end > m_pos && buf[m_end - 1] == '?')
            m_pos = m_end - 1;
        else
            m_pos = m_end;
        return Step::NeedMore;
    }
    m_pos += close + 2;
    m_mode = Mode::Content;
    return Step::Continue;
}

// Jumps from dash to dash. Text without one is dropped at once, so m_pos stays behind only for a
// dash whose meaning is still open.
XmlScanner::Step XmlScanner::scanComment()
{
    const char *buf = m_buffer.get();
    qsizetype i = m_pos;
    for (;;) {
        const void *dash = std::memchr(buf + i, '-', size_t(m_end - i));
        if (!dash) {
            m_pos = m_end;
            return Step::NeedMore;
        }
        i = static_cast<const char *>(dash) - buf;
        // Three bytes are needed to tell "-->" from a forbidden "--" and from a single dash.
        if (m_end - i < 3 && !m_eof) {
            m_pos = i;
            return Step::NeedMore;
        }
        if (i + 1 < m_end && buf[i + 1] == '-') {
            if (i + 2 < m_end && buf[i + 2] == '>') {
                m_pos = i + 3;
                m_mode = Mode::Content;
                return Step::Continue;
            }
            // This also refuses a comment that ends in "--->", because its first two dashes are
            // followed by a third and not by '>'.
            if (i + 2 < m_end)
                return fail("\"--\" inside a comment"), Step::Failed;
            // Only reached at the end of the input; next() then reports the document as cut off,
            // since the mode is still Comment.
            m_pos = i;
            return Step::NeedMore;
        }
        ++i;
    }
}

// Hands out the section as one or more text tokens, which the caller has to join; an empty section
// gives none. '<' and '&' have no meaning here, only ']' and CR are looked at.
XmlScanner::Step XmlScanner::scanCData(Token &token)
{
    const char *buf = m_buffer.get();
    if (buf[m_pos] == '\r')
        return lineEnd(token);
    if (buf[m_pos] == ']') {
        if (m_end - m_pos < 3 && !m_eof)
            return Step::NeedMore;
        if (startsWith(buf + m_pos, buf + m_end, "]]>")) {
            m_pos += 3;
            m_mode = Mode::Content;
            return Step::Continue;
        }
        // A ']' that does not begin the end is given out alone, and the scan goes on with the next
        // byte. So "]]]>" yields one ']' and then closes the section.
        m_text = QByteArrayView(buf + m_pos, 1);
        ++m_pos;
        token = Token::Text;
        return Step::Token;
    }
    qsizetype i = m_pos;
    while (i < m_end && buf[i] != ']' && buf[i] != '\r')
        ++i;
    m_text = QByteArrayView(buf + m_pos, i - m_pos);
    m_pos = i;
    token = Token::Text;
    return Step::Token;
}

// A carriage return, alone or before a line feed, reads as one line feed.
XmlScanner::Step XmlScanner::lineEnd(Token &token)
{
    // A CR as the last byte read has to wait for the next one: a CR LF pair split between two
    // chunks would otherwise give two line feeds.
    if (m_pos + 1 == m_end && !m_eof)
        return Step::NeedMore;
    m_pos += m_pos + 1 < m_end && m_buffer[m_pos + 1] == '\n' ? 2 : 1;
    // Kept in a member, not a local, because m_text still points at it after the return.
    m_scratch[0] = '\n';
    m_text = QByteArrayView(m_scratch, 1);
    token = Token::Text;
    return Step::Token;
}

// One stretch of text may arrive as several tokens: "a&amp;b" gives "a", "&" and "b". Plain runs
// also stop at the end of the bytes read instead of asking for more, so long text does not make
// the buffer grow.
XmlScanner::Step XmlScanner::scanContentText(Token &token)
{
    const char *buf = m_buffer.get();
    if (m_openStarts.empty()) {
        // Outside the root element only white space may stand between markup.
        qsizetype i = m_pos;
        while (i < m_end && isSpace(buf[i]))
            ++i;
        // Moved past the white space even at the end of the bytes read; next() then finds nothing
        // left and refills. Anything but '<' fails here, including a reference to a space.
        m_pos = i;
        if (i < m_end && buf[i] != '<')
            return fail("text outside the root element"), Step::Failed;
        return Step::Continue;
    }
    const char c = buf[m_pos];
    if (c == '&') {
        int size = 0;
        qsizetype after = 0;
        const Step step = scanReference(m_pos, m_scratch, size, after);
        if (step != Step::Continue)
            return step;
        // The decoded character is not looked at again, so &#13; stays a CR and &lt; does not
        // begin a tag.
        m_text = QByteArrayView(m_scratch, size);
        m_pos = after;
        token = Token::Text;
        return Step::Token;
    }
    if (c == '\r')
        return lineEnd(token);
    if (c == ']') {
        if (m_end - m_pos < 3 && !m_eof)
            return Step::NeedMore;
        if (startsWith(buf + m_pos, buf + m_end, "]]>"))
            return fail("\"]]>\" in text"), Step::Failed;
        m_text = QByteArrayView(buf + m_pos, 1);
        ++m_pos;
        token = Token::Text;
        return Step::Token;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(buf);
    // The first byte is known to be ordinary, as '<' was ruled out by next() and the other stops
    // above, so each run holds at least one byte.
    qsizetype i = m_pos + 1;
    while (i < m_end && !textStops.stop[p[i]])
        ++i;
    m_text = QByteArrayView(buf + m_pos, i - m_pos);
    m_pos = i;
    token = Token::Text;
    return Step::Token;
}

// Decodes the reference whose '&' is at `at` into `out`, which needs room for four bytes, and sets
// `after` to the offset behind the ';'. It leaves m_pos alone, so the same code serves text, the
// check of a tag and the later decoding of its attributes.
XmlScanner::Step XmlScanner::scanReference(qsizetype at, char *out, int &outSize, qsizetype &after)
{
    const char *buf = m_buffer.get();
    qsizetype i = at + 1;
    auto needMore = [&] { return m_eof ? (fail("the document is cut off"), Step::Failed) : Step::NeedMore; };
    if (i == m_end)
        return needMore();
    if (buf[i] == '#') {
        ++i;
        if (i == m_end)
            return needMore();
        const bool hex = buf[i] == 'x';
        if (hex)
            ++i;
        const qsizetype digitsStart = i;
        char32_t value = 0;
        for (;; ++i) {
            if (i == m_end)
                return needMore();
            const char c = buf[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            // For &#x41; the value goes from 4 to 4 * 16 + 1 = 65, the letter A.
            value = value * (hex ? 16 : 10) + char32_t(digit);
            // Tested after every digit, so the value is at most 0x10FFFF before it is multiplied
            // and cannot overflow 32 bits, however many digits follow.
            if (value > 0x10FFFF)
                return fail("a character reference out of range"), Step::Failed;
        }
        // Refuses references without digits, such as &#; and &#x;, and any other character before
        // the ';'.
        if (i == digitsStart || buf[i] != ';')
            return fail("malformed character reference"), Step::Failed;
        if (!isXmlChar(value))
            return fail("a character reference to a character XML does not allow"), Step::Failed;
        outSize = encodeUtf8(value, out);
        after = i + 1;
        return Step::Continue;
    }
    const qsizetype nameStop = nameEnd(i);
    if (nameStop < 0)
        return needMore();
    if (nameStop == m_end)
        return needMore();
    if (nameStop == i || buf[nameStop] != ';')
        return fail("malformed reference"), Step::Failed;
    const QByteArrayView name(buf + i, nameStop - i);
    char c;
    if (name == "amp")
        c = '&';
    else if (name == "lt")
        c = '<';
    else if (name == "gt")
        c = '>';
    else if (name == "quot")
        c = '"';
    else if (name == "apos")
        c = '\'';
    else
        return fail("a reference to an undeclared entity"), Step::Failed;
    out[0] = c;
    outSize = 1;
    after = nameStop + 1;
    return Step::Continue;
}

// Looks up an attribute of the start tag just returned; it must be called before the next next(),
// which may move the buffer under the stored offsets. No value means the attribute is absent,
// while an empty one gives an empty view. Decoded values share m_decoded, so asking for another
// attribute may overwrite the last result. The name is compared as written, prefix included.
std::optional<QByteArrayView> XmlScanner::attribute(QByteArrayView qualifiedName)
{
    const char *buf = m_buffer.get();
    for (qsizetype k = 0; k < m_attributeCount; ++k) {
        const Attribute &a = m_attributes[size_t(k)];
        if (a.nameSize != qualifiedName.size() || !sameBytes(buf + a.nameStart, qualifiedName.data(), a.nameSize))
            continue;
        const QByteArrayView raw(buf + a.valueStart, a.valueSize);
        if (a.plain)
            return raw;
        // Checked when the tag was read; here only decoded. Each white-space character reads
        // as a space, a CR LF pair as one.
        m_decoded.resize(0);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '&') {
                char out[4];
                int size = 0;
                qsizetype after = 0;
                // The result is not tested, because this reference was already accepted while the
                // tag was read and lies wholly in the buffer.
                scanReference(a.valueStart + i, out, size, after);
                m_decoded.append(out, size);
                // `after` is a buffer offset, turned back into an index in `raw`, less one for the
                // loop's own step. In "a&lt;b" the '&' is at 1 and the reference ends before 5, so
                // i becomes 4 and the loop goes on with 'b'. A decoded &#10; thus stays a line
                // feed and does not become a space.
                i = after - a.valueStart - 1;
            } else if (c == '\r') {
                m_decoded.append(' ');
                if (i + 1 < raw.size() && raw[i + 1] == '\n')
                    ++i;
            } else if (c == '\t' || c == '\n') {
                m_decoded.append(' ');
            } else {
                m_decoded.append(c);
            }
        }
        return QByteArrayView(m_decoded);
    }
    return std::nullopt;
}
