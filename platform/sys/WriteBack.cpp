#include "sys/WriteBack.h"

#include "sys/Aside.h"

#include <QFile>
#include <QFileDevice>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

void startWriteBack(QIODevice& file, qint64 from, qint64 to)
{
    auto* device = qobject_cast<QFileDevice*>(&file);
    if (!device || device->handle() < 0 || to <= from || !device->flush())
        return;
    ::sync_file_range(device->handle(), from, to - from, SYNC_FILE_RANGE_WRITE);
}

namespace {

// Smaller files stay in the cache: they are read again at once (the report opened).
constexpr off_t LargeFile = off_t(64) << 20;

// Non-blocking: a special file at the path must not hold the caller up.
int openToHold(const QByteArray& path)
{
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

void finish(int earlier, int replacement)
{
    if (earlier >= 0)
        ::close(earlier);
    if (replacement >= 0) {
        struct stat status { };
        if (::fstat(replacement, &status) == 0 && status.st_size >= LargeFile)
            ::posix_fadvise(replacement, 0, 0, POSIX_FADV_DONTNEED);
        ::close(replacement);
    }
}

}  // namespace

FileReplacement::FileReplacement(const QString& path) : path_(QFile::encodeName(path)), earlier_(openToHold(path_)) { }

void FileReplacement::replaced()
{
    if (replacement_ < 0)
        replacement_ = openToHold(path_);
}

FileReplacement::~FileReplacement()
{
    if (earlier_ < 0 && replacement_ < 0)
        return;
    runAside([earlier = earlier_, replacement = replacement_] { finish(earlier, replacement); });
}

}  // namespace sys
