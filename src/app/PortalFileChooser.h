#pragma once

#include "transfer/FileTransfer.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// The desktop's own file panels, through the file chooser of the XDG desktop portal
// (org.freedesktop.portal.FileChooser on the session bus): the panels the user knows from every
// other program, which follow the desktop's appearance and ask before replacing a file
// themselves. Where the desktop offers no such portal, or a request fails on the way, the
// fallback chooser (the panels Qt Quick draws) answers instead, and every later request goes
// straight to it.
//
// A request names its handle token, so that the answer (the Response signal of the request
// object) is listened for before the request is sent and cannot pass unseen.
class PortalFileChooser final : public QObject, public FileChooser
{
    Q_OBJECT
public:
    static const QString service;       // "org.freedesktop.portal.Desktop"
    static const QString objectPath;    // "/org/freedesktop/portal/desktop"
    static const QString interfaceName; // "org.freedesktop.portal.FileChooser"
    static const QString saveTitle;     // "Export"

    // The fallback is not owned and must outlive this chooser.
    explicit PortalFileChooser(FileChooser *fallback, const QDBusConnection &bus = QDBusConnection::sessionBus(),
                               QObject *parent = nullptr);

    void chooseSaveLocation(const QString &fileName, std::function<void(const QString &path)> chosen) override;
    void chooseImportFile(std::function<void(const QString &path)> chosen) override;

    // The folder the save panel proposes; the user's documents unless set.
    void setStartFolder(const QString &folder) { m_startFolder = folder; }
    // Whether a request has failed, so that the fallback answers from now on.
    bool usesFallback() const { return m_failed; }

private:
    void request(const QString &method, const QString &title, QVariantMap options,
                 std::function<void(const QString &path)> chosen, std::function<void()> fallback);

    FileChooser *m_fallback;
    QDBusConnection m_bus;
    QString m_startFolder;
    bool m_failed = false;
    int m_nextToken = 1;
};
