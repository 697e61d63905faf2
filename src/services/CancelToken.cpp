/*
 * Latches a token's flag, signals it once, and chains two tokens into a combined one.
 */
#include "CancelToken.h"

void CancelToken::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

std::shared_ptr<CancelToken> CancelToken::either(const std::shared_ptr<CancelToken> &a,
                                                 const std::shared_ptr<CancelToken> &b)
{
    std::shared_ptr<CancelToken> combined = create();
    for (const std::shared_ptr<CancelToken> &token : {a, b}) {
        if (!token)
            continue;
        // A token that has already fired never emits again, so a connection alone would miss it.
        if (token->isCancelled())
            combined->cancel();
        else
            QObject::connect(token.get(), &CancelToken::cancelled, combined.get(), &CancelToken::cancel);
    }
    return combined;
}
