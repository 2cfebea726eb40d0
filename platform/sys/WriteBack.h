#pragma once

#include <QByteArray>

class QIODevice;
class QString;

namespace sys {

// Asks the system to start writing to the disk what was written to `file` between
// `from` and `to`, without waiting for it, so that a later wait for the whole file
// (a commit's sync) finds little left. Nothing for a device that is no open file;
// a refusal changes nothing (the later sync writes it all the same).
void startWriteBack(QIODevice& file, qint64 from, qint64 to);

// What replacing the file at `path` leaves to be done, done on a thread of its own
// when this goes, so that the one replacing it does not wait: the earlier file, held
// from before the replacement, is let go (the system frees a replaced file's room when
// its last holder lets it go, which for a file of gigabytes takes a while); and once
// `replaced()` says the new file is in place and on the disk, its pages leave the
// system's cache when it is large, so that a report of gigabytes does not push out the
// pages of everything else, the database server's among them.
class FileReplacement {
public:
    explicit FileReplacement(const QString& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void replaced();

private:
    QByteArray path_;
    int earlier_;
    int replacement_ = -1;
};

}  // namespace sys
