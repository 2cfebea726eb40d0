#pragma once

#include <QString>
#include <cstdint>

namespace sys {

// Id of a running process whose executable matches `imageName`, or 0 when none.
// The file-name part is compared first, then the whole executable path, letter case ignored.
std::uint32_t FindProcess(const QString& imageName);

enum class ShowState { Hidden = 0, Normal = 1 };

// Starts `file` (with `parameters`, split as a shell would) in the file's own folder
// and waits without time limit for its end. False when it cannot be started.
bool RunAndWait(const QString& file, const QString& parameters, ShowState show);

// Starts the desktop's calculator, detached; nothing is reported when none is installed.
void StartCalculator();

// Asks the desktop to open a document with its associated viewer; the result is ignored.
void OpenDocument(const QString& path);

void SetClipboardText(const QString& text);
QString ClipboardText();

} // namespace sys
