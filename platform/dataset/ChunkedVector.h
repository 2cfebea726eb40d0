#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace dataset {

// An append-only array kept in fixed chunks: growing never copies or doubles
// what is already there, so a million-row cache costs what it holds.
template <typename T>
class ChunkedVector {
public:
    static constexpr std::size_t kChunkBits = 16;
    static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;
    static constexpr std::size_t kChunkMask = kChunkSize - 1;

    void push_back(T value)
    {
        if ((size_ & kChunkMask) == 0)
            chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunkSize));
        chunks_.back()[size_ & kChunkMask] = value;
        ++size_;
    }
    T& operator[](std::size_t i) { return chunks_[i >> kChunkBits][i & kChunkMask]; }
    const T& operator[](std::size_t i) const { return chunks_[i >> kChunkBits][i & kChunkMask]; }
    std::size_t size() const { return size_; }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

} // namespace dataset
