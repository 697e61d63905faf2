/*
 * Turns a domain into icon bytes by trying the cheapest source first: memory, then the record of
 * recent misses, then a load already running, and last a new load that reads the disk cache before
 * the network. Requests wait on a shared PendingLoad, and runLoad fills it once and records the
 * outcome in m_memory or m_misses. The network part reads the home page, ranks the icons it links
 * to, adds the conventional favicon path and keeps the first answer that looks like an image.
 * Coroutines may outlive the loader, so each one that touches members after a suspension checks a
 * QPointer first.
 */
#include "FaviconLoader.h"

#include "Clock.h"
#include "DomainName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <coroutine>
#include <vector>

namespace {

// Resumes a waiting coroutine from the event loop, once the work in hand is done.
void resumeLater(std::coroutine_handle<> handle)
{
    // The application object is the context, not the loader, so a queued resume still runs when
    // the loader has been destroyed in the meantime.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [handle]() { handle.resume(); }, Qt::QueuedConnection);
}

// Awaiting this always suspends, even when nothing else is pending, so the code after it runs in a
// later turn of the event loop.
struct NextTurn
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { resumeLater(handle); }
    void await_resume() const noexcept {}
};

} // namespace

// One load shared by every request for its host while it runs. The result can be read by any
// number of waiters, which a task's result cannot.
struct FaviconLoader::PendingLoad
{
    // Set together with the result in finish(). Once it is true, an empty result means that no
    // icon was found, not that the load is still running.
    bool done = false;
    std::optional<QByteArray> result;
    std::vector<std::coroutine_handle<>> waiters;

    void finish(std::optional<QByteArray> value)
    {
        result = std::move(value);
        done = true;
        // The list is emptied before the handles are queued, so no handle is resumed twice. The
        // waiters run from the event loop, not inside finish().
        for (std::coroutine_handle<> waiter : std::exchange(waiters, {}))
            resumeLater(waiter);
    }

    struct Awaiter
    {
        std::shared_ptr<PendingLoad> load;
        bool await_ready() const noexcept { return load->done; }
        // No second look at `done` is needed: everything runs on the main thread, so finish()
        // cannot slip in between await_ready() and this push.
        void await_suspend(std::coroutine_handle<> handle) { load->waiters.push_back(handle); }
        std::optional<QByteArray> await_resume() const { return load->result; }
    };
};

namespace {

const QByteArray iconUserAgent = QByteArrayLiteral("Mozilla/5.0 (Macintosh) Quillomere");

// Strips only spaces and tabs, unlike QString::trimmed(), so a line break at either end of an
// attribute value stays.
QString trimSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QRegularExpression::PatternOptions patternOptions()
{
    // Unicode semantics for \b and \s, since pages are decoded to Unicode text first.
    return QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
}

// Patterns are compiled once per name and thread. The name goes into the expression unescaped, so
// it must hold no special characters. The reference points into the hash, where a later insert can
// move it: use it before asking for another name.
const QRegularExpression &attributePattern(const QString &name)
{
    thread_local QHash<QString, QRegularExpression> patterns;
    auto found = patterns.find(name);
    if (found == patterns.end()) {
        // Three alternatives for the value, each with its own group: in double quotes, in single
        // quotes, or bare up to a blank or ">".
        const QString pattern = QStringLiteral("\\b") + name
                              + QStringLiteral(R"re(\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re");
        found = patterns.insert(name, QRegularExpression(pattern, patternOptions()));
    }
    return *found;
}

// A host is used as a file name only when it cannot name anything outside the folder.
bool isSafeFileName(const QString &host)
{
    // Refusing a leading dot rules out "." and "..", and the character list below leaves no room
    // for a path separator. Capitals are refused too, so hosts must arrive in lower case to be
    // cached on disk.
    if (host.isEmpty() || host.startsWith(QLatin1Char('.')))
        return false;
    return std::all_of(host.begin(), host.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-') || c == QLatin1Char('.');
    });
}

QString defaultDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("Favicons"));
}

} // namespace

