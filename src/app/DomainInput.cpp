#include "DomainInput.h"

#include <QList>
#include <QStringView>

bool DomainInput::hasNonAsciiLetters(const QString &text)
{
    const auto codePoints = QStringView(text).toUcs4();
    for (const uint code : codePoints) {
        if (code > 0x7f && QChar::isLetterOrNumber(code))
            return true;
    }
    return false;
}
