#pragma once

#include "CancelToken.h"
#include "ServiceResult.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

class QNetworkAccessManager;

// Released once; any number of coroutines can wait for it. A QCoro task hands its result to a
// single awaiter, so work that several callers share (one bootstrap load) is announced through
// a latch and its result kept beside it. Main thread only.
class Latch : public QObject
{
    Q_OBJECT
public:
    bool isReleased() const { return m_released; }
    void release();

    // True once released; false when `cancel` fires first (or had fired already).
    QCoro::Task<bool> wait(CancelTokenPtr cancel = {});

signals:
    void released();

private:
    bool m_released = false;
};

namespace NetworkUtil {

// Cap on RDAP, DNS-over-HTTPS and bootstrap bodies: a response that passes it is cut off and
// counts as a failure, so a hostile or broken server cannot make us buffer without bound.
inline constexpr qint64 maxBodyBytes = 8 * 1024 * 1024;

// Control characters (C0, DEL, C1) and the Unicode line and paragraph separators. A name
// holding one never goes out on the wire: in a WHOIS query it would start a second protocol
// line, in a URL it has no business at all.
bool containsControlCharacter(const QString &text);
ServiceError controlCharacterError();

// UTF-8 bytes of `text` with everything but the unreserved characters (A-Z a-z 0-9 - . _ ~)
// percent-encoded, so "?", "#", "/", "%" and "+" stay inside the path segment or query value.
QString percentEncoded(const QString &text);

ServiceError cancelledError();

// Loads the TLS library and its default configuration on a pool thread. Otherwise the first
// secure request loads them on the thread that makes it (some 30 ms): the main thread, while a
// screen makes its first frame or the first check starts. Safe to call more than once.
void loadTlsAside();

struct HttpResponse
{
    int status = 0; // 0: the answer was not an HTTP response
    QByteArray body;
};

struct HttpOptions
{
    std::chrono::milliseconds deadline{0}; // total time for the whole exchange
    qint64 maxBodyBytes = NetworkUtil::maxBodyBytes;
};

// One GET with a total deadline, a body cap and cancellation. Whatever HTTP status arrives is
// a response; a transport failure, the deadline, the cap and cancellation are errors.
QCoro::Task<ServiceResult<HttpResponse>> get(QNetworkAccessManager *manager, QNetworkRequest request,
                                             HttpOptions options, CancelTokenPtr cancel = {});

} // namespace NetworkUtil
