#pragma once

#include <QList>
#include <QString>

#include <optional>

enum class EventKind;

// The application's own pictograms: one monochrome image per key, tinted where it is drawn.
// The raw value of each case is its name exactly as written here (lower camel case).
enum class HIcon {
    idea,
    watch,
    portfolio,
    settings,
    available,
    registered,
    unavailable,
    error,
    warning,
    copy,
    globe,
    star,
    tag,
    add,
    bell,
    calendar,
    clock,
    ssl,
    dns,
    nameserver,
    mail,
    spf,
    dkim,
    dmarc,
    redirect,
    refresh,
    delete_, // "delete"
    import_, // "import"
    export_, // "export"
    capture,
    money,
    registrar,
    activity,
    health,
    tick,
    sort,
    filter,
    hourglass,
    target,
    note,
    timer,
    command,
    radar,
    cancel,
    close,
    info,
    arrowUpRight,
};

namespace HIcons {

// Every key in declaration order.
const QList<HIcon> &all();

QString rawValue(HIcon icon);

// The key whose raw value equals the text exactly (case-sensitive, no trimming).
std::optional<HIcon> fromRawValue(QStringView raw);

// The resource name of the key's image: "hi-" followed by the raw value.
QString imageName(HIcon icon);

} // namespace HIcons

// The picture of each kind of activity event.
HIcon icon(EventKind kind);
