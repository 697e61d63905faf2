/*
 * Asks the desktop portal over D-Bus for a file path and passes the answer to a callback, without
 * blocking. The two public methods fill an option map and give request() two callbacks, one for
 * the path and one that opens the fallback chooser. request() subscribes a PortalRequest to the
 * answer's object path, then sends the call. The outcome comes back as a Response signal or as a
 * failed method reply, and both end in PortalRequest::finish(). A failure sets m_failed, which
 * nothing here clears, so later requests never reach the bus.
 */
#include "PortalFileChooser.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

const QString PortalFileChooser::service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalFileChooser::objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalFileChooser::interfaceName = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString PortalFileChooser::saveTitle = QStringLiteral("Export");

namespace {

// One glob of a filter, as the portal takes it: (0, "*.csv"); 1 would be a MIME type.
struct PortalPattern
{
    uint kind = 0;
    QString pattern;
};

// A named filter of the open panel: a(sa(us)) on the bus.
struct PortalFilter
{
    QString name;
    QList<PortalPattern> patterns;
};

} // namespace

// These specialise a Qt template in the global namespace, so they cannot stand inside the unnamed
// one, which is closed above and opened again below for that reason.
Q_DECLARE_METATYPE(PortalPattern)
Q_DECLARE_METATYPE(PortalFilter)

namespace {

// The fields go out in the order of the bus signature (us). The reading operator below must take
// them in the same order.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalPattern &pattern)
{
    argument.beginStructure();
    argument << pattern.kind << pattern.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalPattern &pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter &filter)
{
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter &filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

// Qt D-Bus can only marshal a custom type once it is registered, and the lists count as types of
// their own. The static makes this run once per process, however many choosers are made.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalPattern>();
        qDBusRegisterMetaType<QList<PortalPattern>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// "Spreadsheets and text (*.csv *.tsv)" → the name and its globs.
QList<PortalFilter> portalFilters(const QStringList &nameFilters)
{
    static const QRegularExpression form(QStringLiteral("^(.*?)\\s*\\(([^)]*)\\)$"));
    QList<PortalFilter> filters;
    for (const QString &nameFilter : nameFilters) {
        const QRegularExpressionMatch match = form.match(nameFilter);
        if (!match.hasMatch())
            continue;
        PortalFilter filter{match.captured(1), {}};
        for (const QString &glob : match.captured(2).split(u' ', Qt::SkipEmptyParts))
            filter.patterns.append(PortalPattern{0, glob});
        filters.append(filter);
    }
    return filters;
}

// The window the panel belongs to, as the portal names windows; empty where it has no name for it.
QString parentWindowHandle()
{
    QWindow *window = QGuiApplication::focusWindow();
    // The number is hexadecimal without a "0x" prefix: window id 255 becomes "x11:ff".
    if (window && QGuiApplication::platformName() == QLatin1String("xcb"))
        return QStringLiteral("x11:") + QString::number(window->winId(), 16);
    return {};
}

} // namespace

// Waits for the Response of one request object and hands it on, once.
class PortalRequest : public QObject
{
    Q_OBJECT
public:
    PortalRequest(std::function<void(uint response, const QVariantMap &results)> answered, QObject *parent)
        : QObject(parent), m_answered(std::move(answered))
    {
    }

