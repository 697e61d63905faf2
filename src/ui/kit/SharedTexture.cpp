/*
 * Looks up a live texture by window and image cache key, or creates and records one, with the
 * mutex held throughout so that two threads cannot both create it.
 */
#include "SharedTexture.h"

#include <QHash>
#include <QMutex>
#include <QQuickWindow>
#include <QSGTexture>

std::shared_ptr<QSGTexture> sharedTexture(QQuickWindow *window, const QImage &image)
{
    static QMutex mutex;
    // Weak pointers let the table find a texture without keeping it alive.
    static QHash<std::pair<QQuickWindow *, qint64>, std::weak_ptr<QSGTexture>> textures;
    const QMutexLocker locker(&mutex);
    const std::pair key(window, image.cacheKey());
    if (std::shared_ptr<QSGTexture> texture = textures.value(key).lock())
        return texture;
    // Entries whose nodes are all gone are dropped as new ones come.
    for (auto it = textures.begin(); it != textures.end();)
        it = it->expired() ? textures.erase(it) : std::next(it);
    std::shared_ptr<QSGTexture> texture(window->createTextureFromImage(image));
    textures.insert(key, texture);
    return texture;
}
