#pragma once

#include <QList>
#include <QString>

#include <optional>

// What an activity event is about. The case order is the order of the per-kind switches and
// of their registered defaults; the text is the case name, stored in `kindRaw` and used in
// the "notify.<kind>" setting keys.
enum class EventKind {
    available,
    approaching,
    dropDay,
    stageChange,
    dropped,
    dns,
    expiring,
    renewal,
    ssl,
    attention,
    ideaAvailable,
    info,
};

QList<EventKind> allEventKinds();
QString toText(EventKind kind);
// Exact, case-sensitive, nothing trimmed; any other text gives no value.
std::optional<EventKind> eventKindFromText(const QString &text);
// How a stored kind is read back: a text that names no kind counts as info.
EventKind eventKindFromRaw(const QString &text);
// The kind's descriptive title, the label of its switch.
QString eventKindTitle(EventKind kind);
// Every kind with its own switch: all but info.
QList<EventKind> notificationKinds();

// Which list an event belongs to; decides where a click on it leads.
enum class EventSource { watch, portfolio, idea, system };

QList<EventSource> allEventSources();
QString toText(EventSource source);
std::optional<EventSource> eventSourceFromText(const QString &text);
// How a stored or delivered source is read back: a text that names no source counts as system.
EventSource eventSourceFromRaw(const QString &text);
