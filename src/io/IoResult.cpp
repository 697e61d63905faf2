#include "IoResult.h"

QString fileReadErrorDescription(FileReadError error)
{
    switch (error) {
    case FileReadError::CorruptFile:
        return QStringLiteral("The file couldn\u2019t be opened because it isn\u2019t in the correct format.");
    }
    return {};
}
