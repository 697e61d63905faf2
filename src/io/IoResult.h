#pragma once

#include <QString>

#include <utility>
#include <variant>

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

// A value, or the reason it could not be produced.
template <typename T>
class IoResult
{
public:
    IoResult(T value) : m_state(std::move(value)) { }
    IoResult(FileReadError error) : m_state(error) { }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<T>(m_state); }
    T &value() & { return std::get<T>(m_state); }
    T &&value() && { return std::get<T>(std::move(m_state)); }

    FileReadError error() const { return std::get<FileReadError>(m_state); }

private:
    std::variant<T, FileReadError> m_state;
};
