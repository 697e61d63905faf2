// Reading a WHOIS reply (WhoisClient::parse).
//
// WHOIS has no format: every registry prints its own. What they share, and what this reader
// relies on:
// - A field is a label and a value: "Registrar: X", "Registrar   : X", "registrar.....: X",
//   "[Name Server]  ns1.example.jp", "a. [Domain Name]  EXAMPLE.CO.JP". Labels are compared
//   lowercased with blank runs collapsed and leader dots dropped; a label in the registry's own
//   language ("Fecha de expiración", "등록대행자") is one more label of the same field.
// - A label without a value (or a known heading word alone on a line, such as "Nameservers") opens
//   a block that lasts to the next blank line: its unlabelled lines are the heading's values (name
//   servers, several to a line or with their addresses, the registrar's name on the first line),
//   and inside a registrar block "Name:" and "Organization:" name the registrar. A registrar given
//   as a handle ("registrar: REG-EXAMPLE") is replaced by the name of the block that follows a
//   line naming that handle. Blocks under other headings (the registrant, contacts) give nothing
//   of their own.
// - A reply may hold more than one answer: a referral server's preamble about the extension
//   ("domain: COM", its "nserver:" and "status: ACTIVE") before the registry's, or the registry's
//   answer followed by the registrar's. A line naming another domain starts a section that is
//   not about ours; a second line naming ours starts a second answer, which only fills what the
//   first left empty.
// - The verdict: any registration field of the domain's own answer makes it registered, and so
//   does a statement of a registration state ("example.xx is in quarantine"). Without one, a
//   not-found statement makes it available, but only where registries put it: a status value
//   ("Status: free") or a line that opens a paragraph and starts with the statement ("No match
//   for", "NOT FOUND", "example.nl is free"). The same words inside a sentence of the terms of use
//   count for nothing. The words come from one table (WhoisPhrases). A refusal (rate limits,
//   quotas, "Status: invalid") is an error carrying the registry's own line; a reserved name is
//   unavailable; anything else is an error, never a registration.
//
// The reader looks at each character a bounded number of times: lines are views into the reply,
// labels are lowercased only up to their colon, and the statements are read only when the reply
// holds no registration.

#include "WhoisClient.h"

#include "Clock.h"
#include "RegistryDate.h"
#include "WhoisPhrases.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

using WhoisPhrases::Form;
using WhoisPhrases::Says;

enum class Field { domain, registrar, registrarName, expiresAt, createdAt, updatedAt, statuses, nameservers, verdictStatus };

// What the unlabelled lines and the "name:"-style lines after a heading mean.
enum class Block { none, other, contact, domain, registrar, nameservers, statuses, createdAt, expiresAt, updatedAt };

// Longer "labels" are sentences with a colon in them.
constexpr qsizetype maxLabelLength = 80;
// Statements are compared on their first characters only.
constexpr qsizetype maxStatementLength = 240;
// A line that holds a phrase anywhere must be short to count.
constexpr qsizetype maxShortLine = 160;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.isSpace();
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Lowercased, blank runs collapsed to one space, trimmed.
QString folded(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *const begin = out.data();
    QChar *to = begin;
    bool pendingBlank = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t' || (u > 0x7f ? c.isSpace() : (u >= 0x0a && u <= 0x0d))) {
            pendingBlank = to != begin;
            continue;
        }
        if (pendingBlank) {
            *to++ = QLatin1Char(' ');
            pendingBlank = false;
        }
        *to++ = u < 0x80 ? QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u) : c.toLower();
    }
    out.truncate(to - begin);
    return out;
}

// Headings of the holder's and the contacts' blocks (and of the service's own): their "State:" is
// a province and their "Changed:" a contact's date, never the domain's.
bool isContactHeading(const QString &label)
{
    static const QSet<QString> words{QStringLiteral("registrant"), QStringLiteral("holder"), QStringLiteral("admin"),
                                     QStringLiteral("administrative"), QStringLiteral("tech"), QStringLiteral("technical"),
                                     QStringLiteral("billing"), QStringLiteral("owner"), QStringLiteral("contact"),
                                     QStringLiteral("on-site"), QStringLiteral("titular"), QStringLiteral("titulaire"),
                                     QStringLiteral("inhaber"), QStringLiteral("abuse"),
                                     QStringLiteral("whois")}; // "[Whois] Updated:" is the database's date
    const qsizetype space = label.indexOf(QLatin1Char(' '));
    return words.contains(space < 0 ? label : label.left(space));
}

struct Line
{
    QStringView text;  // trimmed
    bool blank = true;
    bool comment = false;
    bool labelled = false;
    QString label;     // normalised
    QStringView value; // trimmed
};

QString normalisedLabel(QStringView label)
{
    QString normalised = folded(label);
    // "a. [Domain Name]": a letter that numbers the item.
    if (normalised.size() >= 3 && normalised.at(0) >= QLatin1Char('a') && normalised.at(0) <= QLatin1Char('z')
        && normalised.at(1) == QLatin1Char('.') && normalised.at(2) == QLatin1Char(' '))
        normalised.remove(0, 3);
    while (normalised.endsWith(QLatin1Char('.')) || normalised.endsWith(QLatin1Char(' ')))
        normalised.chop(1);
    return normalised;
}

