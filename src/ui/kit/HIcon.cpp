/*
 * Turns icon keys into raw texts and image names, finds a key from its text, and picks the picture
 * for an event kind. A single table of raw values serves both directions: a key's integer value is
 * its index there, and the lookup by text scans the same entries. The table and the enum in the
 * header must therefore change together and keep the same order.
 */
#include "HIcon.h"

#include "EventKind.h"

#include <array>

namespace {

// Two swapped entries would still compile but give both keys the wrong text. The entries for
// `delete_`, `import_` and `export_` leave out the underscore.
constexpr std::array<const char16_t *, 47> rawValues{
    u"idea",      u"watch",      u"portfolio", u"settings", u"available",   u"registered", u"unavailable",
    u"error",     u"warning",    u"copy",      u"globe",    u"star",        u"tag",        u"add",
    u"bell",      u"calendar",   u"clock",     u"ssl",      u"dns",         u"nameserver", u"mail",
    u"spf",       u"dkim",       u"dmarc",     u"redirect", u"refresh",     u"delete",     u"import",
    u"export",    u"capture",    u"money",     u"registrar", u"activity",   u"health",     u"tick",
    u"sort",      u"filter",     u"hourglass", u"target",   u"note",        u"timer",      u"command",
    u"radar",     u"cancel",     u"close",     u"info",     u"arrowUpRight",
};

// Holds only while `arrowUpRight` is the last key: 46 + 1 == 47. It catches a differing count, not
// a differing order.
static_assert(int(HIcon::arrowUpRight) + 1 == int(rawValues.size()), "one raw value per key");

} // namespace

namespace HIcons {

const QList<HIcon> &all()
{
    static const QList<HIcon> icons = [] {
        QList<HIcon> list;
        for (int i = 0; i < int(rawValues.size()); ++i)
            list.append(HIcon(i));
        return list;
    }();
    return icons;
}

QString rawValue(HIcon icon)
{
    // The icon must be a declared key, because its value indexes the table directly.
    return QString::fromUtf16(rawValues[size_t(icon)]);
}

std::optional<HIcon> fromRawValue(QStringView raw)
{
    for (int i = 0; i < int(rawValues.size()); ++i) {
        if (raw == QStringView(rawValues[size_t(i)]))
            return HIcon(i);
    }
    return std::nullopt;
}

QString imageName(HIcon icon)
{
    return QStringLiteral("hi-") + rawValue(icon);
}

} // namespace HIcons

HIcon icon(EventKind kind)
{
    // There is no default case, so a compiler can warn when a new kind is not handled. `info`
    // leaves the switch and gets the activity picture, not `HIcon::info`.
    switch (kind) {
    case EventKind::available:
    case EventKind::dropped:
    case EventKind::ideaAvailable:
        return HIcon::available;
    case EventKind::approaching:
        return HIcon::hourglass;
    case EventKind::dropDay:
        return HIcon::target;
    case EventKind::stageChange:
        return HIcon::timer;
    case EventKind::dns:
        return HIcon::dns;
    case EventKind::expiring:
        return HIcon::calendar;
    case EventKind::renewal:
        return HIcon::money;
    case EventKind::ssl:
        return HIcon::ssl;
    case EventKind::attention:
        return HIcon::warning;
    case EventKind::info:
        break;
    }
    return HIcon::activity;
}
