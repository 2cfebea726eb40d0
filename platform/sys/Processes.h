#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace sys {

// Id of a running process whose executable matches `imageName`, or 0 when none.
// The file-name part is compared first, then the whole executable path, letter case ignored.
std::uint32_t FindProcess(const QString& imageName);

enum class ShowState { Hidden = 0, Normal = 1 };

// Starts `file` (with `parameters`, split as a shell would) in the file's own folder
// and waits without time limit for its end. False when it cannot be started.
bool RunAndWait(const QString& file, const QString& parameters, ShowState show);

// A program and its parameters (split as a shell would).
struct Command {
    QString program;
    QString parameters;
};

// The command that starts the system service `service` through the desktop's privilege
// prompt (pkexec) with the init system's own start command.
Command StartServiceCommand(const QString& service);

// Starts the desktop's calculator, detached; nothing is reported when none is installed.
void StartCalculator();

// Asks the desktop to open a document with the program associated with its extension:
// the application that `xdg-mime query default` names for the extension's type, else
// `gio open`, else the desktop's generic request (xdg-open, which on a desktop without
// GNOME or KDE chooses by the content). False when none of them could start a program.
// While an OpenRequests exists, the request is only recorded there.
bool OpenDocument(const QString& path);

// The program and arguments that the desktop entry file `desktopFile` runs to open
// `path` (its Exec line, field codes expanded); empty when the entry has no Exec to
// run here (none, a terminal program, a hidden entry).
QStringList DesktopEntryCommand(const QString& desktopFile, const QString& path);

// Keeps the documents the program asks the desktop to open instead of opening them,
// for as long as it exists (tests must start no viewer). With `found` false it answers
// as a desktop with no program for them does.
class OpenRequests {
public:
    explicit OpenRequests(bool found = true);
    ~OpenRequests();
    OpenRequests(const OpenRequests&) = delete;
    OpenRequests& operator=(const OpenRequests&) = delete;

    const QStringList& paths() const { return paths_; }
    bool record(const QString& path)
    {
        paths_ << path;
        return found_;
    }

private:
    QStringList paths_;
    bool found_;
    OpenRequests* previous_;
};

void SetClipboardText(const QString& text);
// Offers the same content twice: as plain text and as an HTML document, which
// spreadsheets and word processors paste as a table; both in UTF-8, as the clipboard
// hands text to other programs (no second copy of a large text in UTF-16).
void SetClipboardTextAndHtml(const QByteArray& utf8Text, const QByteArray& html);
QString ClipboardText();

} // namespace sys
