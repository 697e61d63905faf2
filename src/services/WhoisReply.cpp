// Reading a WHOIS reply (WhoisClient::parse).
//
// WHOIS has no format: every registry prints its own. What they share, and what this reader
// relies on:
// - A field is a label and a value: "Registrar: X", "Registrar   : X", "registrar.....: X",
//   "[Name Server]  ns1.example.jp", "a. [Domain Name]  EXAMPLE.CO.JP". Labels are compared
//   lowercased with blank runs collapsed and leader dots dropped.
// - A label without a value (or a known heading word alone on a line, such as "Nameservers") opens
//   a block that lasts to the next blank line: its unlabelled lines are the heading's values (one
//   name server per line, the registrar's name on the first line), and inside a registrar block
//   "Name:" and "Organization:" name the registrar. Blocks under other headings (the registrant,
//   contacts) give nothing of their own.
// - A reply may hold more than one answer: a referral server's preamble about the extension
//   ("domain: COM", its "nserver:" and "status: ACTIVE") before the registry's, or the registry's
//   answer followed by the registrar's. A line naming another domain starts a section that is
//   not about ours; a second line naming ours starts a second answer, which only fills what the
//   first left empty.
// - The verdict: any registration field of the domain's own answer makes it registered. Without
//   one, a not-found statement makes it available, but only where registries put it: a status
//   value ("Status: free", "query_status: 220 Available") or a line that opens a paragraph and
//   starts with the statement ("No match for", "NOT FOUND", "example.nl is free"). The same words
//   inside a sentence of the terms of use count for nothing. A refusal (rate limits, quotas,
//   "Status: invalid") is an error carrying the registry's own line; a reserved name is
//   unavailable; anything else is an error, never a registration.

#include "WhoisClient.h"

#include "Clock.h"
#include "RegistryDate.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

enum class Field { domain, registrar, expiresAt, createdAt, updatedAt, statuses, nameservers, verdictStatus };

// What the unlabelled lines and the "name:"-style lines after a heading mean.
enum class Block { none, other, contact, domain, registrar, nameservers, statuses, createdAt, expiresAt, updatedAt };

// Headings of the holder's and the contacts' blocks: their "State:" is a province and their
// "Changed:" a contact's date, never the domain's.
bool isContactHeading(const QString &label)
{
    static const QStringList words{QStringLiteral("registrant"), QStringLiteral("holder"), QStringLiteral("admin"),
                                   QStringLiteral("administrative"), QStringLiteral("tech"), QStringLiteral("technical"),
                                   QStringLiteral("billing"), QStringLiteral("owner"), QStringLiteral("contact"),
                                   QStringLiteral("on-site")};
    const QString first = label.section(QLatin1Char(' '), 0, 0);
    return words.contains(first);
}

struct Line
{
    QString text;      // trimmed
    bool blank = true;
    bool comment = false;
    bool labelled = false;
    QString label;     // normalised
    QString value;     // trimmed
};

QString collapsedBlanks(const QString &text)
{
    return text.simplified();
}

// Lines split at every line-break character, CR LF counting as one; empty lines kept, since a
// blank line ends a block.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text.at(i).unicode()) {
        case 0x0d:
            lines.append(text.mid(start, i - start));
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
            break;
        case 0x0a: case 0x0b: case 0x0c: case 0x85: case 0x2028: case 0x2029:
            lines.append(text.mid(start, i - start));
            start = i + 1;
            break;
        default:
            break;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QString normalisedLabel(const QString &label)
{
    static const QRegularExpression itemPrefix(QStringLiteral(R"(^[a-z]\.\s+)"));
    QString normalised = collapsedBlanks(label.toLower());
    normalised.remove(itemPrefix);
    while (normalised.endsWith(QLatin1Char('.')) || normalised.endsWith(QLatin1Char(' ')))
        normalised.chop(1);
    return normalised;
}

