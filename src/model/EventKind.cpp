/*
 * Ties event kinds and sources to their stored texts, and kinds to their titles, through two
 * static tables that are scanned row by row. Reading a text comes in two layers: a strict lookup
 * that may give no value, and a Raw form on top of it that puts a default in its place. The kinds
 * carry a title beside the text and so have their own row type and loops, while the sources use
 * the shared pair helpers. A new case needs its row here, since the compiler does not notice a gap
 * in either table.
 */
#include "EventKind.h"

#include "EnumText.h"

namespace {
struct KindInfo
{
    EventKind kind;
    QString text;
    QString title;
};

const QList<KindInfo> &kinds()
{
    // Row order matters twice: allEventKinds hands the kinds out in it, and infoOf falls back on
    // the last row, so info has to stay at the end.
    static const QList<KindInfo> list = {
        {EventKind::available, QStringLiteral("available"), QStringLiteral("A watched domain becomes available")},
        {EventKind::approaching, QStringLiteral("approaching"), QStringLiteral("A watched domain is approaching availability")},
        {EventKind::dropDay, QStringLiteral("dropDay"), QStringLiteral("A watched domain reaches its expected availability day")},
        {EventKind::stageChange, QStringLiteral("stageChange"), QStringLiteral("A watched domain enters grace, redemption or pending delete")},
        {EventKind::dropped, QStringLiteral("dropped"), QStringLiteral("A watched domain is no longer registered")},
        {EventKind::dns, QStringLiteral("dns"), QStringLiteral("DNS stops resolving or nameservers change")},
        {EventKind::expiring, QStringLiteral("expiring"), QStringLiteral("A watched domain is approaching expiration")},
        {EventKind::renewal, QStringLiteral("renewal"), QStringLiteral("One of my domains has an upcoming renewal")},
        {EventKind::ssl, QStringLiteral("ssl"), QStringLiteral("An SSL certificate is expiring or has issues")},
        {EventKind::attention, QStringLiteral("attention"), QStringLiteral("One of my domains requires attention")},
        {EventKind::ideaAvailable, QStringLiteral("ideaAvailable"), QStringLiteral("A domain for one of my ideas becomes available")},
        {EventKind::info, QStringLiteral("info"), QStringLiteral("General activity")},
    };
    return list;
}

const KindInfo &infoOf(EventKind kind)
{
    for (const KindInfo &info : kinds()) {
        if (info.kind == kind)
            return info;
    }
    // A value without a row, such as one cast from a stray integer, takes the text and title of
    // info instead of reading past the table.
    return kinds().last();
}

const QList<std::pair<EventSource, QString>> &sources()
{
    static const QList<std::pair<EventSource, QString>> list = {
        {EventSource::watch, QStringLiteral("watch")},
        {EventSource::portfolio, QStringLiteral("portfolio")},
        {EventSource::idea, QStringLiteral("idea")},
        {EventSource::system, QStringLiteral("system")},
    };
    return list;
}
} // namespace

QList<EventKind> allEventKinds()
{
    QList<EventKind> all;
    for (const KindInfo &info : kinds())
        all.append(info.kind);
    return all;
}

QString toText(EventKind kind)
{
    return infoOf(kind).text;
}

std::optional<EventKind> eventKindFromText(const QString &text)
{
    for (const KindInfo &info : kinds()) {
        if (info.text == text)
            return info.kind;
    }
    return std::nullopt;
}

EventKind eventKindFromRaw(const QString &text)
{
    // Matching is exact, so "dropday" does not find dropDay and ends up as info.
    return eventKindFromText(text).value_or(EventKind::info);
}

QString eventKindTitle(EventKind kind)
{
    return infoOf(kind).title;
}

QList<EventKind> notificationKinds()
{
    QList<EventKind> list = allEventKinds();
    list.removeAll(EventKind::info);
    return list;
}

QList<EventSource> allEventSources()
{
    return enumValues(sources());
}

QString toText(EventSource source)
{
    return enumText(sources(), source);
}

std::optional<EventSource> eventSourceFromText(const QString &text)
{
    return enumFromText(sources(), text);
}

EventSource eventSourceFromRaw(const QString &text)
{
    return eventSourceFromText(text).value_or(EventSource::system);
}
