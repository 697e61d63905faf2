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
std::optional<QString> fullDomain(const QString &text);
// The bare label to which extensions are appended; may be empty.
QString label(const QString &text);
// "shop.example.co.uk" -> ("example", "co.uk"); no value for fewer than two pieces.
std::optional<Parts> split(const QString &domain);
// 1 to 63 ASCII letters, digits or "-", not starting or ending with "-".
bool isValidLabel(const QString &text);
// ".COM, net;;org\nio io" -> ["com", "net", "org", "io"]. The pieces are not validated.
QStringList parseExtensionList(const QString &text);
// "My Great Idea" -> "my-great-idea"; no value for fewer than two words or an invalid label.
std::optional<QString> slug(const QString &text);

// The user-perceived characters of a text, in order.
QStringList characters(const QString &text);

// The 17 two-part extensions under which a registrable name sits one level deeper.
const QSet<QString> &twoLevelSuffixes();

} // namespace DomainName