bool startsWithNoCase(QStringView text, QLatin1String prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

Line readLine(QStringView raw)
{
    Line line;
    QStringView text = trimmed(raw);
    line.blank = text.isEmpty();
    if (line.blank)
        return line;
    const QChar first = text.at(0);
    if (first == QLatin1Char('%') || first == QLatin1Char('#') || text.startsWith(QLatin1String(">>>"))
        || text.startsWith(QLatin1String("--"))) {
        line.text = text;
        line.comment = true;
        return line;
    }
    // "** Domain Name: x" (a heading style).
    if (first == QLatin1Char('*')) {
        qsizetype stars = 0;
        while (stars < text.size() && text.at(stars) == QLatin1Char('*'))
            ++stars;
        if (stars < text.size() && isBlank(text.at(stars)))
            text = trimmed(text.mid(stars));
    }
    line.text = text;
    // "Record expires on 2025-01-01 (YYYY-MM-DD)".
    for (const QLatin1String prefix : {QLatin1String("record expires on"), QLatin1String("record created on")}) {
        if (startsWithNoCase(text, prefix) && text.size() > prefix.size() && isBlank(text.at(prefix.size()))) {
            const QStringView rest = trimmed(text.mid(prefix.size()));
            if (!rest.isEmpty() && rest.at(0).isDigit()) {
                line.labelled = true;
                line.label = prefix;
                line.value = rest;
                return line;
            }
        }
    }
    // "[Name Server] ns1.example.jp", "p. [Name Server] ns1.example.jp".
    qsizetype open = 0;
    if (text.size() > 2 && text.at(0).isLetter() && text.at(0).unicode() < 128 && text.at(1) == QLatin1Char('.')) {
        open = 2;
        while (open < text.size() && isBlank(text.at(open)))
            ++open;
    }
    if (open < text.size() && text.at(open) == QLatin1Char('[')) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close > open + 1) {
            line.labelled = true;
            line.label = normalisedLabel(text.mid(open + 1, close - open - 1));
            line.value = trimmed(text.mid(close + 1));
            return line;
        }
    }
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // "https://..." is a value, not a label.
    if (colon > 0 && colon <= maxLabelLength && !text.mid(colon + 1).startsWith(QLatin1String("//"))) {
        line.labelled = true;
        line.label = normalisedLabel(text.left(colon));
        line.value = trimmed(text.mid(colon + 1));
    }
    return line;
}

