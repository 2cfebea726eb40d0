/*
 * Orders items by a 64-bit key, ascending and stable, one byte of the key at a time from the least
 * significant, either on one thread or shared by a team. Both sorts count how often each byte
 * value occurs, leave out the bytes that all items share, and move the items to and fro between
 * the caller's array and the scratch array. After an odd number of moves the result lies in the
 * scratch array and is copied back. In the parallel sort the threads read each other's counts, so
 * they must pass the same barriers in step.
 */
#include "dataset/KeySort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

namespace dataset::keysort {

namespace {

constexpr unsigned kDigits = 8;
constexpr std::size_t kBuckets = 256;
// Below these sizes a comparison sort beats a pass per byte of the key.
constexpr std::ptrdiff_t kInsertionUpTo = 32;
constexpr std::ptrdiff_t kComparisonUpTo = 384;

unsigned digitOf(std::uint64_t key, unsigned digit)
{
    return unsigned(key >> (8 * digit)) & 0xFF;
}

bool keyBefore(const Item& a, const Item& b)
{
    return a.key < b.key;
}

void insertionSort(Item* begin, Item* end)
{
    for (Item* i = begin + 1; i < end; ++i) {
        // The strict comparison stops at an equal key, so rows of equal keys stay in their order.
        const Item item = *i;
        Item* j = i;
        for (; j > begin && item.key < (j - 1)->key; --j)
            *j = *(j - 1);
        *j = item;
    }
}

// The digits in which the items differ, least significant first.
template <typename CountOf>
std::vector<unsigned> varyingDigits(std::size_t count, CountOf countOf)
{
    // A digit is shared when a single byte value accounts for all `count` items; a pass over it
    // would move nothing relative to the rest.
    std::vector<unsigned> digits;
    for (unsigned d = 0; d < kDigits; ++d) {
        bool shared = false;
        for (std::size_t v = 0; v < kBuckets && !shared; ++v)
            shared = countOf(d, v) == count;
        if (!shared)
            digits.push_back(d);
    }
    return digits;
}

}  // namespace

void Team::run(const std::function<void(unsigned thread, Barrier& sync)>& job) const
{
    // The barrier expects one arrival per thread, so the job has to wait equally often on each. It
    // is declared before the threads, which therefore join before it is destroyed.
    Barrier sync{std::ptrdiff_t(threads_)};
    std::vector<std::jthread> others;
    others.reserve(threads_ - 1);
    for (unsigned t = 1; t < threads_; ++t)
        others.emplace_back([&job, &sync, t] { job(t, sync); });
    job(0, sync);
}

Share shareOf(std::size_t count, unsigned thread, unsigned threads)
{
    // Neighbouring shares meet without gap or overlap: 10 items on 3 threads give [0, 3), [3, 6)
    // and [6, 10).
    return Share{count * thread / threads, count * (thread + 1) / threads};
}

void sortByKey(Item* begin, Item* end, Item* scratch)
{
    const std::ptrdiff_t n = end - begin;
    if (n <= kInsertionUpTo) {
        insertionSort(begin, end);
        return;
    }
    if (n <= kComparisonUpTo) {
        std::stable_sort(begin, end, keyBefore);
        return;
    }
    // One count serves all passes here, because moving items does not change how often a byte
    // value occurs in the whole.
    std::array<std::array<std::uint32_t, kBuckets>, kDigits> counts{};
    for (const Item* i = begin; i != end; ++i)
        for (unsigned d = 0; d < kDigits; ++d)
            ++counts[d][digitOf(i->key, d)];
    Item* from = begin;
    Item* to = scratch;
    for (unsigned d : varyingDigits(std::size_t(n), [&](unsigned d, std::size_t v) { return counts[d][v]; })) {
        std::array<std::uint32_t, kBuckets> at;
        std::uint32_t sum = 0;
        // Counts 2, 0, 3 give the starting places 0, 2, 2.
        for (std::size_t v = 0; v < kBuckets; ++v) {
            at[v] = sum;
            sum += counts[d][v];
        }
        for (const Item* i = from; i != from + n; ++i)
            to[at[digitOf(i->key, d)]++] = *i;
        std::swap(from, to);
    }
    if (from != begin)
        std::memcpy(static_cast<void*>(begin), from, std::size_t(n) * sizeof(Item));
}

ParallelKeySort::ParallelKeySort(Item* begin, Item* end, Item* scratch, unsigned threads)
    : begin_(begin),
      scratch_(scratch),
      count_(std::size_t(end - begin)),
      threads_(threads),
      counts_(std::size_t(threads) * kDigits * kBuckets)
{
}

// Least significant digit first, each pass stable: every thread counts its share's
// digits, places them after those of the threads before it, and moves them.
void ParallelKeySort::sort(unsigned thread, Team::Barrier& sync)
{
    const Share share = shareOf(count_, thread, threads_);
    for (std::size_t i = share.first; i < share.last; ++i)
        for (unsigned d = 0; d < kDigits; ++d)
            ++counts(thread, d)[digitOf(begin_[i].key, d)];
    // The choice of digits adds up the counts of all threads, so these must be complete; each
    // thread then arrives at the same list.
    sync.arrive_and_wait();
    const std::vector<unsigned> digits = varyingDigits(count_, [&](unsigned d, std::size_t v) {
        std::size_t total = 0;
        for (unsigned t = 0; t < threads_; ++t)
            total += counts(t, d)[v];
        return total;
    });
    Item* from = begin_;
    Item* to = scratch_;
    for (std::size_t p = 0; p < digits.size(); ++p) {
        const unsigned d = digits[p];
        if (p > 0) {  // the items moved since they were counted
            std::uint32_t* mine = counts(thread, d);
            std::fill(mine, mine + kBuckets, 0u);
            for (std::size_t i = share.first; i < share.last; ++i)
                ++mine[digitOf(from[i].key, d)];
            sync.arrive_and_wait();
        }
        std::array<std::size_t, kBuckets> at;
        std::size_t sum = 0;
        // With counts 2 and 1 for the two lowest-numbered threads at byte 0, and 1 and 4 at byte
        // 1, thread 0 writes from 0 and 3, thread 1 from 2 and 4. No two threads write to the same
        // place.
        for (std::size_t v = 0; v < kBuckets; ++v) {
            std::size_t before = 0;
            for (unsigned t = 0; t < threads_; ++t) {
                if (t == thread)
                    before = sum;
                sum += counts(t, d)[v];
            }
            at[v] = before;
        }
        for (std::size_t i = share.first; i < share.last; ++i)
            to[at[digitOf(from[i].key, d)]++] = from[i];
        // The next pass reads what other threads wrote, so nobody goes on before all have moved
        // their share.
        sync.arrive_and_wait();
        std::swap(from, to);
    }
    if (from != begin_) {
        std::memcpy(static_cast<void*>(begin_ + share.first), from + share.first,
                    (share.last - share.first) * sizeof(Item));
        sync.arrive_and_wait();
    }
}

}  // namespace dataset::keysort
