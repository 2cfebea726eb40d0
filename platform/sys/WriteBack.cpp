#include "sys/WriteBack.h"

#include <QFile>
#include <QFileDevice>

#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace sys {

void startWriteBack(QIODevice& file, qint64 from, qint64 to)
{
    auto* device = qobject_cast<QFileDevice*>(&file);
    if (!device || device->handle() < 0 || to <= from || !device->flush())
        return;
    ::sync_file_range(device->handle(), from, to - from, SYNC_FILE_RANGE_WRITE);
}

// Non-blocking: a special file at the path must not hold the caller up.
ReplacedFileRelease::ReplacedFileRelease(const QString& path)
    : descriptor_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
{
}

ReplacedFileRelease::~ReplacedFileRelease()
{
    if (descriptor_ < 0)
        return;
    try {
        std::thread([descriptor = descriptor_] { ::close(descriptor); }).detach();
    } catch (const std::system_error&) {
        ::close(descriptor_);  // no thread to be had: let it go here
    }
}

}  // namespace sys
