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

// Asks the desktop to open a document with its associated viewer; the result is ignored.
// While an OpenRequests exists, the request is only recorded there.
void OpenDocument(const QString& path);

// Keeps the documents the program asks the desktop to open instead of opening them,
// for as long as it exists (tests must start no viewer).
class OpenRequests {
public:
    OpenRequests();
    ~OpenRequests();
    OpenRequests(const OpenRequests&) = delete;
    OpenRequests& operator=(const OpenRequests&) = delete;

    const QStringList& paths() const { return paths_; }
    void record(const QString& path) { paths_ << path; }

private:
    QStringList paths_;
    OpenRequests* previous_;
};

void SetClipboardText(const QString& text);
QString ClipboardText();

} // namespace sys
