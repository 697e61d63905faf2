#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

#include <memory>
#include <optional>
#include <vector>

// A strict, minimal XML reader for the large parts of a workbook, pulled token by token from a
// device that it reads in chunks, so a part is never held whole. It checks well-formedness (tag
// nesting, attribute syntax, names, references, characters, a single root) and refuses what a
// workbook part never needs: any document type declaration, and any encoding but UTF-8. Without
// a document type no entity can be declared, so only the five predefined entities and character
// references are expanded. Texts are handed out as UTF-8 bytes, line ends normalised to "\n",
// references decoded and CDATA sections read as text; namespaces are not processed.
class XmlScanner
{
public:
    enum class Token {
        StartElement, // name() and attribute() describe the tag; an empty tag is followed by its EndElement
        EndElement,   // name()
        Text,         // text(): one piece of character data; a text node may come in several pieces
        EndDocument,  // the document ended well-formed; returned again by every later call
        Error,        // not well-formed, not UTF-8, or the device failed; returned again by every later call
    };

    // Reads `device` in chunks of `chunkSize` bytes (small chunks serve tests of chunk boundaries).
    explicit XmlScanner(QIODevice *device, qint64 chunkSize = 64 * 1024);
    ~XmlScanner();
    XmlScanner(const XmlScanner &) = delete;
    XmlScanner &operator=(const XmlScanner &) = delete;

    Token next();

    // The views below are valid until the next call of next().

    // The qualified name of the current element, as written.
    QByteArrayView name() const { return m_name; }
    // The name without its namespace prefix: "c" for both "c" and "x:c". Names are short, and
    // this is asked for every tag, so it is a plain loop here rather than a call.
    QByteArrayView localName() const
    {
        for (qsizetype i = m_name.size(); i-- > 0;) {
            if (m_name.data()[i] == ':')
                return QByteArrayView(m_name.data() + i + 1, m_name.size() - i - 1);
        }
        return m_name;
    }
    QByteArrayView text() const { return m_text; }
    // The value of the current start tag's attribute with exactly this qualified name, its
    // references decoded and white space normalised; nothing when the tag has no such attribute.
    std::optional<QByteArrayView> attribute(QByteArrayView qualifiedName);

    // Why the document was refused; empty unless next() returned Error.
    const char *errorString() const { return m_error ? m_error : ""; }

private:
    enum class Mode { Content, Comment, ProcessingInstruction, CData };
    enum class Step { Token, Continue, NeedMore, Failed };

    struct Attribute
    {
        qsizetype nameStart, nameSize;   // in the buffer
        qsizetype valueStart, valueSize; // raw, between the quotes
        bool plain;                      // nothing to decode or normalise
    };

    bool refill();
    Step scanMarkup(Token &token);
    Step scanStartTag(Token &token);
    Step scanEndTag(Token &token);
    Step scanDeclaration(qsizetype at);
    Step scanContentText(Token &token);
    Step lineEnd(Token &token);
    Step scanComment();
    Step scanProcessingInstruction();
    Step scanCData(Token &token);
    // A reference at `at` (its '&'): its UTF-8 bytes into `out`, the index past its ';' into `after`.
    Step scanReference(qsizetype at, char *out, int &outSize, qsizetype &after);
    qsizetype nameEnd(qsizetype at) const; // -1: needs more input; `at`: no name there
    Token fail(const char *reason);
    Token finishDocument();

    QIODevice *m_device;
    qint64 m_chunkSize;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity = 0;
    qsizetype m_pos = 0;       // next byte to scan
    qsizetype m_end = 0;       // end of the checked bytes, which are all the scanner looks at
    qsizetype m_filled = 0;    // end of the bytes read (an incomplete UTF-8 sequence may follow m_end)
    bool m_eof = false;
    bool m_bomChecked = false;
    bool m_atDocumentStart = true; // nothing but a byte-order mark has been scanned
    bool m_rootSeen = false;
    bool m_rootClosed = false;
    bool m_pendingEnd = false; // an empty tag's EndElement is due
    Mode m_mode = Mode::Content;
    const char *m_error = nullptr;
    Token m_final = Token::Error;
    bool m_done = false;

    std::vector<char> m_openNames;        // the names of the open elements, one after another
    std::vector<qsizetype> m_openStarts;  // where each open element's name starts in m_openNames
    std::vector<Attribute> m_attributes;  // the current tag's are the first m_attributeCount
    qsizetype m_attributeCount = 0;
    QByteArray m_decoded;                 // a decoded attribute value
    char m_scratch[4];                    // a decoded reference, or "\n"

    QByteArrayView m_name;
    QByteArrayView m_text;
};