// The labels of the fields, in English and in the registries' own languages.
const QHash<QString, Field> &fieldLabels()
{
    static const QHash<QString, Field> labels = [] {
        QHash<QString, Field> table;
        const auto add = [&table](Field field, std::initializer_list<const char16_t *> names) {
            for (const char16_t *name : names)
                table.insert(QString::fromUtf16(name), field);
        };
        add(Field::domain, {u"domain", u"domain name", u"domain_name", u"domainname", u"nombre de dominio", u"dominio",
                            u"domaine", u"nom de domaine", u"domínio", u"domeinnaam", u"domena", u"doména",
                            u"домен", u"доменное имя", u"доменное имя домена", u"도메인이름", u"도메인 이름",
                            u"域名", u"ドメイン名", u"網域名稱"});
        add(Field::registrar, {u"registrar", u"sponsoring registrar", u"authorized agency",
                               u"registration service provider", u"registrar of record", u"agente registrador",
                               u"registrador", u"registrar company", u"registration agent", u"注册商",
                               u"注册服务机构", u"註冊服務機構", u"註冊商", u"등록대행자", u"регистратор",
                               u"реєстратор", u"bureau d'enregistrement"});
        // A name where the bare label above may carry a handle.
        add(Field::registrarName, {u"registrar name", u"registrar_name", u"registrar organization",
                                   u"registrar organisation", u"registrar organization name", u"sponsoring registrar organization",
                                   u"nombre del registrador", u"nome do registrador"});
        add(Field::expiresAt, {u"record expires on", u"registry expiry date", u"registrar registration expiration date",
                               u"expiry date", u"expiration date", u"expires", u"paid-till", u"expire date", u"expire",
                               u"expires on", u"expiration time", u"renewal date", u"domain_datebilleduntil",
                               u"valid until", u"valid-until", u"registry expiration date", u"domain expiration date",
                               u"record expired on", u"expire-date", u"expiry", u"expiration", u"exp date",
                               u"domain expires", u"expires at", u"validity", u"paid-until", u"registration expiration date",
                               u"fecha de expiración", u"fecha de expiracion", u"fecha de vencimiento", u"vencimiento",
                               u"fecha de caducidad", u"expira", u"data de expiração", u"data de expiracao",
                               u"data de validade", u"expiração", u"data di scadenza", u"scadenza",
                               u"date d'expiration", u"expiration le", u"ablaufdatum", u"gültig bis", u"verloopdatum",
                               u"vervaldatum", u"utløpsdato", u"udløbsdato", u"voimassa", u"lejárat",
                               u"data wygaśnięcia", u"platnost do", u"оплачен до", u"оплачено до",
                               u"дата окончания", u"дата окончания регистрации", u"действителен до",
                               u"дата закінчення", u"окончание", u"son kullanma tarihi", u"bitiş tarihi",
                               u"到期时间", u"到期日期", u"过期时间", u"過期日", u"到期日", u"有效期限", u"有効期限",
                               u"만료일", u"사용 종료일", u"วันหมดอายุ"});
        add(Field::createdAt, {u"record created on", u"first registration date", u"creation date", u"created",
                               u"registered on", u"registration time", u"registered", u"created on",
                               u"registration date", u"registered date", u"domain_dateregistered", u"record created",
                               u"domain registration date", u"created date", u"domain created", u"creation",
                               u"first registered", u"fecha de creación", u"fecha de creacion", u"fecha de registro",
                               u"fecha de alta", u"data de criação", u"data de registro", u"data de registo",
                               u"criado", u"creado", u"date de création", u"date de creation", u"registrierungsdatum",
                               u"registratiedatum", u"data rejestracji", u"data di registrazione", u"дата регистрации",
                               u"зарегистрирован", u"дата створення", u"kayıt tarihi", u"oluşturulma tarihi",
                               u"注册时间", u"注册日期", u"註冊日期", u"登録年月日", u"등록일", u"วันที่จดทะเบียน"});
        add(Field::updatedAt, {u"updated date", u"last updated", u"changed", u"last-update", u"last update",
                               u"last modified", u"last-modified", u"modified", u"updated", u"last updated date",
                               u"domain_datelastmodified", u"last updated on", u"最終更新", u"updated on",
                               u"last update date", u"last changed", u"modified date", u"fecha de actualización",
                               u"fecha de actualizacion", u"última actualización", u"data de atualização",
                               u"dernière modification", u"derniere modification", u"дата изменения",
                               u"최근 정보 변경일", u"最近更新", u"更新时间", u"更新日期"});
        add(Field::statuses, {u"domain status", u"status", u"state", u"eppstatus", u"状態", u"registration status",
                              u"domain state", u"domain_status", u"registry status", u"estado", u"estado del dominio",
                              u"stato", u"statut", u"état", u"etat", u"zustand", u"status domeny", u"stav",
                              u"состояние", u"статус", u"статус домена", u"стан", u"durum", u"tila", u"állapot",
                              u"状态", u"域名状态", u"狀態", u"상태", u"도메인 상태"});
        add(Field::nameservers, {u"name server", u"nserver", u"nameserver", u"nameservers", u"name servers",
                                 u"domain nameservers", u"domain servers", u"dns servers", u"domain servers in listed order",
                                 u"dns", u"dns server", u"ns", u"primary server", u"secondary server", u"host name server",
                                 u"servidor de nombres", u"servidores de nombre", u"servidores de nombres",
                                 u"servidores dns", u"servidor dns", u"serveurs de noms", u"serveur de noms",
                                 u"nameserver name", u"server dei nomi", u"namensserver", u"сервер dns",
                                 u"серверы dns", u"dns-серверы", u"name server information", u"域名服务器",
                                 u"dns服务器", u"네임서버", u"ネームサーバ", u"ネームサーバー"});
        add(Field::verdictStatus, {u"query_status"});
        return table;
    }();
    return labels;
}

// "ns_name_01", "nserver1", "DNS 2", "Name Server 3": a numbered name server label.
QStringView withoutNumber(QStringView label)
{
    qsizetype end = label.size();
    while (end > 0 && (label.at(end - 1).isDigit() || label.at(end - 1) == QLatin1Char('_')
                       || label.at(end - 1) == QLatin1Char(' ') || label.at(end - 1) == QLatin1Char('-')))
        --end;
    return label.left(end);
}

std::optional<Field> fieldOfLabel(const QString &label)
{
    const auto &labels = fieldLabels();
    if (const auto it = labels.constFind(label); it != labels.constEnd())
        return it.value();
    // "ns_name_01", "nserver1", "DNS 2".
    if (!label.isEmpty() && label.back().isDigit()) {
        QString base = withoutNumber(label).toString();
        if (base == QLatin1String("ns_name") || base == QLatin1String("ns name"))
            return Field::nameservers;
        if (const auto it = labels.constFind(base); it != labels.constEnd() && it.value() == Field::nameservers)
            return Field::nameservers;
    }
    // "Expiration Date (dd/mm/yyyy)", "Servidores de nombre (Domain servers)".
    if (label.endsWith(QLatin1Char(')'))) {
        const qsizetype open = label.lastIndexOf(QLatin1String(" ("));
        if (open > 0) {
            if (const auto it = labels.constFind(label.left(open)); it != labels.constEnd())
                return it.value();
        }
    }
    return std::nullopt;
}

bool mentionsNameServers(const QString &label)
{
    static const QLatin1String words[] = {QLatin1String("name server"), QLatin1String("nameserver"),
                                          QLatin1String("domain servers"), QLatin1String("dns server"),
                                          QLatin1String("servidores de nombre"), QLatin1String("serveurs de noms")};
    return std::any_of(std::begin(words), std::end(words), [&](QLatin1String word) { return label.contains(word); });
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
    if (field == Field::registrar || field == Field::registrarName || label == QLatin1String("registrar information")
        || label == QLatin1String("sponsoring registrar information"))
        return Block::registrar;
    if (field == Field::nameservers || mentionsNameServers(label))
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
    if (line.labelled || line.comment || line.text.size() > maxLabelLength || line.text.contains(QLatin1Char('.')))
        return std::nullopt;
    const Block block = blockOfHeading(normalisedLabel(line.text));
    if (block != Block::registrar && block != Block::nameservers && block != Block::statuses
        && block != Block::contact)
        return std::nullopt;
    return block;
}

