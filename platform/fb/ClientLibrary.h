#pragma once

namespace fb {

// Has the client library do now what it does once, on the first attachment a process
// tries: among it, setting handlers of its own for SIGINT and SIGTERM. Handlers the
// program installs after this call stay the ones that run. Makes no connection and
// reaches no server.
void initializeClientLibrary();

}  // namespace fb
