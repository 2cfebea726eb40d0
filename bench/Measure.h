#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Wall-clock seconds of one call.
template <typename Work>
double SecondsOf(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values);

// Resident memory of this process (Linux: /proc/self). The peak is the kernel's
// high-water mark, which the bench resets before each operation it measures.
namespace memory {
std::int64_t ResidentBytes();
std::int64_t PeakResidentBytes();
// Gives the allocator's free memory back to the system and restarts the peak from
// what is resident now.
void StartPeak();
} // namespace memory

// The samples of each operation of one run, printed as one line each.
class Results {
public:
    // Also shows the sample on standard error, as progress.
    void Add(const std::string& op, double seconds);
    void AddMemory(std::int64_t bytes) { memory_.push_back(double(bytes)); }
    bool Has(const std::string& op) const { return seconds_.count(op) > 0; }

    // "op=NAME rows=N seconds=S ratio=R" in `order`, R being the median of NAME over
    // the median of `reference`; then "op=memory rows=N bytes=B ratio=R" against `rawBytes`.
    void Print(const std::vector<std::string>& order, const std::string& reference, std::int64_t rows,
               std::int64_t rawBytes) const;

private:
    std::map<std::string, std::vector<double>> seconds_;
    std::vector<double> memory_;
};

} // namespace bench