// A host name as registries list name servers: dotted labels of letters, digits, hyphens and
// underscores, the last one not all digits (that is an address), an optional root dot.
bool isHostName(QStringView word)
{
    if (word.endsWith(QLatin1Char('.')))
        word.chop(1);
    if (word.size() < 3 || word.startsWith(QLatin1Char('.')))
        return false;
    bool dot = false;
    bool lastLabelHasLetter = false;
    qsizetype labelLength = 0;
    for (const QChar c : word) {
        if (c == QLatin1Char('.')) {
            if (labelLength == 0)
                return false;
            dot = true;
            labelLength = 0;
            lastLabelHasLetter = false;
            continue;
        }
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
            return false;
        if (c.isLetter())
            lastLabelHasLetter = true;
        ++labelLength;
    }
    return dot && labelLength > 0 && lastLabelHasLetter;
}

QStringView firstWord(QStringView value)
{
    value = trimmed(value);
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (isBlank(value.at(i)))
            return value.left(i);
    }
    return value;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
}

// The name a registry echoes, in a comparable form: lowercased, unquoted, without the root dot,
// internationalised names in their ASCII form.
QString comparableName(QStringView text)
{
    QStringView word = firstWord(text);
    static const QString openQuotes = QStringLiteral("\"'\u201c");
    static const QString closeQuotes = QStringLiteral("\"'\u201d,:;");
    while (!word.isEmpty() && openQuotes.contains(word.front()))
        word = word.mid(1);
    while (!word.isEmpty() && closeQuotes.contains(word.back()))
        word.chop(1);
    while (word.endsWith(QLatin1Char('.')))
        word.chop(1);
    const QString name = word.toString().toLower();
    if (isAscii(name))
        return name;
    const QString ace = QString::fromLatin1(QUrl::toAce(name));
    return ace.isEmpty() ? name : ace.toLower();
}

// The registrar's name without what registries print after it on the same line: Nominet's tag
// ("[Tag = EXAMPLE]"), a web address ("(http://…)", "URL: https://…", "www.…").
QString cleanedRegistrar(QStringView value)
{
    qsizetype end = value.size();
    const auto cutAt = [&](qsizetype at) {
        if (at >= 0 && at < end)
            end = at;
    };
    cutAt(value.indexOf(QLatin1String("[tag"), 0, Qt::CaseInsensitive));
    cutAt(value.indexOf(QLatin1String("http://"), 0, Qt::CaseInsensitive));
    cutAt(value.indexOf(QLatin1String("https://"), 0, Qt::CaseInsensitive));
    cutAt(value.indexOf(QLatin1String(" url:"), 0, Qt::CaseInsensitive));
    if (const qsizetype www = value.indexOf(QLatin1String("www."), 0, Qt::CaseInsensitive);
        www > 0 && (isBlank(value.at(www - 1)) || value.at(www - 1) == QLatin1Char('(')))
        cutAt(www);
    QStringView name = value.left(end);
    static const QString trailing = QStringLiteral("([<|,;:-\u2013");
    name = trimmed(name);
    while (!name.isEmpty() && (trailing.contains(name.back()) || isBlank(name.back())))
        name.chop(1);
    return name.toString();
}

bool hasLatinLetter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

// A registrar given as a code rather than a name: one word ("REG-EXAMPLE", "ua.example").
bool looksLikeHandle(QStringView value)
{
    return !value.isEmpty() && std::none_of(value.begin(), value.end(), [](QChar c) { return isBlank(c); });
}

// A status value in a comparable form: lowercased with blanks collapsed, a leading reply code
// ("220 ") and final full stops and exclamation marks dropped.
QString statusPhrase(QStringView value)
{
    QString phrase = folded(value.left(maxStatementLength));
    if (phrase.size() > 4 && phrase.at(0).isDigit() && phrase.at(1).isDigit() && phrase.at(2).isDigit()
        && phrase.at(3) == QLatin1Char(' '))
        phrase.remove(0, 4);
    while (phrase.endsWith(QLatin1Char('.')) || phrase.endsWith(QLatin1Char('!')))
        phrase.chop(1);
    return phrase;
}

const WhoisPhrases::Phrase *statusPhraseEntry(const QString &phrase)
{
    static const QHash<QString, const WhoisPhrases::Phrase *> byWords = [] {
        QHash<QString, const WhoisPhrases::Phrase *> table;
        for (const WhoisPhrases::Phrase &entry : WhoisPhrases::table()) {
            if (entry.form == Form::statusValue)
                table.insert(QString::fromUtf16(entry.words), &entry);
        }
        return table;
    }();
    return byWords.value(phrase, nullptr);
}

