#include "sys/Processes.h"

#include "sys/Aside.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <optional>
#include <vector>

namespace sys {

namespace {

OpenRequests* activeOpenRequests = nullptr;

// How long a helper of the desktop (xdg-mime, gio) may take to answer before it counts as failed.
constexpr int HelperMilliseconds = 10000;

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

namespace {

// The standard output of a short helper run, or nothing when it fails.
std::optional<QByteArray> helperOutput(const QString& program, const QStringList& arguments)
{
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        return std::nullopt;
    QProcess helper;
    helper.start(executable, arguments);
    if (!helper.waitForFinished(HelperMilliseconds)) {
        helper.kill();
        helper.waitForFinished();
        return std::nullopt;
    }
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        return std::nullopt;
    return helper.readAllStandardOutput();
}

// The desktop's program for files of this extension, started on the file. The type comes
// from the name alone: xdg-mime's own `query filetype` reads the content on a desktop
// without GNOME or KDE, and an HTML report named ".xls" is HTML there.
bool openWithAssociation(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return false;
    const std::optional<QByteArray> answer
        = helperOutput(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type.name()});
    if (!answer)
        return false;
    const QString desktopId = QString::fromUtf8(answer->split('\n').value(0)).trimmed();
    if (desktopId.isEmpty())
        return false;
    const QString desktopFile = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    if (desktopFile.isEmpty())
        return false;
    QStringList command = DesktopEntryCommand(desktopFile, path);
    if (command.isEmpty())
        return false;
    const QString program = command.takeFirst();
    return QProcess::startDetached(program, command);
}

bool openWithGio(const QString& path)
{
    return helperOutput(QStringLiteral("gio"), {QStringLiteral("open"), path}).has_value();
}

// The value of a desktop entry's string key, its escapes undone.
QString entryValue(const QString& raw)
{
    QString value;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'\\' || i + 1 == raw.size()) {
            value += raw[i];
            continue;
        }
        switch (raw[++i].unicode()) {
        case u's': value += u' '; break;
        case u'n': value += u'\n'; break;
        case u't': value += u'\t'; break;
        case u'r': value += u'\r'; break;
        default: value += raw[i]; break;
        }
    }
    return value;
}

// The keys of the group [Desktop Entry] (localised keys left out).
QHash<QString, QString> desktopEntry(const QString& desktopFile)
{
    QHash<QString, QString> keys;
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inEntry = false;
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntry || line.startsWith(u'#') || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!key.contains(u'['))
            keys.insert(key, entryValue(line.mid(equals + 1).trimmed()));
    }
    return keys;
}

// An Exec line split into arguments: blanks separate them, double quotes group them,
// and inside quotes a backslash takes the next character as it is.
QStringList execArguments(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool quoted = false, started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < exec.size())
                current += exec[++i];
            else
                current += c;
        } else if (c == u'"') {
            quoted = started = true;
        } else if (c.isSpace()) {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments << current;
    return arguments;
}

}  // namespace

QStringList DesktopEntryCommand(const QString& desktopFile, const QString& path)
{
    const QHash<QString, QString> entry = desktopEntry(desktopFile);
    const auto isTrue = [&](const char* key) { return entry.value(QLatin1String(key)) == QLatin1String("true"); };
    if (isTrue("Terminal") || isTrue("Hidden"))
        return {};
    const QString tryExec = entry.value(QStringLiteral("TryExec"));
    if (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty())
        return {};
    QStringList command;
    bool fileGiven = false;
    for (const QString& argument : execArguments(entry.value(QStringLiteral("Exec")))) {
        if (argument == QLatin1String("%i") || argument == QLatin1String("%c") || argument == QLatin1String("%k"))
            continue;  // icon, name and entry: nothing a document needs
        QString expanded;
        bool onlyCodes = !argument.isEmpty();
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] != u'%' || i + 1 == argument.size()) {
                expanded += argument[i];
                onlyCodes = false;
                continue;
            }
            const QChar code = argument[++i];
            if (code == u'%') {
                expanded += u'%';
                onlyCodes = false;
            } else if (QStringLiteral("fFuU").contains(code)) {
                expanded += path;
                fileGiven = true;
                onlyCodes = false;
            }  // the other codes (deprecated ones among them) stand for nothing here
        }
        if (!onlyCodes)
            command << expanded;
    }
    if (command.isEmpty())
        return {};
    if (!fileGiven)
        command << path;  // an entry that names no file code takes the file last, as the desktops do
    return command;
}

bool OpenDocument(const QString& path)
{
    if (activeOpenRequests)
        return activeOpenRequests->record(path);
    return openWithAssociation(path) || openWithGio(path) || QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

OpenRequests::OpenRequests(bool found) : found_(found), previous_(activeOpenRequests)
{
    activeOpenRequests = this;
}

OpenRequests::~OpenRequests()
{
    // Recorders must end in reverse order of creation, as nested scopes do, or this would bring
    // back a pointer to one already gone.
    activeOpenRequests = previous_;
}

namespace {

// The content of bytes this program last gave the clipboard, while the clipboard holds it.
QPointer<QMimeData>& contentOfBytes()
{
    static QPointer<QMimeData> content;
    return content;
}

// Gives the clipboard `content`, which holds bytes only when `ofBytes`. An earlier
// content of bytes is let go on a thread of its own: giving the gigabytes of a large
// copy back to the system takes a while that the one copying again need not wait.
void replaceClipboardContent(QMimeData* content, bool ofBytes)
{
    std::vector<QByteArray> earlier;  // shares the earlier content's arrays
    if (const QMimeData* previous = contentOfBytes())
        for (const QString& format : previous->formats())
            earlier.push_back(previous->data(format));
    contentOfBytes() = ofBytes ? content : nullptr;
    QGuiApplication::clipboard()->setMimeData(content);
    if (!earlier.empty())
        releaseAside(std::move(earlier));
}

}  // namespace

void SetClipboardText(const QString& text)
{
    auto* content = new QMimeData;
    content->setText(text);
    replaceClipboardContent(content, false);
}

void SetClipboardTextAndHtml(const QByteArray& utf8Text, const QByteArray& html)
{
    auto* content = new QMimeData;
    content->setData(QStringLiteral("text/plain"), utf8Text);
    content->setData(QStringLiteral("text/html"), html);
    replaceClipboardContent(content, true);
}

QString ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace sys