Line readLine(const QString &raw)
{
    Line line;
    line.text = raw.trimmed();
    line.blank = line.text.isEmpty();
    if (line.blank)
        return line;
    const QChar first = line.text.at(0);
    if (first == QLatin1Char('%') || first == QLatin1Char('#') || line.text.startsWith(QLatin1String(">>>"))
        || line.text.startsWith(QLatin1String("--"))) {
        line.comment = true;
        return line;
    }
    // "** Domain Name: x" (a heading style), and "Record expires on 2025-01-01 (YYYY-MM-DD)".
    static const QRegularExpression stars(QStringLiteral(R"(^\*+\s+)"));
    line.text.remove(stars);
    static const QRegularExpression recordDate(QStringLiteral(R"(^(record (?:expires|created) on)\s+(\d.*)$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (const auto match = recordDate.match(line.text); match.hasMatch()) {
        line.labelled = true;
        line.label = normalisedLabel(match.captured(1));
        line.value = match.captured(2).trimmed();
        return line;
    }
    static const QRegularExpression bracketed(QStringLiteral(R"(^(?:[a-z]\.\s*)?\[([^\]]+)\]\s*(.*)$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const auto match = bracketed.match(line.text); match.hasMatch()) {
        line.labelled = true;
        line.label = normalisedLabel(match.captured(1));
        line.value = match.captured(2).trimmed();
        return line;
    }
    const qsizetype colon = line.text.indexOf(QLatin1Char(':'));
    // "https://..." is a value, not a label.
    if (colon > 0 && !QStringView(line.text).mid(colon + 1).startsWith(QLatin1String("//"))) {
        line.labelled = true;
        line.label = normalisedLabel(line.text.left(colon));
        line.value = line.text.mid(colon + 1).trimmed();
    }
    return line;
}

const QHash<QString, Field> &fieldLabels()
{
    static const QHash<QString, Field> labels = [] {
        QHash<QString, Field> table;
        const auto add = [&table](Field field, std::initializer_list<const char16_t *> names) {
            for (const char16_t *name : names)
                table.insert(QString::fromUtf16(name), field);
        };
        add(Field::domain, {u"domain", u"domain name", u"domain_name", u"domainname"});
        add(Field::registrar, {u"registrar", u"registrar name", u"sponsoring registrar", u"registrar_name",
                               u"authorized agency", u"registration service provider"});
        add(Field::expiresAt, {u"record expires on", u"registry expiry date", u"registrar registration expiration date", u"expiry date",
                               u"expiration date", u"expires", u"paid-till", u"expire date", u"expire", u"expires on",
                               u"expiration time", u"renewal date", u"domain_datebilleduntil", u"valid until",
                               u"registry expiration date", u"domain expiration date", u"有効期限"});
        add(Field::createdAt, {u"record created on", u"first registration date", u"creation date", u"created", u"registered on", u"registration time", u"registered",
                               u"created on", u"registration date", u"registered date", u"domain_dateregistered",
                               u"record created", u"domain registration date", u"登録年月日"});
        add(Field::updatedAt, {u"updated date", u"last updated", u"changed", u"last-update", u"last update",
                               u"last modified", u"last-modified", u"modified", u"updated", u"last updated date",
                               u"domain_datelastmodified", u"last updated on", u"最終更新"});
        add(Field::statuses, {u"domain status", u"status", u"state", u"eppstatus", u"状態"});
        add(Field::nameservers, {u"name server", u"nserver", u"nameserver", u"nameservers", u"name servers",
                                 u"domain nameservers", u"domain servers", u"dns servers", u"domain servers in listed order"});
        add(Field::verdictStatus, {u"query_status"});
        return table;
    }();
    return labels;
}

std::optional<Field> fieldOfLabel(const QString &label)
{
    const auto it = fieldLabels().constFind(label);
    if (it != fieldLabels().constEnd())
        return it.value();
    static const QRegularExpression numberedNameserver(QStringLiteral(R"(^ns_name_\d+$)"));
    if (numberedNameserver.match(label).hasMatch())
        return Field::nameservers;
    return std::nullopt;
}

// The block a heading opens. Unknown headings (registrant, contacts) open a block too, so that
// their "Name:" lines are never taken for anything.
Block blockOfHeading(const QString &label)
{
    const auto field = fieldOfLabel(label);
    if (field == Field::domain)
        return Block::domain;
    if (!field && isContactHeading(label))
        return Block::contact;
    if (field == Field::registrar || label == QLatin1String("registrar information"))
        return Block::registrar;
    if (field == Field::nameservers || label == QLatin1String("dns") || label.contains(QLatin1String("name server"))
        || label.contains(QLatin1String("nameserver")) || label.contains(QLatin1String("domain servers")))
        return Block::nameservers;
    if (field == Field::statuses || label == QLatin1String("flags"))
        return Block::statuses;
    if (field == Field::createdAt)
        return Block::createdAt;
    if (field == Field::expiresAt)
        return Block::expiresAt;
    if (field == Field::updatedAt)
        return Block::updatedAt;
    return Block::other;
}

// A heading word alone on a line ("Nameservers", "Registrar", "Primary Name Server").
std::optional<Block> bareHeading(const Line &line)
{
    if (line.labelled || line.comment || line.text.contains(QLatin1Char('.')))
        return std::nullopt;
    const Block block = blockOfHeading(normalisedLabel(line.text));
    if (block != Block::registrar && block != Block::nameservers && block != Block::statuses
        && block != Block::contact)
        return std::nullopt;
    return block;
}

bool isHostName(const QString &word)
{
    static const QRegularExpression host(QStringLiteral(R"(^[\w-]+(\.[\w-]+)+\.?$)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return host.match(word).hasMatch();
}

QString firstWord(const QString &value)
{
    const QStringList pieces = value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? value : pieces.first();
}

// The name a registry echoes, in a comparable form: lowercased, unquoted, without the root dot,
// internationalised names in their ASCII form.
QString comparableName(const QString &text)
{
    QString name = firstWord(text.trimmed()).toLower();
    static const QRegularExpression quotes(QStringLiteral(R"(^["'“]+|["'”]+$)"));
    name.remove(quotes);
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    const QString ace = QString::fromLatin1(QUrl::toAce(name));
    return ace.isEmpty() ? name : ace.toLower();
}

QString cleanedRegistrar(QString value)
{
    // Nominet appends the registrar's tag; some registries the registrar's site.
    static const QRegularExpression tag(QStringLiteral(R"(\s*\[tag\s*=[^\]]*\]\s*$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression site(QStringLiteral(R"(\s*\((?:https?://|www\.)[^)]*\)\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    value.remove(tag);
    value.remove(site);
    return value.trimmed();
}

// A status value, lowercased with blanks collapsed and a leading reply code ("220 ") dropped.
QString statusPhrase(const QString &value)
{
    static const QRegularExpression code(QStringLiteral(R"(^\d{3}\s+)"));
    QString phrase = collapsedBlanks(value.toLower());
    phrase.remove(code);
    while (phrase.endsWith(QLatin1Char('.')) || phrase.endsWith(QLatin1Char('!')))
        phrase.chop(1);
    return phrase;
}

bool isFreeStatus(const QString &phrase)
{
    static const QStringList free{
        QStringLiteral("free"), QStringLiteral("available"), QStringLiteral("no object found"),
        QStringLiteral("not found"), QStringLiteral("not registered"), QStringLiteral("available for registration"),
        QStringLiteral("unregistered")};
    return free.contains(phrase);
}

bool isReservedStatus(const QString &phrase)
{
    return phrase == QLatin1String("reserved") || phrase == QLatin1String("blocked");
}

bool isRefusedStatus(const QString &phrase)
{
    return phrase == QLatin1String("invalid");
}

// The line's text as a statement: lowercased, blanks collapsed, comment markers, quotes and an
// error code in front ("%ERROR:101: ") dropped.
QString statement(const QString &text)
{
    static const QRegularExpression markers(QStringLiteral(R"(^[%#>*:;\-\s"'\[]+)"));
    static const QRegularExpression errorCode(QStringLiteral(R"(^(?:error\s*:?\s*)?\d+\s*:\s*)"));
    QString phrase = collapsedBlanks(text.toLower());
    phrase.remove(markers);
    phrase.remove(errorCode);
    return phrase;
}

// A not-found statement at the start of a line.
bool isNotFoundStatement(const QString &phrase)
{
    static const QRegularExpression opening(QStringLiteral(
        R"(^(?:no match|not found|no data found|no entries found|no entry found|no object found|domain not found|)"
        R"(object not found|nothing found|no information available|no matching record|no records? found|)"
        R"(no such domain|no found|object_not_found|the queried object does not exist|we do not have an entry|)"
        R"(not registered|status: (?:free|available)\b|\d{3} (?:available|free)\b|(?:available|free)\.?$))"));
    // "example.nl is free", "This domain name has not been registered.",
    // "The requested domain was not found in the Registry", "domain "x.se" not found". The
    // subject is required: without it any sentence starting "free" would do.
    static const QRegularExpression subject(QStringLiteral(
        R"(^(?<words>(?:the |this )?(?:requested |queried )?(?:domain(?: name)?|object)\s+)?)"
        R"((?<name>["“']?[\w-]+(?:\.[\w-]+)+["”']?\s+)?)"
        R"((?:is |was |has )?(?:not found|not been registered|not registered|free|)"
        R"(available for registration|does not exist)\b)"),
        QRegularExpression::UseUnicodePropertiesOption);
    if (opening.match(phrase).hasMatch())
        return true;
    const auto match = subject.match(phrase);
    return match.hasMatch() && (match.hasCaptured(u"words") || match.hasCaptured(u"name"));
}

bool isRefusal(const QString &phrase)
{
    static const QStringList refusals{
        QStringLiteral("limit exceeded"), QStringLiteral("limit reached"), QStringLiteral("quota exceeded"),
        QStringLiteral("exceeded the"), QStringLiteral("exceeded your"), QStringLiteral("queries exceeded"),
        QStringLiteral("too many"), QStringLiteral("try again later"), QStringLiteral("try again in"),
        QStringLiteral("please wait"), QStringLiteral("access denied"), QStringLiteral("access control limit"),
        QStringLiteral("permission denied"), QStringLiteral("rate limit"), QStringLiteral("connection refused"),
        QStringLiteral("excessive querying"), QStringLiteral("temporarily unavailable"),
        QStringLiteral("service unavailable"), QStringLiteral("blacklisted"), QStringLiteral("you have been blocked"),
        QStringLiteral("your ip"), QStringLiteral("invalid query"), QStringLiteral("invalid request"),
        QStringLiteral("syntax error"), QStringLiteral("malformed"), QStringLiteral("internal error"),
        QStringLiteral("server error"), QStringLiteral("timed out"), QStringLiteral("temporarily restricted"),
        QStringLiteral("not permitted")};
    return std::any_of(refusals.begin(), refusals.end(), [&](const QString &r) { return phrase.contains(r); });
}

bool isReservedStatement(QString phrase)
{
    phrase.remove(QLatin1String("all rights reserved"));
    phrase.remove(QLatin1String("rights reserved"));
    static const QStringList reserved{QStringLiteral("reserved"), QStringLiteral("not available for registration"),
                                      QStringLiteral("cannot be registered"), QStringLiteral("blocked")};
    return std::any_of(reserved.begin(), reserved.end(), [&](const QString &r) { return phrase.contains(r); });
}

// The registry's own words, for an error message.
QString registryLine(const QString &text)
{
    static const QRegularExpression markers(QStringLiteral(R"(^[%#>*\s]+)"));
    QString line = text;
    line.remove(markers);
    return line.trimmed().left(300);
}

// One answer about the domain.
struct Answer
{
    std::optional<QString> registrar;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> expiresAt;
    std::optional<QDateTime> updatedAt;
    QStringList statuses;
    QStringList nameservers;
    bool evidence = false; // a registration field was seen, readable or not

    bool isEmpty() const
    {
        return !evidence && !registrar && !createdAt && !expiresAt && !updatedAt && statuses.isEmpty()
            && nameservers.isEmpty();
    }
};

struct Reading
{
    Reading() { answers.emplaceBack(); }

    QList<Answer> answers; // never empty
    bool ownDomainSeen = false;
    bool free = false;
    std::optional<QString> refusal;
    bool reserved = false;
};

class ReplyReader
{
public:
    // `strictSections`: a line naming any other domain starts a section that is not ours. Without
    // it only the extension's own record (a referral preamble) is set aside.
    ReplyReader(const QString &domain, bool strictSections)
        : m_domain(comparableName(domain))
        , m_strict(strictSections)
    {
    }

    Reading read(const QList<Line> &lines)
    {
        for (const Line &line : lines)
            take(line);
        return m_reading;
    }

private:
    Answer &answer() { return m_reading.answers.last(); }

    void take(const Line &line)
    {
        if (line.blank || line.comment) {
            if (line.blank)
                m_block = Block::none;
            return;
        }
        if (!line.labelled) {
            if (const auto heading = bareHeading(line)) {
                m_block = *heading;
                m_blockNamedRegistrar = false;
                return;
            }
            unlabelled(line);
            return;
        }
        if (line.value.isEmpty()) {
            m_block = blockOfHeading(line.label);
            m_blockNamedRegistrar = false;
            return;
        }
        if (inBlockLabel(line))
            return;
        const auto field = fieldOfLabel(line.label);
        if (!field)
            return;
        if (*field == Field::domain) {
            domainLine(line.value);
            return;
        }
        if (*field == Field::verdictStatus) {
            statusVerdict(line, statusPhrase(line.value));
            return;
        }
        if (m_foreign)
            return;
        if (m_block == Block::contact && *field != Field::registrar && *field != Field::nameservers)
            return;
        apply(*field, line);
    }

    // "Name:" and the like, which mean something only under their heading.
    bool inBlockLabel(const Line &line)
    {
        const QString &label = line.label;
        switch (m_block) {
        case Block::domain:
            if (label == QLatin1String("name")) {
                domainLine(line.value);
                return true;
            }
            return false;
        case Block::registrar:
            if (label == QLatin1String("organization") || label == QLatin1String("organisation")
                || label == QLatin1String("org") || label == QLatin1String("organization name")) {
                // The organisation is the registrar's name; "Name" may be its handle.
                if (!m_foreign && (!answer().registrar || m_blockNamedRegistrar))
                    setRegistrar(line.value, true);
                return true;
            }
            if (label == QLatin1String("name")) {
                if (!m_foreign && !answer().registrar)
                    setRegistrar(line.value, true);
                return true;
            }
            return false;
        case Block::nameservers:
            if (label == QLatin1String("hostname") || label == QLatin1String("host name")
                || label == QLatin1String("host") || label == QLatin1String("name")) {
                if (!m_foreign)
                    addNameserver(line.value);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    void unlabelled(const Line &line)
    {
        switch (m_block) {
        case Block::domain:
            domainLine(line.text);
            m_block = Block::other;
            break;
        case Block::registrar:
            if (!m_foreign && !answer().registrar && !m_blockNamedRegistrar)
                setRegistrar(line.text, true);
            m_blockNamedRegistrar = true;
            break;
        case Block::nameservers:
            if (!m_foreign && isHostName(firstWord(line.text).toLower()))
                addNameserver(line.text);
            break;
        case Block::statuses:
            if (!m_foreign)
                addStatus(line);
            break;
        case Block::createdAt:
        case Block::expiresAt:
        case Block::updatedAt:
            // "First registration date:" with the date on the line below.
            if (!m_foreign) {
                Line value = line;
                value.value = line.text;
                apply(m_block == Block::createdAt   ? Field::createdAt
                      : m_block == Block::expiresAt ? Field::expiresAt
                                                    : Field::updatedAt,
                      value);
            }
            m_block = Block::other;
            break;
        case Block::none:
        case Block::other:
        case Block::contact:
            break;
        }
    }

    void domainLine(const QString &value)
    {
        const QString name = comparableName(value);
        if (name.isEmpty())
            return;
        if (name == m_domain) {
            // A second answer about the domain (the registrar's after the registry's).
            if (m_reading.ownDomainSeen && !answer().isEmpty())
                m_reading.answers.emplaceBack();
            m_reading.ownDomainSeen = true;
            m_foreign = false;
            return;
        }
        const bool extensionRecord = m_domain.endsWith(QLatin1Char('.') + name);
        m_foreign = m_strict || extensionRecord;
    }

    void apply(Field field, const Line &line)
    {
        // Placeholders some registries print in empty fields say nothing about a registration.
        static const QStringList placeholders{QStringLiteral("n/a"), QStringLiteral("-"), QStringLiteral("none"),
                                              QStringLiteral("null")};
        if (field != Field::statuses && placeholders.contains(line.value.toLower()))
            return;
        Answer &current = answer();
        // Unlabelled lines after a name server line are more servers only until another field.
        if (field != Field::nameservers && m_block == Block::nameservers)
            m_block = Block::other;
        switch (field) {
        case Field::registrar:
            current.evidence = true;
            if (!current.registrar)
                setRegistrar(line.value, false);
            m_block = Block::other;
            break;
        case Field::expiresAt:
            current.evidence = true;
            if (!current.expiresAt)
                current.expiresAt = RegistryDate::parse(line.value);
            break;
        case Field::createdAt:
            current.evidence = true;
            if (!current.createdAt)
                current.createdAt = RegistryDate::parse(line.value);
            break;
        case Field::updatedAt:
            current.evidence = true;
            if (!current.updatedAt)
                current.updatedAt = RegistryDate::parse(line.value);
            break;
        case Field::statuses:
            addStatus(line);
            break;
        case Field::nameservers:
            addNameserver(line.value);
            // Some registries list the other servers on the lines below, without a label.
            m_block = Block::nameservers;
            break;
        case Field::domain:
        case Field::verdictStatus:
            break;
        }
    }

    void setRegistrar(const QString &value, bool fromBlock)
    {
        const QString name = cleanedRegistrar(value);
        if (name.isEmpty())
            return;
        answer().registrar = name;
        answer().evidence = true;
        if (fromBlock)
            m_blockNamedRegistrar = true;
    }

    void addNameserver(const QString &value)
    {
        const QString host = firstWord(value).toLower();
        if (host.isEmpty())
            return;
        answer().evidence = true;
        if (!answer().nameservers.contains(host))
            answer().nameservers.append(host);
    }

    // A status line is either the verdict ("Status: free") or a registry status; a list
    // ("REGISTERED, DELEGATED") gives one status per piece, each its first word.
    void addStatus(const Line &line)
    {
        const QString value = line.labelled ? line.value : line.text;
        const QString phrase = statusPhrase(value);
        if (statusVerdict(line, phrase))
            return;
        answer().evidence = true;
        if (phrase == QLatin1String("not available"))
            return; // "NOT AVAILABLE" says registered; it is not a status of the registry's list
        for (const QString &piece : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString word = firstWord(piece.trimmed());
            if (!word.isEmpty())
                answer().statuses.append(word);
        }
    }

    // True when the status line is a verdict rather than a registry status.
    bool statusVerdict(const Line &line, const QString &phrase)
    {
        if (isFreeStatus(phrase)) {
            m_reading.free = true;
            return true;
        }
        if (isRefusedStatus(phrase)) {
            if (!m_reading.refusal)
                m_reading.refusal = registryLine(line.text);
            return true;
        }
        if (isReservedStatus(phrase)) {
            m_reading.reserved = true;
            return true;
        }
        if (isRefusal(phrase)) {
            if (!m_reading.refusal)
                m_reading.refusal = registryLine(line.text);
            return true;
        }
        return false;
    }

    QString m_domain;
    bool m_strict = true;
    Reading m_reading;
    Block m_block = Block::none;
    bool m_blockNamedRegistrar = false;
    bool m_foreign = false;
};

// Statements that stand at the start of a paragraph: where registries say "No match for ...".
void readStatements(const QList<Line> &lines, Reading &reading)
{
    bool paragraphStart = true;
    for (const Line &line : lines) {
        const QString phrase = line.blank ? QString() : statement(line.text);
        if (phrase.isEmpty()) {
            paragraphStart = true; // blank lines and bare comment markers ("%%") separate paragraphs
            continue;
        }
        if (paragraphStart && isNotFoundStatement(phrase))
            reading.free = true;
        if (paragraphStart && isReservedStatement(phrase))
            reading.reserved = true;
        if (!reading.refusal && isRefusal(phrase))
            reading.refusal = registryLine(line.text);
        paragraphStart = false;
    }
}

} // namespace

DomainLookup WhoisClient::parse(const QString &reply, const QString &domain)
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.source = QStringLiteral("WHOIS");
    lookup.checkedAt = Clock::now();

    QList<Line> lines;
    for (const QString &raw : splitLines(reply))
        lines.append(readLine(raw));

    Reading reading = ReplyReader(domain, true).read(lines);
    if (!reading.ownDomainSeen) // the registry echoes the name in a form we do not recognise
        reading = ReplyReader(domain, false).read(lines);
    readStatements(lines, reading);

    const bool registered = std::any_of(reading.answers.cbegin(), reading.answers.cend(),
                                        [](const Answer &answer) { return answer.evidence; });
    if (!registered) {
        if (reading.free) {
            lookup.availability = Availability::available;
        } else if (reading.refusal) {
            lookup.availability = Availability::error;
            lookup.message = *reading.refusal;
        } else if (reading.reserved) {
            lookup.availability = Availability::unavailable;
            lookup.message = QStringLiteral("Reserved by the registry");
        } else {
            lookup.availability = Availability::error;
            lookup.message = unreadableReplyText();
        }
        return lookup;
    }

    // Each field from the first answer that has it: the registry's before the registrar's.
    lookup.availability = Availability::registered;
    for (const Answer &answer : std::as_const(reading.answers)) {
        if (!lookup.registrar)
            lookup.registrar = answer.registrar;
        if (!lookup.createdAt)
            lookup.createdAt = answer.createdAt;
        if (!lookup.expiresAt)
            lookup.expiresAt = answer.expiresAt;
        if (!lookup.updatedAt)
            lookup.updatedAt = answer.updatedAt;
        if (lookup.statuses.isEmpty())
            lookup.statuses = answer.statuses;
        if (lookup.nameservers.isEmpty())
            lookup.nameservers = answer.nameservers;
    }
    std::sort(lookup.nameservers.begin(), lookup.nameservers.end());
    return lookup;
}

QString WhoisClient::unreadableReplyText()
{
    return QStringLiteral("The WHOIS reply could not be read");
}