// m_directory reads m_options, not the moved-from parameter. This relies on m_options being
// declared before m_directory in the class.
FaviconLoader::FaviconLoader(FaviconLoaderOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_directory(m_options.directory.isEmpty() ? defaultDirectory() : m_options.directory)
    , m_manager(new QNetworkAccessManager(this))
{
    // Without the folder the loader still works from memory and the network.
    QDir().mkpath(m_directory);
}

FaviconLoader::~FaviconLoader() = default;

FaviconLoader *FaviconLoader::shared()
{
    // The application owns the loader and deletes it. The QPointer then turns null, so a later
    // call makes a new loader instead of returning a dangling one.
    static QPointer<FaviconLoader> instance;
    if (!instance)
        instance = new FaviconLoader({}, QCoreApplication::instance());
    return instance;
}

QCoro::Task<std::optional<QByteArray>> FaviconLoader::icon(QString domain)
{
    const std::optional<QString> host = DomainName::fullDomain(domain);
    if (!host)
        co_return std::nullopt;

    if (std::optional<QByteArray> bytes = fromMemory(*host))
        co_return bytes;

    // A miss counts while it is less than 86400 seconds old: one recorded at noon is answered with
    // nothing until noon the next day, after which the host is loaded again.
    const auto miss = m_misses.constFind(*host);
    if (miss != m_misses.cend() && *miss > Clock::now().addSecs(-missLifetimeSeconds))
        co_return std::nullopt;

    std::shared_ptr<PendingLoad> pending = m_inFlight.value(*host);
    if (!pending) {
        pending = std::make_shared<PendingLoad>();
        // Registered before runLoad() starts, so a second request for this host finds the entry
        // and joins it. runLoad() suspends before doing any work, so this call returns quickly and
        // the caller goes on to wait below.
        m_inFlight.insert(*host, pending);
        runLoad(*host, pending);
    }
    PendingLoad::Awaiter shared{pending};
    co_return co_await shared;
}

QCoro::Task<> FaviconLoader::runLoad(QString host, std::shared_ptr<PendingLoad> pending)
{
    // The caller does not await this coroutine, so the loader can be gone whenever it resumes.
    // Every path still calls finish(), since otherwise the waiters would stay suspended forever.
    QPointer<FaviconLoader> self(this);
    // Icons are asked for while cards and rows are made, in the middle of making a frame: the
    // disk and the network wait until that frame is on screen.
    co_await NextTurn{};
    if (!self) {
        pending->finish(std::nullopt);
        co_return;
    }
    const QString file = fileFor(host);
    std::optional<QByteArray> result = co_await load(host, file);
    if (self) {
        // The bookkeeping comes before finish(), so a woken waiter that asks again meets the
        // recorded outcome and not this completed load. The result is moved away only after
        // remember() has copied it.
        m_inFlight.remove(host);
        if (result)
            remember(host, *result);
        else
            m_misses.insert(host, Clock::now());
    }
    pending->finish(std::move(result));
}

std::optional<QByteArray> FaviconLoader::fromMemory(const QString &host)
{
    const auto found = m_memory.find(host);
    if (found == m_memory.end())
        return std::nullopt;
    // Splicing moves the list node without invalidating iterators, so the one stored in the entry
    // stays correct and the lookup costs no search through the list.
    m_recency.splice(m_recency.begin(), m_recency, found->recency);
    return found->bytes;
}

void FaviconLoader::remember(const QString &host, const QByteArray &bytes)
{
    if (const auto old = m_memory.find(host); old != m_memory.end()) {
        m_memoryBytes -= old->bytes.size();
        m_recency.erase(old->recency);
        m_memory.erase(old);
    }
    // An icon larger than the whole budget is not kept in memory, as the loop below would evict
    // everything else and then the icon itself.
    if (bytes.size() > m_options.memoryBudgetBytes)
        return;
    m_recency.push_front(host);
    m_memory.insert(host, MemoryEntry{bytes, m_recency.begin()});
    m_memoryBytes += bytes.size();
    // Evicts from the back, where the least recently used host is. With a budget of 100, an old
    // icon of 60 and a new one of 50 make 110, so the old one leaves and 50 remain. The new entry
    // fits alone, so the loop ends before reaching it.
    while (m_memoryBytes > m_options.memoryBudgetBytes) {
        const QString oldest = m_recency.back();
        m_recency.pop_back();
        m_memoryBytes -= m_memory.value(oldest).bytes.size();
        m_memory.remove(oldest);
    }
}

QString FaviconLoader::fileFor(const QString &host) const
{
    if (!isSafeFileName(host))
        return {};
    return QDir(m_directory).filePath(host);
}

QCoro::Task<std::optional<QByteArray>> FaviconLoader::load(QString host, QString file)
{
    QPointer<FaviconLoader> self(this);

    if (!file.isEmpty()) {
        const QFileInfo info(file);
        const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
        // The cache folder is the user's to write in: a file there is held to the same limit as a
        // download, and one over it is fetched again rather than read whole into memory.
        if (modified.isValid() && modified > Clock::now().addSecs(-diskLifetimeSeconds)
            && info.size() <= iconByteLimit) {
            QFile cached(file);
            if (cached.open(QIODevice::ReadOnly)) {
                // Asks for one byte more than allowed, so a file that grew after its size was
                // checked shows up as too large and is fetched again.
                const QByteArray bytes = cached.read(iconByteLimit + 1);
                if (bytes.size() <= iconByteLimit)
                    co_return bytes;
            }
        }
    }

    const QList<QUrl> candidates = co_await candidateURLs(host);
    if (!self)
        co_return std::nullopt;

    for (const QUrl &candidate : candidates) {
        const std::optional<QByteArray> bytes = co_await fetch(candidate, iconByteLimit);
        if (!self)
            co_return std::nullopt;
        if (!bytes || !isImage(*bytes))
            continue;
        if (!file.isEmpty()) {
            // QSaveFile puts the data in place only on commit(), so a short write never leaves
            // half an icon under the host's name. A failed save costs only the disk copy; the icon
            // is still returned.
            QSaveFile out(file);
            if (out.open(QIODevice::WriteOnly) && out.write(*bytes) == bytes->size())
                out.commit();
        }
        co_return bytes;
    }
    co_return std::nullopt;
}

QCoro::Task<QList<QUrl>> FaviconLoader::candidateURLs(QString host)
{
    QPointer<FaviconLoader> self(this);

    const QUrl site = m_options.siteAddress(QStringLiteral("https"), host);
    if (!site.isValid() || site.host().isEmpty())
        co_return QList<QUrl>();
    QUrl home = site;
    home.setPath(QStringLiteral("/"));
    QUrl fallback = site;
    fallback.setPath(QStringLiteral("/favicon.ico"));

    QList<QUrl> links;
    const std::optional<QByteArray> page = co_await fetch(home, pageByteLimit);
    if (!self)
        co_return QList<QUrl>();
    if (page) {
        if (const std::optional<QString> text = pageText(*page))
            links = iconLinks(*text, home);
    }
    // The conventional path goes last, so it is tried only when no linked icon works, or when the
    // page could not be read at all.
    if (fallback.isValid())
        links.append(fallback);

    QList<QUrl> candidates;
    // Drops plain HTTP links and repeats while keeping the order. A page that itself links to
    // /favicon.ico does not cause a second download of it.
    for (const QUrl &link : std::as_const(links)) {
        if (link.scheme() == QLatin1String("https") && !candidates.contains(link))
            candidates.append(link);
    }
    co_return candidates;
}

QCoro::Task<std::optional<QByteArray>> FaviconLoader::fetch(QUrl address, qint64 byteLimit)
{
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, iconUserAgent);
    if (!m_options.caCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Replaces the default authorities for this request and does not add to them.
        tls.setCaCertificates(m_options.caCertificates);
        request.setSslConfiguration(tls);
    }

    ProbeNetwork::Limits limits;
    limits.idleTimeout = m_options.requestTimeout;
    limits.wholeTimeout = m_options.wholeTimeout;
    limits.maxBodyBytes = byteLimit;
    // Only HTTPS is accepted, so a redirect to plain HTTP is not even followed.
    limits.allowRedirect = [](const QUrl &target) { return target.scheme() == QLatin1String("https"); };

    const QByteArray verb("GET");
    const std::function<void(QNetworkReply *)> noWatcher;
    const ProbeNetwork::Response response = co_await ProbeNetwork::send(m_manager, request, verb, limits, noWatcher);
    if (!response.received || response.statusCode < 200 || response.statusCode > 299)
        co_return std::nullopt;
    // The redirect rule above does not cover the first address, so the address that finally
    // answered is checked as well.
    if (!response.finalUrl.isValid() || response.finalUrl.scheme() != QLatin1String("https"))
        co_return std::nullopt;
    co_return response.body;
}

