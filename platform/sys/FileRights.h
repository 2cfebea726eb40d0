#pragma once

#include <QString>

// Files other system users share through a group: the program and the database
// server, which runs as its own user and writes where the program points it.
// Modes are POSIX permission bits (setgid included, which Qt's permissions lack).
// Each call throws sys::Exception with the system's reason when it fails.
namespace sys {

// Creates `folder` when it is missing, with the group and the mode of `model`.
void makeFolderLike(const QString& folder, const QString& model);

// A new empty `file`, owned by the folder's group, with `mode`. A file already there
// is a failure ("File exists"): nothing is ever replaced by an empty one.
void createGroupFile(const QString& file, unsigned mode);

// Writes what the system still holds of `file` to the disk.
void syncFile(const QString& file);

// Puts `from` in the place of `to` in one step (whoever opens `to` sees the old file
// or the new one, never neither) and writes the folder to the disk. Both lie in the
// same folder.
void renameOver(const QString& from, const QString& to);

void setMode(const QString& path, unsigned mode);

unsigned modeOf(const QString& path);  // the permission bits, setgid included

} // namespace sys
