#pragma once

#include <exception>
#include <memory>
#include <thread>
#include <utility>

namespace sys {

// Calls `work` on a thread of its own that nobody waits for, or here when the system
// has no thread (or no memory for one) to give: for what the user need not wait for,
// such as giving the room of a large file or hundreds of megabytes of memory back to
// the system. Either way it is done, once.
template <typename Work>
void runAside(Work work)
{
    std::shared_ptr<Work> held;
    try {
        held = std::make_shared<Work>(std::move(work));
        std::thread([held] { (*held)(); }).detach();
    } catch (const std::exception&) {
        if (held)
            (*held)();
        else
            work();  // not moved: the room for it was not to be had
    }
}

// Lets go of what `owned` holds, aside as runAside says.
template <typename Owned>
void releaseAside(Owned owned)
{
    runAside([kept = std::move(owned)]() mutable { Owned gone = std::move(kept); });
}

}  // namespace sys
