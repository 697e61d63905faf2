#pragma once

#include "Result.h"

#include <QString>

// Why a service call failed. Services never throw: they hand back a ServiceResult holding
// either the value or one of these. The message is the user-visible description.
struct ServiceError
{
    enum class Kind {
        network,      // the connection or the transfer failed
        timedOut,     // no complete answer within the allowed time
        cancelled,    // the caller's CancelToken fired
        hostNotFound, // the host name did not resolve, or no server is known
        tooLarge,     // the body passed its size cap
        invalidData,  // the body could not be decoded
        invalidQuery, // the query text cannot be sent (control characters)
        emptyReply,   // a WHOIS server closed without saying anything
        refused,      // a WHOIS server declined to answer (rate limit, quota, invalid query)
        badResponse,  // RDAP: unexpected HTTP status (code), or not an HTTP response (0)
        unsupported,  // RDAP: the extension has no RDAP service
        rateLimited,  // RDAP: HTTP 429
    };

    Kind kind = Kind::network;
    QString message;
    int code = 0; // the HTTP status for badResponse

    friend bool operator==(const ServiceError &, const ServiceError &) = default;
};

// A service call's value, or why it failed.
template<typename T>
using ServiceResult = Result<T, ServiceError>;
