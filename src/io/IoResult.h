#pragma once

#include "Result.h"

#include <QString>

// Why reading a file failed. The import shows `description()` to the user.
enum class FileReadError {
    // The bytes are not a well-formed archive, workbook or part: truncated, damaged,
    // hostile, or beyond the sizes the reader accepts.
    CorruptFile,
    // Larger than the reader takes in.
    TooLarge,
    // A folder, a pipe, a device: nothing that holds a file's bytes and ends.
    NotRegularFile,
    // A format the reader recognises but does not read: the legacy binary workbook.
    UnsupportedFormat,
    // The file system refused the read; the system's own text says why.
    ReadFailed,
    // The reader was asked to stop (see ReadCancel) before it was done.
    Cancelled,
};

// Our sentence for an error. ReadFailed has no sentence of its own: see FileReadFailure.
QString fileReadErrorDescription(FileReadError error);

// A read error with the system's text, when the system gave one.
struct FileReadFailure
{
    FileReadError error = FileReadError::CorruptFile;
    QString systemText{};

    // The system's text when there is one, else our sentence for the error.
    QString description() const;

    friend bool operator==(const FileReadFailure &, const FileReadFailure &) = default;
};

// A read's value, or why it failed.
template<typename T>
using IoResult = Result<T, FileReadError>;
