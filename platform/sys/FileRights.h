#pragma once

#include <QString>

// Files other system users share through a group: the program and the database
// server, which runs as its own user and writes where the program points it.
// Modes are POSIX permission bits (setgid included, which Qt's permissions lack).
// Each call throws sys::Exception with the system's reason when it fails.
namespace sys {

// Creates `folder` when it is missing, with the group and the mode of `model`.
void makeFolderLike(const QString& folder, const QString& model);

// An empty `file` in place of whatever was there, owned by the folder's group,
// with `mode`.
void createGroupFile(const QString& file, unsigned mode);

void setMode(const QString& path, unsigned mode);

unsigned modeOf(const QString& path);  // the permission bits, setgid included

} // namespace sys
