/*
 * Gives the sentence the user sees for a failed read: one fixed text per error code, unless the
 * failure carries the system's own text, which then comes first.
 */
#include "IoResult.h"

QString fileReadErrorDescription(FileReadError error)
{
    switch (error) {
    case FileReadError::CorruptFile:
        return QStringLiteral("The file couldn\u2019t be opened because it isn\u2019t in the correct format.");
    case FileReadError::TooLarge:
        // The size is spelled out here, so it has to change together with
        // ImportParser::maxFileSize.
        return QStringLiteral("The file couldn\u2019t be opened because it is larger than 25 MB.");
    case FileReadError::NotRegularFile:
        return QStringLiteral("The file couldn\u2019t be opened because it isn\u2019t a regular file.");
    case FileReadError::UnsupportedFormat:
        return QStringLiteral("The file couldn\u2019t be opened because its format isn\u2019t supported.");
    case FileReadError::ReadFailed:
        return QStringLiteral("The file couldn\u2019t be read.");
    case FileReadError::Cancelled:
        return QStringLiteral("Reading the file was cancelled.");
    }
    // Reached only for a value that is none of the enumerators.
    return {};
}

QString FileReadFailure::description() const
{
    return systemText.isEmpty() ? fileReadErrorDescription(error) : systemText;
}
