/*
 * Reduces repeated samples to medians and report lines, and reads this process's memory from
 * Linux's /proc/self. A memory sample needs its calls in order: StartPeak, ResidentBytes, the
 * work, PeakResidentBytes, the sample being the last figure less the first. Timings gather by
 * operation name until Print divides their medians by the reference's.
 */
#include "Measure.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {

// The vector comes by value, so sorting leaves the caller's samples in place: {3, 1, 2} gives 2,
// {4, 1, 3, 2} gives 2.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        throw std::logic_error("no samples");
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace memory {

namespace {

// A "Name:   1234 kB" line of /proc/self/status.
std::int64_t statusKilobytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon is compared too, so a longer field name that starts alike does not match.
    while (std::getline(status, line))
        if (line.compare(0, name.size() + 1, name + ":") == 0) {
            std::istringstream fields(line.substr(name.size() + 1));
            std::int64_t kilobytes = 0;
            fields >> kilobytes;
            return kilobytes;
        }
    throw std::runtime_error("no " + name + " in /proc/self/status");
}

} // namespace

std::int64_t ResidentBytes()
{
    return statusKilobytes("VmRSS") * 1024;
}

std::int64_t PeakResidentBytes()
{
    return statusKilobytes("VmHWM") * 1024;
}

void StartPeak()
{
    // Freed pages the allocator still holds would otherwise count in the new peak.
    malloc_trim(0);
    // "5" resets the peak resident size to the current one (Linux 4.0 and later).
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The write is buffered, so a refusal by the kernel shows only once the stream is closed.
    clear.close();
    if (!clear)
        throw std::runtime_error("cannot reset the peak resident size through /proc/self/clear_refs");
}

} // namespace memory

void Results::Add(const std::string& op, double seconds)
{
    seconds_[op].push_back(seconds);
    std::fprintf(stderr, "#   %s %.3f s\n", op.c_str(), seconds);
}

void Results::Print(const std::vector<std::string>& order, const std::string& reference, std::int64_t rows,
                    std::int64_t rawBytes) const
{
    // Throws std::out_of_range when the reference has no sample.
    const double referenceSeconds = Median(seconds_.at(reference));
    for (const std::string& op : order) {
        const auto it = seconds_.find(op);
        if (it == seconds_.end())
            continue;
        const double seconds = Median(it->second);
        std::printf("op=%s rows=%lld seconds=%.3f ratio=%.3f\n", op.c_str(), static_cast<long long>(rows), seconds,
                    seconds / referenceSeconds);
    }
    if (!memory_.empty()) {
        const double bytes = Median(memory_);
        std::printf("op=memory rows=%lld bytes=%.0f ratio=%.3f\n", static_cast<long long>(rows), bytes,
                    bytes / double(rawBytes));
    }
    std::fflush(stdout);
}

} // namespace bench