    // Moves the subscription to `path`. Asking for the path already listened on changes nothing,
    // which is the usual case when the reply confirms the predicted one; otherwise the old path is
    // dropped first, so only one is followed at a time.
    bool listen(QDBusConnection bus, const QString &path)
    {
        if (path == m_path)
            return true;
        if (!m_path.isEmpty())
            bus.disconnect(PortalFileChooser::service, m_path, QStringLiteral("org.freedesktop.portal.Request"),
                           QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
        m_path = path;
        return bus.connect(PortalFileChooser::service, path, QStringLiteral("org.freedesktop.portal.Request"),
                           QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
    }

    void finish(uint response, const QVariantMap &results = {})
    {
        if (!m_answered)
            return;
        // The callback is taken out before it runs, so a second answer finds m_answered empty and
        // is ignored. deleteLater() rather than delete, as this may be running inside the object's
        // own slot.
        const auto answered = std::exchange(m_answered, {});
        deleteLater();
        answered(response, results);
    }

public Q_SLOTS:
    void response(uint response, const QVariantMap &results) { finish(response, results); }

private:
    std::function<void(uint, const QVariantMap &)> m_answered;
    QString m_path;
};

PortalFileChooser::PortalFileChooser(FileChooser *fallback, const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_fallback(fallback), m_bus(bus)
{
    Q_ASSERT(fallback);
    registerTypes();
}

// Ends in `chosen` with a path, `chosen` with an empty string when there is none, or `fallback`.
// With no usable bus `fallback` runs before this returns; otherwise the outcome comes later from
// the event loop.
void PortalFileChooser::request(const QString &method, const QString &title, QVariantMap options,
                                std::function<void(const QString &path)> chosen, std::function<void()> fallback)
{
    if (m_failed || !m_bus.isConnected()) {
        m_failed = true;
        fallback();
        return;
    }
    // The request object's path follows from our unique name and the token.
    const QString token = QStringLiteral("quillomere%1").arg(m_nextToken++);
    // A unique name ":1.42" loses its colon and has its dots replaced, giving "1_42". With the
    // first token the predicted path ends in "/request/1_42/quillomere1".
    QString sender = m_bus.baseService();
    sender.remove(0, sender.startsWith(u':') ? 1 : 0).replace(u'.', u'_');
    const QString predicted = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    options.insert(QStringLiteral("handle_token"), token);

    QPointer<PortalFileChooser> self(this);
    // The request is a child of this chooser, so an unanswered one goes with it.
    auto *pending = new PortalRequest(
        [self, chosen, fallback](uint response, const QVariantMap &results) {
            switch (response) {
            case 0: {
                // Only the first URI is used. A missing list or a URI that is no local file gives
                // an empty path, the same as a cancelled panel.
                const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
                const QUrl url(uris.value(0));
                chosen(url.isLocalFile() ? url.toLocalFile() : QString());
                return;
            }
            case 1: // the user cancelled
                chosen({});
                return;
            default: // the portal could not show its panel: ours does
                if (self)
                    self->m_failed = true;
                fallback();
                return;
            }
        },
        this);
    pending->listen(m_bus, predicted);

    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interfaceName, method);
    call << parentWindowHandle() << title << options;
    // The watcher belongs to the request, and the handler is bound to it too, so neither outlives
    // the request they report to.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), pending);
    connect(watcher, &QDBusPendingCallWatcher::finished, pending, [self, pending, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            // No portal, or one without a file chooser.
            if (self)
                self->m_failed = true;
            // 2 lands in the default case above, as does every code but 0 and 1, so a failed call
            // also opens the fallback panel.
            pending->finish(2);
            return;
        }
        // Portals older than the handle token answer on a path of their own.
        if (self)
            pending->listen(self->m_bus, reply.value().path());
    });
}

void PortalFileChooser::chooseSaveLocation(const QString &fileName, std::function<void(const QString &path)> chosen)
{
    QString folder = m_startFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QVariantMap options;
    options.insert(QStringLiteral("current_name"), fileName);
    // A path of bytes ending in a NUL, as the portal wants it.
    options.insert(QStringLiteral("current_folder"), QFile::encodeName(folder) + '\0');
    options.insert(QStringLiteral("modal"), true);
    // The fallback gets the same file name and callback, so the caller cannot tell which panel
    // answered.
    request(QStringLiteral("SaveFile"), saveTitle, options, chosen, [this, fileName, chosen] {
        m_fallback->chooseSaveLocation(fileName, chosen);
    });
}

void PortalFileChooser::chooseImportFile(std::function<void(const QString &path)> chosen)
{
    QVariantMap options;
    const QList<PortalFilter> filters = portalFilters(QmlFileChooser::importFilters);
    options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
    // The preselected filter is one of those offered, and first() must not be called on an empty
    // list.
    if (!filters.isEmpty())
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.first()));
    options.insert(QStringLiteral("multiple"), false);
    options.insert(QStringLiteral("modal"), true);
    request(QStringLiteral("OpenFile"), QmlFileChooser::importTitle, options, chosen,
            [this, chosen] { m_fallback->chooseImportFile(chosen); });
}

#include "PortalFileChooser.moc"
