#include "sys/WriteBack.h"

#include <QFileDevice>

#include <fcntl.h>

namespace sys {

void startWriteBack(QIODevice& file, qint64 from, qint64 to)
{
    auto* device = qobject_cast<QFileDevice*>(&file);
    if (!device || device->handle() < 0 || to <= from || !device->flush())
        return;
    ::sync_file_range(device->handle(), from, to - from, SYNC_FILE_RANGE_WRITE);
}

}  // namespace sys
