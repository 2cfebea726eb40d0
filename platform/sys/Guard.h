#pragma once

#include <QString>

#include <functional>

namespace sys {

// Runs one command of a window. EAbort ends it silently; any other exception
// shows its message in the default error box. Nothing escapes into the event loop.
// Returns true when the command ran to its end.
bool Guard(const std::function<void()>& command);

class Exception;
// How the default error box words an exception (its message, unless the program sets
// another way, such as a plain sentence before a server's text). Empty: the message.
void SetErrorText(std::function<QString(const Exception&)> text);

} // namespace sys
