#pragma once

#include <QImage>

#include <memory>

class QQuickWindow;
class QSGTexture;

// The texture made from a shared image: one per image and window, held by the nodes that draw
// from it and gone with the last of them. Items that draw one image share one texture as they
// share the image, so the renderer draws them in one batch (and uploads the image once).
// Filled and emptied on render threads (one per window with the threaded loop), hence thread-safe.
std::shared_ptr<QSGTexture> sharedTexture(QQuickWindow *window, const QImage &image);
