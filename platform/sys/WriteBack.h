#pragma once

#include <QtGlobal>

class QIODevice;
class QString;

namespace sys {

// Asks the system to start writing to the disk what was written to `file` between
// `from` and `to`, without waiting for it, so that a later wait for the whole file
// (a commit's sync) finds little left. Nothing for a device that is no open file;
// a refusal changes nothing (the later sync writes it all the same).
void startWriteBack(QIODevice& file, qint64 from, qint64 to);

// Holds the file now at `path` (when there is one) while it is replaced, and lets it
// go on a thread of its own when this goes: the system frees a replaced file's room
// when its last holder lets it go, which for a file of gigabytes takes a while that
// the one replacing it need not wait.
class ReplacedFileRelease {
public:
    explicit ReplacedFileRelease(const QString& path);
    ~ReplacedFileRelease();
    ReplacedFileRelease(const ReplacedFileRelease&) = delete;
    ReplacedFileRelease& operator=(const ReplacedFileRelease&) = delete;

private:
    int descriptor_;
};

}  // namespace sys
