#pragma once

#include <functional>

namespace sys {

// Runs one command of a window. EAbort ends it silently; any other exception
// shows its message in the default error box. Nothing escapes into the event loop.
// Returns true when the command ran to its end.
bool Guard(const std::function<void()>& command);

} // namespace sys