// The line's text as a statement: lowercased, blanks collapsed, comment markers, quotes and an
// error code in front ("%ERROR:101: ", "-3: ", "ERROR: ") dropped; only its first characters.
QString statement(QStringView text)
{
    static const QString markers = QStringLiteral("%#>*:;-\"'[");
    qsizetype start = 0;
    while (start < text.size() && (markers.contains(text.at(start)) || isBlank(text.at(start))))
        ++start;
    QString phrase = folded(text.mid(start, maxStatementLength));
    // "error:101: ", "error 101: ", "101: ", "error: ".
    qsizetype at = 0;
    if (phrase.startsWith(QLatin1String("error"))) {
        at = 5;
        while (at < phrase.size() && (phrase.at(at) == QLatin1Char(' ') || phrase.at(at) == QLatin1Char(':')))
            ++at;
    }
    qsizetype digits = at;
    while (digits < phrase.size() && phrase.at(digits).isDigit())
        ++digits;
    qsizetype end = digits;
    while (end < phrase.size() && phrase.at(end) == QLatin1Char(' '))
        ++end;
    if (digits > at && end < phrase.size() && phrase.at(end) == QLatin1Char(':')) {
        ++end;
        while (end < phrase.size() && phrase.at(end) == QLatin1Char(' '))
            ++end;
        phrase.remove(0, end);
    } else if (at > 0 && digits == at && phrase.mid(5, at - 5).contains(QLatin1Char(':'))) {
        phrase.remove(0, at);
    }
    return phrase;
}

// Whether `text` starts with `words` as whole words.
bool startsWithWords(QStringView text, QStringView words)
{
    if (!text.startsWith(words))
        return false;
    if (text.size() == words.size())
        return true;
    // Scripts written without blanks between words (Chinese, Japanese) have no word ends to see.
    const auto wordCharacter = [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 0x2e80; };
    return !(wordCharacter(text.at(words.size())) && wordCharacter(words.back()));
}

// What follows the subject of a statement about the domain: "example.nl is free" gives "free",
// "The requested domain was not found" gives "not found", "x.cl: no entries found." gives "no
// entries found". Nothing when there is no subject: a sentence that starts "free" or "expired"
// names no domain.
std::optional<QStringView> afterSubject(QStringView phrase, const QString &domain)
{
    static const QLatin1String articles[] = {
        QLatin1String("the "), QLatin1String("this "), QLatin1String("your "), QLatin1String("el "),
        QLatin1String("la "), QLatin1String("le "), QLatin1String("il "), QLatin1String("lo "), QLatin1String("o "),
        QLatin1String("der "), QLatin1String("die "), QLatin1String("das "), QLatin1String("de "),
        QLatin1String("het "), QLatin1String("requested "), QLatin1String("queried ")};
    static const QString subjects[] = {
        QStringLiteral("domain name "), QStringLiteral("domain "), QStringLiteral("object "), QStringLiteral("name "),
        QStringLiteral("nombre de dominio "), QStringLiteral("dominio "), QStringLiteral("nom de domaine "),
        QStringLiteral("domaine "), QStringLiteral("domínio "), QStringLiteral("domeinnaam "), QStringLiteral("domena "),
        QStringLiteral("doména "), QStringLiteral("domeeni "), QStringLiteral("domän "), QStringLiteral("domænet "),
        QStringLiteral("domæne "), QStringLiteral("domenet "), QStringLiteral("domene "), QStringLiteral("alan adı "),
        QStringLiteral("доменное имя "), QStringLiteral("домен "), QStringLiteral("доменне ім'я ")};
    static const QString verbs[] = {
        QStringLiteral("is currently "), QStringLiteral("is now "), QStringLiteral("has been "),
        QStringLiteral("have been "), QStringLiteral("is "), QStringLiteral("was "), QStringLiteral("has "),
        QStringLiteral("está "), QStringLiteral("est "), QStringLiteral("ist "), QStringLiteral("è "),
        QStringLiteral("é "), QStringLiteral("er "), QStringLiteral("är "), QStringLiteral("on "),
        QStringLiteral("je "), QStringLiteral("wurde ")};
    QStringView rest = phrase;
    bool subject = false;
    for (bool again = true; again;) {
        again = false;
        for (const QLatin1String article : articles) {
            if (rest.startsWith(article)) {
                rest = rest.mid(article.size());
                again = true;
            }
        }
    }
    for (const QString &word : subjects) {
        if (rest.startsWith(word)) {
            rest = rest.mid(word.size());
            subject = true;
            break;
        }
    }
    // The name, quoted or not, perhaps followed by a colon: a word with a dot inside. A sentence
    // about another name ("whois.example.net is free to use") says nothing about ours.
    const QStringView word = firstWord(rest);
    if (word.size() > 2 && word.mid(1, word.size() - 2).contains(QLatin1Char('.'))) {
        if (comparableName(word) != domain)
            return std::nullopt;
        rest = trimmed(rest.mid(word.size()));
        subject = true;
    }
    if (!subject)
        return std::nullopt;
    for (const QString &verb : verbs) {
        if (rest.startsWith(verb)) {
            rest = rest.mid(verb.size());
            break;
        }
    }
    return rest;
}

// The registry's own words, for an error message.
QString registryLine(QStringView text)
{
    static const QString markers = QStringLiteral("%#>* \t");
    qsizetype start = 0;
    while (start < text.size() && markers.contains(text.at(start)))
        ++start;
    return trimmed(text.mid(start)).left(300).toString();
}

