#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>

#include <optional>

// Draws the kit's monochrome SVG images (":/icons/<name>.svg"), fitted into the requested square
// with their aspect ratio kept, and tinted with the colour named in the id. Tinting happens on the
// CPU so it shows under every scene-graph backend, the software one included.
//
// Ids: "<name>" (drawn with the image's own colours) or "<name>?tint=AARRGGBB".
// An unknown name gives a transparent image of the requested size.
class IconImageProvider : public QQuickImageProvider
{
public:
    static constexpr auto providerId = "kiticon";

    IconImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The image for a name, as requestImage draws it.
    static QImage render(const QString &name, const QSize &size, const std::optional<QColor> &tint);
    // The id that asks for a name drawn in a colour.
    static QString idFor(const QString &name, const QColor &tint);
    // Whether the resources hold an image of that name.
    static bool hasImage(const QString &name);
};
