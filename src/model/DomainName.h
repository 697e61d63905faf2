#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Turns typed or pasted text into the forms the rest of the system works with. A "character"
// here is a user-perceived character (a letter with a combining accent is one, and so is
// CR LF); lowercasing is the full Unicode mapping, independent of the user's locale.
// All functions are pure and safe to call from any thread.
namespace DomainName {

struct Parts
{
    QString label{};
    QString extension{}; // may hold a dot: "co.uk"
    friend bool operator==(const Parts &, const Parts &) = default;
};

// "  HTTPS://www.Example.COM/path " -> "example.com"; no value when no valid domain results.
// Labels in other scripts are mapped by UTS 46 to their A-labels: "Bücher。de" ->
// "xn--bcher-kva.de"; a label holding symbols or emoji, or too long once mapped, gives no value.
std::optional<QString> fullDomain(const QString &text);
// The bare label to which extensions are appended; may be empty. Punctuation and spaces are
// dropped; a label in another script is kept whole as its A-label ("bücher" -> "xn--bcher-kva"),
// or gives "" when it maps to no valid label.
QString label(const QString &text);
// "shop.example.co.uk" -> ("example", "co.uk"); no value for fewer than two pieces.
std::optional<Parts> split(const QString &domain);
// 1 to 63 ASCII letters, digits or "-", not starting or ending with "-". A name in another
// script passes in its A-label form ("xn--bcher-kva"), the form fullDomain and label give it.
bool isValidLabel(const QString &text);
// ".COM, net;;org\nio io" -> ["com", "net", "org", "io"]. The pieces are not validated.
QStringList parseExtensionList(const QString &text);
// "My Great Idea" -> "my-great-idea"; no value for fewer than two words or an invalid label.
std::optional<QString> slug(const QString &text);

// What a stored domain (or label) in ASCII form looks like to a person: its "xn--" labels in
// their own script, "xn--bcher-kva.de" -> "bücher.de". The text comes back as it is when a label
// does not decode to a valid name, or when a label could pass for a name in another script:
//  - a label mixes scripts ("аpple" with a Cyrillic "а"), apart from Latin beside the Chinese,
//    Japanese or Korean scripts, which names in those languages mix as a matter of course;
//  - a label is all Cyrillic or all Greek and uses only letters that look like Latin ones
//    ("аррӏе"), unless the extension is written in that script too.
// Browsers show such names by their A-label for the same reason. Digits, "-" and combining
// marks belong to no script here.
QString displayText(const QString &domain);

// The user-perceived characters of a text, in order.
QStringList characters(const QString &text);

// The 17 two-part extensions under which a registrable name sits one level deeper.
const QSet<QString> &twoLevelSuffixes();

} // namespace DomainName