// One answer about the domain.
struct Answer
{
    std::optional<QString> registrar;
    bool registrarIsHandle = false; // from a bare "registrar:" line, one word
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> expiresAt;
    std::optional<QDateTime> updatedAt;
    QStringList statuses;
    QStringList nameservers;
    QSet<QString> nameserverSet;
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
    QStringList stateStatuses; // registration states told in a sentence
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

    void openBlock(Block block)
    {
        m_block = block;
        m_blockNamedRegistrar = false;
        m_blockLines = 0;
        m_registrarBlockHandle.clear();
    }

    void take(const Line &line)
    {
        if (line.blank || line.comment) {
            // A name server heading may stand a blank line above its list ("Name Servers
            // Information:", blank, the servers).
            if (line.blank && !(m_block == Block::nameservers && m_blockLines == 0 && m_blankAfterHeading++ == 0))
                openBlock(Block::none);
            return;
        }
        m_blankAfterHeading = 0;
        if (!line.labelled) {
            if (const auto heading = bareHeading(line)) {
                openBlock(*heading);
                return;
            }
            unlabelled(line);
            ++m_blockLines;
            return;
        }
        // "ns2.example.net 192.0.2.2 2001:db8::53" under a name server heading: the colon is the
        // address's, not a label's.
        if (m_block == Block::nameservers && isHostName(firstWord(line.text)) && !fieldOfLabel(line.label)) {
            if (!m_foreign)
                addNameservers(line.text);
            ++m_blockLines;
            return;
        }
        if (line.value.isEmpty()) {
            openBlock(blockOfHeading(line.label));
            return;
        }
        if (inBlockLabel(line)) {
            ++m_blockLines;
            return;
        }
        const auto field = fieldOfLabel(line.label);
        if (!field) {
            if (m_block == Block::registrar && !m_registrarBlockHandle.isEmpty())
                m_block = Block::other;
            return;
        }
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
        if (m_block == Block::contact && *field != Field::registrar && *field != Field::registrarName
            && *field != Field::nameservers)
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
                || label == QLatin1String("org") || label == QLatin1String("organization name")
                || label == QLatin1String("organisation name") || label == QLatin1String("company")) {
                // The organisation is the registrar's name; "Name" may be its handle.
                if (!m_foreign && (!answer().registrar || m_blockNamedRegistrar || handleOfThisBlock()))
                    setRegistrar(line.value, true);
                return true;
            }
            if (label == QLatin1String("name")) {
                if (!m_foreign && (!answer().registrar || handleOfThisBlock()))
                    setRegistrar(line.value, true);
                return true;
            }
            return false;
        case Block::nameservers:
            if (label == QLatin1String("hostname") || label == QLatin1String("host name")
                || label == QLatin1String("host") || label == QLatin1String("name") || label == QLatin1String("dns")
                || label == QStringLiteral("호스트이름")) {
                if (!m_foreign)
                    addNameservers(line.value);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    // A block opened by "registrar: HANDLE" whose handle is the registrar we hold: its "Name:" is
    // the registrar's name.
    bool handleOfThisBlock()
    {
        return !m_registrarBlockHandle.isEmpty() && answer().registrar && answer().registrarIsHandle
            && answer().registrar->compare(m_registrarBlockHandle, Qt::CaseInsensitive) == 0;
    }

    void unlabelled(const Line &line)
    {
        switch (m_block) {
        case Block::domain:
            domainLine(line.text);
            m_block = Block::other;
            break;
        case Block::registrar:
            if (!m_registrarBlockHandle.isEmpty())
                break; // the lines after "registrar: HANDLE" are its address
            if (!m_foreign && !answer().registrar && !m_blockNamedRegistrar)
                setRegistrar(line.text, true);
            m_blockNamedRegistrar = true;
            break;
        case Block::nameservers:
            if (!m_foreign)
                addNameservers(line.text);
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

    void domainLine(QStringView value)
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
        if (field != Field::statuses) {
            const QStringView value = line.value;
            if (value == QLatin1String("-") || value.compare(QLatin1String("n/a"), Qt::CaseInsensitive) == 0
                || value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0
                || value.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                return;
        }
        Answer &current = answer();
        // Unlabelled lines after a name server line are more servers only until another field,
        // and the registrar's lines after "registrar: HANDLE" end at another field.
        if ((field != Field::nameservers && m_block == Block::nameservers)
            || (field != Field::registrar && m_block == Block::registrar && !m_registrarBlockHandle.isEmpty()))
            m_block = Block::other;
        switch (field) {
        case Field::registrar:
            current.evidence = true;
            // A reply in two languages names the registrar twice; the Latin-script name is the
            // one the rest of the app can show beside the others.
            if (!current.registrar || (!hasLatinLetter(*current.registrar) && hasLatinLetter(line.value))) {
                setRegistrar(line.value, false);
                current.registrarIsHandle = looksLikeHandle(line.value);
            }
            // "registrar: HANDLE" followed by the registrar's own lines: "Name:", "Organization:".
            openBlock(Block::registrar);
            m_registrarBlockHandle = cleanedRegistrar(line.value);
            break;
        case Field::registrarName:
            current.evidence = true;
            if (!current.registrar || current.registrarIsHandle) {
                setRegistrar(line.value, false);
                current.registrarIsHandle = false;
            }
            m_block = Block::other;
            break;
        case Field::expiresAt:
            current.evidence = true;
            if (!current.expiresAt)
                current.expiresAt = RegistryDate::parseDayFirst(line.value.toString());
            break;
        case Field::createdAt:
            current.evidence = true;
            if (!current.createdAt)
                current.createdAt = RegistryDate::parseDayFirst(line.value.toString());
            break;
        case Field::updatedAt:
            current.evidence = true;
            if (!current.updatedAt)
                current.updatedAt = RegistryDate::parseDayFirst(line.value.toString());
            break;
        case Field::statuses:
            addStatus(line);
            break;
        case Field::nameservers:
            addNameservers(line.value);
            // Some registries list the other servers on the lines below, without a label.
            m_block = Block::nameservers;
            m_blockLines = 1;
            break;
        case Field::domain:
        case Field::verdictStatus:
            break;
        }
    }

    void setRegistrar(QStringView value, bool fromBlock)
    {
        const QString name = cleanedRegistrar(value);
        if (name.isEmpty())
            return;
        answer().registrar = name;
        answer().registrarIsHandle = false;
        answer().evidence = true;
        if (fromBlock)
            m_blockNamedRegistrar = true;
    }

    // "ns1.example.com", "ns1.example.com 192.0.2.1", "ns1.example.cz (192.0.2.1)",
    // "ns1.example.com, ns2.example.com", "ns1.example.pl. [192.0.2.1]": every host name on the
    // line, lowercased; addresses, handles and remarks are not host names.
    // A line whose first word is not a host name ("No name servers listed", a handle) gives none.
    void addNameservers(QStringView value)
    {
        static const QString separators = QStringLiteral(" \t,;|()[]<>\"'");
        Answer &current = answer();
        qsizetype start = 0;
        bool first = true;
        for (qsizetype i = 0; i <= value.size(); ++i) {
            if (i < value.size() && !separators.contains(value.at(i)))
                continue;
            const QStringView word = value.mid(start, i - start);
            start = i + 1;
            if (word.isEmpty())
                continue;
            const bool hostName = isHostName(word);
            if (first && !hostName)
                return;
            first = false;
            if (!hostName)
                continue;
            const QString host = word.toString().toLower();
            if (comparableName(host) == m_domain)
                continue; // DK Hostmaster's "DNS:" is the name itself
            current.evidence = true;
            if (!current.nameserverSet.contains(host)) {
                current.nameserverSet.insert(host);
                current.nameservers.append(host);
            }
        }
    }

    // A status line is either the verdict ("Status: free") or a registry status; a list
    // ("REGISTERED, DELEGATED") gives one status per piece, each its first word, or the registry
    // status a state in words stands for ("Status: to be deleted" is pendingDelete).
    void addStatus(const Line &line)
    {
        const QStringView value = line.labelled ? line.value : line.text;
        const QString phrase = statusPhrase(value);
        if (statusVerdict(line, phrase))
            return;
        answer().evidence = true;
        if (phrase == QLatin1String("not available"))
            return; // "NOT AVAILABLE" says registered; it is not a status of the registry's list
        for (const QStringView piece : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const auto *entry = statusPhraseEntry(statusPhrase(piece));
            if (entry && entry->says == Says::state) {
                answer().statuses.append(QString::fromUtf16(entry->status));
                continue;
            }
            const QStringView word = firstWord(piece);
            if (!word.isEmpty())
                answer().statuses.append(word.toString());
        }
    }

    // True when the status line is a verdict rather than a registry status.
    bool statusVerdict(const Line &line, const QString &phrase)
    {
        const auto *entry = statusPhraseEntry(phrase);
        if (entry && entry->says == Says::notFound) {
            m_reading.free = true;
            return true;
        }
        if (entry && entry->says == Says::refusal) {
            if (!m_reading.refusal)
                m_reading.refusal = registryLine(line.text);
            return true;
        }
        if (entry && entry->says == Says::reserved) {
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

public:
    // Whether a refusal phrase stands anywhere in the statement: one pass over the statement,
    // each position tried only against the phrases that start with its two characters.
    static bool isRefusal(QStringView phrase)
    {
        static const QMultiHash<quint32, QStringView> byStart = [] {
            QMultiHash<quint32, QStringView> table;
            for (const WhoisPhrases::Phrase &entry : WhoisPhrases::table()) {
                const QStringView words(entry.words);
                if (entry.says == Says::refusal && entry.form == Form::anywhere && words.size() >= 2)
                    table.insert(pairKey(words, 0), words);
            }
            return table;
        }();
        static const std::array<bool, 128> starts = [] {
            std::array<bool, 128> table{};
            for (auto it = byStart.constBegin(); it != byStart.constEnd(); ++it) {
                if (it.value().front().unicode() < 128)
                    table[it.value().front().unicode()] = true;
            }
            return table;
        }();
        // Phrases start words: only word starts whose character starts a phrase are tried.
        for (qsizetype i = 0; i + 1 < phrase.size(); ++i) {
            const char16_t c = phrase.at(i).unicode();
            if (c >= 128 || !starts[c] || (i > 0 && phrase.at(i - 1).isLetterOrNumber()))
                continue;
            for (auto it = byStart.constFind(pairKey(phrase, i)); it != byStart.constEnd() && it.key() == pairKey(phrase, i); ++it) {
                if (phrase.mid(i).startsWith(it.value()))
                    return true;
            }
        }
        return false;
    }

    static quint32 pairKey(QStringView text, qsizetype at)
    {
        return (quint32(text.at(at).unicode()) << 16) | text.at(at + 1).unicode();
    }

private:
    QString m_domain;
    bool m_strict = true;
    Reading m_reading;
    Block m_block = Block::none;
    bool m_blockNamedRegistrar = false;
    int m_blockLines = 0;
    int m_blankAfterHeading = 0;
    QString m_registrarBlockHandle; // the handle of a "registrar: HANDLE" line opening the block
    bool m_foreign = false;
};

// What a statement that opens a paragraph says.
const WhoisPhrases::Phrase *statementEntry(const QString &phrase, const QString &domain)
{
    if (phrase.isEmpty())
        return nullptr;
    const std::optional<QStringView> predicate = afterSubject(phrase, domain);
    QString withoutRights;
    for (const WhoisPhrases::Phrase &entry : WhoisPhrases::table()) {
        const QStringView words(entry.words);
        switch (entry.form) {
        case Form::lineStart:
            if (startsWithWords(phrase, words))
                return &entry;
            break;
        case Form::wholeLine:
            if (phrase == words || (phrase.size() == words.size() + 1 && phrase.startsWith(words)
                                    && (phrase.back() == QLatin1Char('.') || phrase.back() == QLatin1Char('!'))))
                return &entry;
            break;
        case Form::afterSubject:
            if (predicate && startsWithWords(*predicate, words))
                return &entry;
            break;
        case Form::inShortLine:
            if (phrase.size() > maxShortLine)
                break;
            if (entry.says == Says::reserved) {
                // "All rights reserved." reserves nothing.
                if (withoutRights.isNull()) {
                    withoutRights = phrase;
                    withoutRights.remove(QLatin1String("rights reserved"));
                }
                if (withoutRights.contains(words))
                    return &entry;
            } else if (phrase.contains(words)) {
                return &entry;
            }
            break;
        case Form::statusValue:
        case Form::anywhere:
            break;
        }
    }
    return nullptr;
}

// Statements that stand at the start of a paragraph: where registries say "No match for ...".
// Refusals count anywhere.
void readStatements(const QList<Line> &lines, const QString &domain, Reading &reading)
{
    bool paragraphStart = true;
    for (const Line &line : lines) {
        const QString phrase = line.blank ? QString() : statement(line.text);
        if (phrase.isEmpty()) {
            paragraphStart = true; // blank lines and bare comment markers ("%%") separate paragraphs
            continue;
        }
        if (paragraphStart) {
            if (const auto *entry = statementEntry(phrase, domain)) {
                switch (entry->says) {
                case Says::notFound:
                    reading.free = true;
                    break;
                case Says::state:
                    reading.stateStatuses.append(QString::fromUtf16(entry->status));
                    break;
                case Says::reserved:
                    reading.reserved = true;
                    break;
                case Says::refusal:
                    break;
                }
            }
        }
        if (!reading.refusal && ReplyReader::isRefusal(phrase))
            reading.refusal = registryLine(line.text);
        paragraphStart = false;
    }
}

// Lines split at every line-break character, CR LF counting as one; empty lines kept, since a
// blank line ends a block.
QList<Line> readLines(const QString &text)
{
    QList<Line> lines;
    lines.reserve(text.size() / 40 + 1);
    const QStringView view(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < view.size(); ++i) {
        switch (view.at(i).unicode()) {
        case 0x0d:
            lines.append(readLine(view.mid(start, i - start)));
            if (i + 1 < view.size() && view.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
            break;
        case 0x0a: case 0x0b: case 0x0c: case 0x85: case 0x2028: case 0x2029:
            lines.append(readLine(view.mid(start, i - start)));
            start = i + 1;
            break;
        default:
            break;
        }
    }
    if (start < view.size())
        lines.append(readLine(view.mid(start)));
    return lines;
}

} // namespace

DomainLookup WhoisClient::parse(const QString &reply, const QString &domain)
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.source = QStringLiteral("WHOIS");
    lookup.checkedAt = Clock::now();

    const QList<Line> lines = readLines(reply);

    Reading reading = ReplyReader(domain, true).read(lines);
    if (!reading.ownDomainSeen) // the registry echoes the name in a form we do not recognise
        reading = ReplyReader(domain, false).read(lines);

    bool registered = std::any_of(reading.answers.cbegin(), reading.answers.cend(),
                                  [](const Answer &answer) { return answer.evidence; });
    if (!registered) {
        readStatements(lines, comparableName(domain), reading);
        // "example.xx is in quarantine": registered, in that state.
        if (!reading.stateStatuses.isEmpty()) {
            registered = true;
            reading.answers.first().statuses = reading.stateStatuses;
        }
    }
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
        // A reply in two languages (KISA's Korean, then English) names the registrar twice.
        if (!lookup.registrar || (answer.registrar && !hasLatinLetter(*lookup.registrar) && hasLatinLetter(*answer.registrar)))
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
    return QStringLiteral("Couldn't read the registry's reply");
}
