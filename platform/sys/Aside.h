#pragma once

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace sys {

// Calls `work` on a thread of its own that nobody waits for, or here when the system
// has no thread to give: for what the user need not wait for, such as giving the room
// of a large file or hundreds of megabytes of memory back to the system.
template <typename Work>
void runAside(Work work)
{
    const auto held = std::make_shared<Work>(std::move(work));
    try {
        std::thread([held] { (*held)(); }).detach();
    } catch (const std::system_error&) {
        (*held)();
    }
}

// Lets go of what `owned` holds, aside as runAside says.
template <typename Owned>
void releaseAside(Owned owned)
{
    runAside([kept = std::move(owned)]() mutable { Owned gone = std::move(kept); });
}

}  // namespace sys
