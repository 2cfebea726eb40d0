#pragma once

#include "sys/Exception.h"

class QFileDevice;

namespace sys {

// A failed operation on a file or a folder. The message names the file and gives the
// system's reason; number() is the system's error number (errno), 0 when unknown, so
// the program can say in its own words what happened and what to do.
class FileError : public Exception {
public:
    FileError(QString message, int number) : Exception(std::move(message)), number_(number) { }
    int number() const noexcept { return number_; }

private:
    int number_;
};

// Set errno to 0 before an operation on `file`, then call this right after it failed:
// the system's error number, or the one Qt's error code stands for when the system
// left none.
int fileErrorNumber(const QFileDevice& file);

// The reason of a failed operation on `file`: Qt's text, or the system's own for
// `number` where Qt has none ("Unknown error").
QString fileErrorReason(const QFileDevice& file, int number);

// The system's text for an error number.
QString systemErrorText(int number);

}  // namespace sys
