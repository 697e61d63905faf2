/*
 * Turns login autostart on and off by creating or deleting one desktop entry, and reads the state
 * back from that file on every query, so edits made by other tools are seen. The constructor fixes
 * the folder and program path, and the reading and writing methods share the path built from that
 * folder. Enabling passes the program path through the Exec escaping into the entry text, then
 * replaces the file as a whole.
 */
#include "Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

const QString Autostart::fileName = QStringLiteral("quillomere.desktop");

// Without a `program`, the QCoreApplication must already exist, since applicationFilePath()
// depends on it.
Autostart::Autostart(const QString &folder, const QString &program)
    : m_folder(folder.isEmpty()
                   ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart")
                   : folder)
    , m_program(program.isEmpty() ? QCoreApplication::applicationFilePath() : program)
{
}

QString Autostart::filePath() const
{
    return QDir(m_folder).filePath(fileName);
}

// A missing or unreadable file counts as off. Otherwise the first switching-off key in the main
// group decides, and an entry with neither key is on.
bool Autostart::isEnabled() const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Only the main group counts; keys of actions or other groups say nothing about the entry.
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        // Splits at the first equals sign and trims both sides, so "Hidden = true" matches too.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return false;
        if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            return false;
    }
    return true;
}

QString Autostart::execArgument(const QString &path)
{
    // Reserved characters make the argument a quoted one; inside the quotes ", `, $ and \ take a
    // backslash, and the value's own escaping, undone first when the entry is read, then
    // doubles every backslash. A % is always doubled, as field codes start with it.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (const QChar c : path) {
        if (reserved.contains(c)) {
            quote = true;
            break;
        }
    }
    QString text;
    for (const QChar c : path) {
        if (c == QLatin1Char('%')) {
            text += QStringLiteral("%%");
        } else if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))) {
            // Two backslashes are written here: undoing the value's escaping leaves one, which
            // then protects the character inside the quotes. So /opt/a$b becomes "/opt/a\\$b".
            text += QStringLiteral("\\\\");
            text += c;
        } else if (quote && c == QLatin1Char('\\')) {
            // One backslash in the path becomes four: the value's escaping halves them to two, and
            // the quoting rule to one.
            text += QStringLiteral("\\\\\\\\");
        } else {
            text += c;
        }
    }
    return quote ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

QString Autostart::entryText() const
{
    // A single arg() call does not rescan the inserted text, so percent signs in the path stay as
    // escaped.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillomere\n"
                          "Comment=Keeps an eye on your domain names\n"
                          "Exec=%1\n"
                          "Icon=quillomere\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(m_program));
}

bool Autostart::setEnabled(bool enabled, QString *error)
{
    const QString path = filePath();
    if (!enabled) {
        QFile file(path);
        // An entry that is already absent counts as success, so switching off twice is harmless.
        if (!file.exists() || file.remove())
            return true;
        if (error)
            *error = file.errorString();
        return false;
    }

    // QSaveFile creates its temporary file beside the target, so the folder has to exist first.
    if (!QDir().mkpath(m_folder)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(entryText().toUtf8());
    // commit() also fails after an earlier write error, which is why the result of write() is not
    // checked.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
