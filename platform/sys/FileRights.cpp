#include "sys/FileRights.h"

#include "sys/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// The rwx bits for owner, group and others plus setuid, setgid and sticky; as a mask it removes
// the file type that st_mode also carries.
constexpr unsigned permissionBits = 07777;

[[noreturn]] void failed(const QString& path)
{
    const int number = errno;
    throw FileError(path + QStringLiteral(": ") + systemErrorText(number), number);
}

struct stat statusOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        failed(path);
    return status;
}

void setGroup(const QString& path, gid_t group)
{
    // An owner of -1 leaves the owner unchanged.
    if (::chown(QFile::encodeName(path).constData(), uid_t(-1), group) != 0)
        failed(path);
}

} // namespace

void makeFolderLike(const QString& folder, const QString& model)
{
    // An existing folder keeps its group and mode.
    if (QFileInfo(folder).isDir())
        return;
    const struct stat rights = statusOf(model);
    // The second isDir accepts a folder that another process made in the meantime.
    if (!QDir().mkpath(folder) && !QFileInfo(folder).isDir())
        failed(folder);
    // The group first: setgid sticks only on a folder of one's own group.
    setGroup(folder, rights.st_gid);
    setMode(folder, rights.st_mode & permissionBits);
}

void createGroupFile(const QString& file, unsigned mode)
{
    const QByteArray name = QFile::encodeName(file);
    const int handle = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0)
        failed(file);
    ::close(handle);
    setGroup(file, statusOf(QFileInfo(file).absolutePath()).st_gid);
    setMode(file, mode);
}

void syncFile(const QString& file)
{
    const int handle = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        failed(file);
    const bool synced = ::fsync(handle) == 0;
    const int saved = errno;
    ::close(handle);
    errno = saved;
    if (!synced)
        failed(file);
}

void renameOver(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        failed(to);
    syncFile(QFileInfo(to).absolutePath());
}

void setMode(const QString& path, unsigned mode)
{
    if (::chmod(QFile::encodeName(path).constData(), mode_t(mode)) != 0)
        failed(path);
}

unsigned modeOf(const QString& path)
{
    return unsigned(statusOf(path).st_mode) & permissionBits;
}

} // namespace sys
