#pragma once

#include <QtGlobal>

class QIODevice;

namespace sys {

// Asks the system to start writing to the disk what was written to `file` between
// `from` and `to`, without waiting for it, so that a later wait for the whole file
// (a commit's sync) finds little left. Nothing for a device that is no open file;
// a refusal changes nothing (the later sync writes it all the same).
void startWriteBack(QIODevice& file, qint64 from, qint64 to);

}  // namespace sys
