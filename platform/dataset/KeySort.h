#pragma once

#include <barrier>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace dataset::keysort {

// A row to be ordered: its key for the step at hand, the row, and where what was
// read of its value once lies (the sorter's own business).
struct Item {
    std::uint64_t key;
    std::uint32_t row;
    std::uint32_t slot;
};

// The threads that share one ordering: `run` gives the same job to each of them
// (the caller is thread 0) and returns when all are done. The barrier separates
// the job's steps.
class Team {
public:
    using Barrier = std::barrier<>;
    explicit Team(unsigned threads) : threads_(threads < 1 ? 1 : threads) { }
    unsigned size() const { return threads_; }
    void run(const std::function<void(unsigned thread, Barrier& sync)>& job) const;

private:
    unsigned threads_;
};

// Share `thread` of `threads` of the `count` items from `begin`: [first, last).
struct Share {
    std::size_t first;
    std::size_t last;
};
Share shareOf(std::size_t count, unsigned thread, unsigned threads);

// Ascending by key on one thread, rows of equal keys kept as they were; `scratch`
// has room for as many items.
void sortByKey(Item* begin, Item* end, Item* scratch);

// The same on every thread of a team: each calls `sort` with its index. Digits
// (bytes of the key) that all items share cost no pass.
class ParallelKeySort {
public:
    ParallelKeySort(Item* begin, Item* end, Item* scratch, unsigned threads);
    void sort(unsigned thread, Team::Barrier& sync);

private:
    using Counts = std::vector<std::uint32_t>;  // 256 per digit and thread
    std::uint32_t* counts(unsigned thread, unsigned digit) { return &counts_[(thread * 8 + digit) * 256]; }

    Item* begin_;
    Item* scratch_;
    std::size_t count_;
    unsigned threads_;
    Counts counts_;
};

}  // namespace dataset::keysort
