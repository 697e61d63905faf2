/*
 * Turns the result of a domain check into stored JSON and back, into text for display and into a
 * hash. Two tables pair each enum case with its stored text, and the conversions in both
 * directions read the same table, so what is written can be read again. Registry statuses are kept
 * as reported; the compact form and the display labels are worked out from them on each call and
 * change nothing in the lookup.
 */
#include "DomainLookup.h"

#include "EnumText.h"

#include "DomainName.h"
#include "JsonDate.h"

#include <QJsonArray>

#include <algorithm>

namespace {
// The texts end up in stored JSON through toJson, so changing one makes lookups stored earlier
// unreadable under the new text. The order of the rows is also the order allAvailabilities
// returns. The table is built on the first call and lives until the program ends, so handing out a
// reference is sound.
const QList<std::pair<Availability, QString>> &availabilityTexts()
{
    static const QList<std::pair<Availability, QString>> texts = {
        {Availability::available, QStringLiteral("available")},
        {Availability::registered, QStringLiteral("registered")},
        {Availability::unavailable, QStringLiteral("unavailable")},
        {Availability::error, QStringLiteral("error")},
        {Availability::checking, QStringLiteral("checking")},
    };
    return texts;
}

const QList<std::pair<LifecycleStage, QString>> &stageTexts()
{
    static const QList<std::pair<LifecycleStage, QString>> texts = {
        {LifecycleStage::active, QStringLiteral("active")},
        {LifecycleStage::expired, QStringLiteral("expired")},
        {LifecycleStage::redemption, QStringLiteral("redemption")},
        {LifecycleStage::pendingDelete, QStringLiteral("pendingDelete")},
        {LifecycleStage::released, QStringLiteral("released")},
        {LifecycleStage::unknown, QStringLiteral("unknown")},
    };
    return texts;
}


// Two UTF-16 units are enough to hold one code point, even one stored as a surrogate pair. Only
// the first code point decides, so a letter followed by combining marks counts as a letter; empty
// text does not.
bool startsWithLetter(const QString &character)
{
    const QList<uint> codePoints = character.left(2).toUcs4();
    return !codePoints.isEmpty() && QChar::isLetter(char32_t(codePoints.first()));
}

bool hasUpperCase(const QString &text)
{
    // Going by code point rather than by QChar lets a capital stored as a surrogate pair be
    // recognised too.
    for (uint codePoint : text.toUcs4()) {
        if (QChar::isUpper(char32_t(codePoint)))
            return true;
    }
    return false;
}

bool isAsciiLower(QChar c) { return c >= u'a' && c <= u'z'; }
bool isAsciiUpper(QChar c) { return c >= u'A' && c <= u'Z'; }
} // namespace

QList<Availability> allAvailabilities()
{
    QList<Availability> all;
    for (const auto &entry : availabilityTexts())
        all.append(entry.first);
    return all;
}

QString toText(Availability availability)
{
    return enumText(availabilityTexts(), availability);
}

std::optional<Availability> availabilityFromText(const QString &text)
{
    return enumFromText(availabilityTexts(), text);
}

QString toText(LifecycleStage stage)
{
    return enumText(stageTexts(), stage);
}

std::optional<LifecycleStage> lifecycleStageFromText(const QString &text)
{
    return enumFromText(stageTexts(), text);
}

QString lifecycleStageTitle(LifecycleStage stage)
{
    // Titles are for display and can't be read back: active gives "Registered", which is no stored
    // stage text. The switch has no default, so a compiler can warn when a new stage lacks a case;
    // until then such a stage falls through to "Unknown".
    switch (stage) {
    case LifecycleStage::active:
        return QStringLiteral("Registered");
    case LifecycleStage::expired:
        return QStringLiteral("Expired \u00B7 Grace period");
    case LifecycleStage::redemption:
        return QStringLiteral("Redemption period");
    case LifecycleStage::pendingDelete:
        return QStringLiteral("Pending delete");
    case LifecycleStage::released:
        return QStringLiteral("Available");
    case LifecycleStage::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QString lifecycleStageExplanation(LifecycleStage stage)
{
    switch (stage) {
    case LifecycleStage::active:
        return QStringLiteral("The domain is registered and in good standing.");
    case LifecycleStage::expired:
        return QStringLiteral("The registration has expired, but the current owner can still renew during the "
                              "registrar's grace period.");
    case LifecycleStage::redemption:
        return QStringLiteral("The registrar has deleted the domain. The previous owner can still restore it for a fee.");
    case LifecycleStage::pendingDelete:
        return QStringLiteral("The registry will release the domain shortly. It can no longer be restored.");
    case LifecycleStage::released:
        return QStringLiteral("The domain is no longer registered and can be registered by anyone.");
    case LifecycleStage::unknown:
        break;
    }
    return QStringLiteral("The lifecycle stage couldn't be determined.");
}

DomainLookup DomainLookup::pending(const QString &domain)
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.availability = Availability::checking;
    return lookup;
}

QJsonObject DomainLookup::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("domain"), domain);
    o.insert(QStringLiteral("availability"), toText(availability));
    // An optional without a value leaves its key out instead of writing null, while the lists and
    // the source are written even when empty.
    if (registrar)
        o.insert(QStringLiteral("registrar"), *registrar);
    if (createdAt)
        o.insert(QStringLiteral("createdAt"), JsonDate::toJson(*createdAt));
    if (expiresAt)
        o.insert(QStringLiteral("expiresAt"), JsonDate::toJson(*expiresAt));
    if (updatedAt)
        o.insert(QStringLiteral("updatedAt"), JsonDate::toJson(*updatedAt));
    o.insert(QStringLiteral("statuses"), QJsonArray::fromStringList(statuses));
    o.insert(QStringLiteral("nameservers"), QJsonArray::fromStringList(nameservers));
    o.insert(QStringLiteral("source"), source);
    if (message)
        o.insert(QStringLiteral("message"), *message);
    o.insert(QStringLiteral("checkedAt"), JsonDate::toJson(checkedAt));
    return o;
}

