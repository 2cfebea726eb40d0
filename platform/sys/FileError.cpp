#include "sys/FileError.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

namespace sys {

int fileErrorNumber(const QFileDevice& file)
{
    if (errno != 0)
        return errno;
    switch (file.error()) {
    case QFileDevice::ResourceError: return ENOSPC;  // Qt's code for a full disk
    case QFileDevice::PermissionsError: return EACCES;
    default: return 0;
    }
}

QString fileErrorReason(const QFileDevice& file, int number)
{
    const QString reason = file.errorString();
    const bool saysNothing = file.error() == QFileDevice::NoError || reason == QLatin1String("Unknown error");
    return saysNothing && number != 0 ? systemErrorText(number) : reason;
}

QString systemErrorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

}  // namespace sys
