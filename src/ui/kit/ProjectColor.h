#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The two-stop gradient that identifies a collection: `top` is the lighter stop (top-leading corner
// of a tile), `bottom` the darker one, which also stands for the collection where one flat colour
// is needed. Resolved for one appearance.
class ProjectColor
{
    Q_GADGET
    QML_VALUE_TYPE(projectColor)
    Q_PROPERTY(QColor top MEMBER top FINAL)
    Q_PROPERTY(QColor bottom MEMBER bottom FINAL)

public:
    QColor top;
    QColor bottom;

    static constexpr int paletteSize = 12;

    // The twelve collection gradients, in palette order.
    static QList<ProjectColor> palette(bool dark);
    // The grey gradient that stands for "no collection".
    static ProjectColor neutral(bool dark);

    // Six (or up to eight) hexadecimal digits as an unsigned 32-bit number; red, green and blue are
    // bits 16-23, 8-15 and 0-7. Nothing for an empty text, a "#", any other character or a value
    // beyond 32 bits. `bottom` is the colour, `top` the colour blended 40 % toward white.
    static std::optional<ProjectColor> fromHex(QStringView text);

    // Any stored index, negative or past the end, mapped into the palette.
    static int paletteIndex(qint64 colorIndex);

    // What a collection's stored colour fields amount to.
    struct Source
    {
        qint64 colorIndex = 0;
        std::optional<QString> colorHex;
    };
    // No collection: the neutral gradient; a custom colour that parses: that colour; otherwise the
    // palette entry of the index.
    static ProjectColor of(const std::optional<Source> &project, bool dark);

    friend bool operator==(const ProjectColor &, const ProjectColor &) = default;
};
