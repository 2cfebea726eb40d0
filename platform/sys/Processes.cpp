/*
 * Reads /proc to find a running program, starts other programs through QProcess, and reaches the
 * desktop's viewer and clipboard through Qt. A lookup takes a fresh snapshot and keeps nothing
 * between calls. The only shared state is activeOpenRequests, which diverts OpenDocument to the
 * innermost living recorder.
 */
#include "sys/Processes.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace sys {

namespace {

OpenRequests* activeOpenRequests = nullptr;

struct ProcessEntry {
    std::uint32_t pid;
    QString executable;  // full path when known, else the command name
};

// The executable of a process: its image path when readable, else argv[0], else its name.
QString executableOf(const QString& procDir)
{
    // The link is usually unreadable for processes of another user, so a server running under its
    // own account falls through to its command line.
    const QString image = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    if (!image.isEmpty())
        return image;
    QFile cmdline(procDir + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray args = cmdline.readAll();
        // A zero byte ends each argument. A kernel thread has an empty cmdline and goes on to
        // comm.
        const QByteArray first = args.left(args.indexOf('\0'));
        if (!first.isEmpty())
            return QString::fromLocal8Bit(first);
    }
    QFile comm(procDir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    // A process can end between the listing and these reads; its entry then has an empty name.
    return {};
}

std::vector<ProcessEntry> processSnapshot()
{
    std::vector<ProcessEntry> entries;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const std::uint32_t pid = name.toUInt(&isPid);
        if (isPid)
            entries.push_back({pid, executableOf(proc.filePath(name))});
    }
    return entries;
}

} // namespace

std::uint32_t FindProcess(const QString& imageName)
{
    const QString wanted = imageName.toUpper();
    for (const ProcessEntry& entry : processSnapshot()) {
        if (QFileInfo(entry.executable).fileName().toUpper() == wanted || entry.executable.toUpper() == wanted)
            return entry.pid;
    }
    return 0;
}

bool RunAndWait(const QString& file, const QString& parameters, ShowState)
{
    // There is no window state to ask for here: the started program opens its own windows.
    QProcess process;
    process.setProgram(file);
    process.setArguments(QProcess::splitCommand(parameters));
    // For a bare name such as "pkexec" this is the current directory.
    process.setWorkingDirectory(QFileInfo(file).absolutePath());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    // The exit code is not looked at: a program that starts and then fails still gives true.
    return true;
}

Command StartServiceCommand(const QString& service)
{
    // This directory exists only when systemd is the running init.
    if (QFileInfo::exists(QStringLiteral("/run/systemd/system")))
        return {QStringLiteral("pkexec"), QStringLiteral("systemctl start ") + service};
    return {QStringLiteral("pkexec"), QStringLiteral("/etc/init.d/%1 start").arg(service)};
}

void StartCalculator()
{
    static const char* const calculators[] = {"gnome-calculator", "kcalc", "mate-calc", "galculator",
                                              "qalculate-gtk", "xcalc"};
    for (const char* name : calculators) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        // A calculator that is found but does not start leaves the turn to the next one.
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
}

void OpenDocument(const QString& path)
{
    if (activeOpenRequests) {
        activeOpenRequests->record(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

OpenRequests::OpenRequests() : previous_(activeOpenRequests)
{
    activeOpenRequests = this;
}

OpenRequests::~OpenRequests()
{
    // Recorders must end in reverse order of creation, as nested scopes do, or this would bring
    // back a pointer to one already gone.
    activeOpenRequests = previous_;
}

void SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace sys