std::optional<QString> FaviconLoader::pageText(const QByteArray &page)
{
    const QByteArray head = page.left(pageScanBytes);
    // Stateless, so a character cut at the end counts as invalid instead of waiting for more.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(head);
    if (!utf8.hasError())
        return text;
    // Latin 1 gives every byte a character, so this cannot fail. ASCII markup reads the same in
    // both encodings, so the link tags are still found.
    return QString::fromLatin1(head);
}

QList<QUrl> FaviconLoader::iconLinks(const QString &page, const QUrl &base)
{
    static const QRegularExpression linkTag(QStringLiteral(R"(<link\b[^>]*>)"), patternOptions());

    struct Ranked
    {
        int rank;
        QUrl address;
    };
    std::vector<Ranked> ranked;

    QRegularExpressionMatchIterator tags = linkTag.globalMatch(page);
    while (tags.hasNext()) {
        const QString tag = tags.next().captured(0);

        const std::optional<QString> rel = attribute(QStringLiteral("rel"), tag);
        if (!rel)
            continue;
        const QString relLower = rel->toLower();
        // A substring test accepts "icon", "shortcut icon" and "apple-touch-icon" alike.
        if (!relLower.contains(QLatin1String("icon")) || relLower.contains(QLatin1String("mask-icon")))
            continue;

        const std::optional<QString> href = attribute(QStringLiteral("href"), tag);
        if (!href || href->isEmpty())
            continue;
        const QString hrefLower = href->toLower();
        if (hrefLower.startsWith(QLatin1String("data:")))
            continue;

        const QUrl reference(*href, QUrl::TolerantMode);
        if (!reference.isValid())
            continue;
        const QUrl address = base.resolved(reference);
        if (!address.isValid() || address.isRelative())
            continue;

        // Lower ranks are tried first: touch icons 0, ordinary icons 1, SVG files 2. The stable
        // sort keeps page order within a rank, so links to a.svg, b.png, c.png and a touch icon
        // come out as touch icon, b.png, c.png, a.svg.
        int rank = 1;
        if (relLower.contains(QLatin1String("apple-touch-icon")))
            rank = 0;
        else if (hrefLower.endsWith(QLatin1String(".svg")))
            rank = 2;
        ranked.push_back({rank, address});
    }

    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) { return a.rank < b.rank; });
    QList<QUrl> addresses;
    addresses.reserve(qsizetype(ranked.size()));
    for (const Ranked &entry : ranked)
        addresses.append(entry.address);
    return addresses;
}

