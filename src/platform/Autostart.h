#pragma once

#include <QString>

// Starting the application when the user logs in, through the XDG autostart folder: an
// entry "quillomere.desktop" there that runs this program. The entry counts as on while the
// file exists and is neither hidden ("Hidden=true") nor switched off by the desktop's own
// tools ("X-GNOME-Autostart-enabled=false").
//
// The entry is written whole or not at all (QSaveFile), so a failed write never leaves a
// half entry that a session would try to run.
class Autostart
{
public:
    static const QString fileName; // "quillomere.desktop"

    // `folder` empty: $XDG_CONFIG_HOME/autostart. `program` empty: the running program's
    // absolute path.
    explicit Autostart(const QString &folder = {}, const QString &program = {});
    virtual ~Autostart() = default;

    QString folder() const { return m_folder; }
    QString filePath() const;
    QString program() const { return m_program; }

    virtual bool isEnabled() const;
    // Writes or removes the entry; on failure false, with the reason in `error`, and the
    // entry as it was.
    virtual bool setEnabled(bool enabled, QString *error = nullptr);

    // The entry's text for this program.
    QString entryText() const;
    // A program path as one argument of an Exec line: quoted and escaped where needed.
    static QString execArgument(const QString &path);

private:
    QString m_folder;
    QString m_program;
};
