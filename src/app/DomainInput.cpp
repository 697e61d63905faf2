#include "DomainInput.h"

#include <QStringView>

bool DomainInput::hasNonAsciiLetters(const QString &text)
{
    const auto codePoints = QStringView(text).toUcs4();
    for (const char32_t code : codePoints) {
        if (code > 0x7f && QChar::isLetterOrNumber(code))
            return true;
    }
    return false;
}