std::optional<QString> FaviconLoader::attribute(const QString &name, const QString &tag)
{
    const QRegularExpression &pattern = attributePattern(name);
    if (!pattern.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(tag);
    if (!match.hasMatch())
        return std::nullopt;
    for (int group = 1; group <= 3; ++group) {
        // The start position tells an empty value from a group that took no part: href="" yields
        // an empty string, while a tag without the attribute yields nothing.
        if (match.capturedStart(group) >= 0)
            return trimSpacesAndTabs(match.captured(group));
    }
    return std::nullopt;
}

bool FaviconLoader::isImage(const QByteArray &bytes)
{
    // Guarantees that the signature checks below have all their bytes, up to the WebP mark at
    // bytes 8 to 11.
    if (bytes.size() < 16)
        return false;
    const QByteArray head = bytes.left(12);
    // The ICO signature contains zero bytes, so its length is given explicitly; as a plain C
    // string it would end at once and match anything.
    if (head.startsWith("\x89PNG") || head.startsWith("\xFF\xD8\xFF") || head.startsWith("GIF")
        || head.startsWith(QByteArray("\x00\x00\x01\x00", 4)))
        return true;
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return true;
    // SVG is text with no fixed signature, and an XML declaration or comment may come before the
    // root tag, so the first 512 bytes are searched.
    const QString text = QString::fromUtf8(bytes.left(512)).toLower();
    return text.contains(QLatin1String("<svg"));
}
