#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

// Where the main window opens: the first time at its default size centred on the primary
// screen; afterwards where the user left it, pulled fully onto the screen it overlaps most and
// shrunk to fit that screen. A saved place that touches no screen (a monitor since unplugged)
// counts as none. Never smaller than the minimum, unless the screen itself is smaller.
namespace WindowPlacement {
inline constexpr QSize mainDefaultSize{1240, 820};
inline constexpr QSize mainMinimumSize{760, 540};

// `screens` are the screens' available areas, the primary first.
QRect place(const std::optional<QRect> &saved, const QList<QRect> &screens, QSize defaultSize = mainDefaultSize,
            QSize minimumSize = mainMinimumSize);

// The saved text is "x,y,width,height"; anything else is no saved place.
std::optional<QRect> fromText(const QString &text);
QString toText(const QRect &rect);
} // namespace WindowPlacement