std::optional<DomainLookup> DomainLookup::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    JsonReader r(value.toObject());
    DomainLookup lookup;
    lookup.domain = r.string(QStringLiteral("domain"));
    lookup.availability = r.text(QStringLiteral("availability"), availabilityFromText);
    lookup.registrar = r.optionalString(QStringLiteral("registrar"));
    lookup.createdAt = r.optionalDate(QStringLiteral("createdAt"));
    lookup.expiresAt = r.optionalDate(QStringLiteral("expiresAt"));
    lookup.updatedAt = r.optionalDate(QStringLiteral("updatedAt"));
    lookup.statuses = r.stringList(QStringLiteral("statuses"));
    lookup.nameservers = r.stringList(QStringLiteral("nameservers"));
    lookup.source = r.string(QStringLiteral("source"));
    lookup.message = r.optionalString(QStringLiteral("message"));
    lookup.checkedAt = r.date(QStringLiteral("checkedAt"));
    // The reader is asked once, after the last read, so a lookup comes back whole or not at all.
    if (!r.ok())
        return std::nullopt;
    return lookup;
}

// Gives exactly one entry per status, in the same order, so indexes match those of statuses.
// Duplicates stay, and a status without letters becomes an empty string.
QStringList DomainLookup::normalizedStatuses() const
{
    QStringList result;
    result.reserve(statuses.size());
    for (const QString &status : statuses) {
        QString normalized;
        // Registries send ASCII: each character is then its own letter or not, without the
        // splitting into user-perceived characters that other scripts need.
        const bool ascii = std::all_of(status.cbegin(), status.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii) {
            normalized.reserve(status.size());
            for (const QChar c : status) {
                // Capitals lie 32 below their small letters in ASCII: 'D' is 68 and becomes 100,
                // 'd'. "pendingDelete" therefore gives "pendingdelete".
                const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c.unicode() + 32) : c.unicode();
                if (lower >= u'a' && lower <= u'z')
                    normalized += QChar(lower);
            }
            result.append(normalized);
            continue;
        }
        // Works on whole user-perceived characters, so a letter keeps the combining marks that
        // belong to it.
        for (const QString &character : DomainName::characters(status.toLower())) {
            if (startsWithLetter(character))
                normalized += character;
        }
        result.append(normalized);
    }
    return result;
}

QStringList DomainLookup::statusLabels() const
{
    QStringList labels;
    labels.reserve(statuses.size());
    for (const QString &status : statuses)
        labels.append(statusLabel(status));
    return labels;
}

QString DomainLookup::statusLabel(const QString &status)
{
    // Only the first word is examined for capitals, which drops a link following the status code.
    // A status whose first word has none is returned whole in lowercase, so "client hold" keeps
    // both words. Empty or blank text yields no pieces and takes that same way out.
    const QStringList pieces = status.split(u' ', Qt::SkipEmptyParts);
    const QString word = pieces.isEmpty() ? status : pieces.first();
    if (!hasUpperCase(word))
        return status.toLower();

    QString spaced;
    spaced.reserve(word.size() + 8);
    for (qsizetype i = 0; i < word.size(); ++i) {
        spaced += word.at(i);
        // A space goes only between a small letter and a capital: in "serverHold" the 'r' at 5 and
        // 'H' at 6 give "server Hold", lowercased at the end. A run of capitals such as "OK" stays
        // together. Lowercasing has to come last, since the capitals mark the word breaks.
        if (i + 1 < word.size() && isAsciiLower(word.at(i)) && isAsciiUpper(word.at(i + 1)))
            spaced += u' ';
    }
    return spaced.toLower();
}

// Covers the same fields as the defaulted operator==, checkedAt included, so two checks of one
// domain at different times count as different values. If equality ever ignores a field, the hash
// must drop it too, or equal lookups could hash differently.
size_t qHash(const DomainLookup &lookup, size_t seed)
{
    seed = qHashMulti(seed, lookup.domain, int(lookup.availability));
    seed = qHashOptional(lookup.registrar, seed);
    seed = qHashOptional(lookup.createdAt, seed);
    seed = qHashOptional(lookup.expiresAt, seed);
    seed = qHashOptional(lookup.updatedAt, seed);
    seed = qHashMulti(seed, lookup.statuses, lookup.nameservers, lookup.source);
    seed = qHashOptional(lookup.message, seed);
    return qHashMulti(seed, lookup.checkedAt);
}
