#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

namespace dataset {

// Row numbers of the cache in some order. While they are 0, 1, 2... (the records as
// they were fetched, none inserted or deleted since) only their count is kept, not
// four bytes a record; the first change writes them out.
class RowList {
public:
    void setCount(std::size_t count)  // the rows 0 to count - 1, in that order
    {
        rows_ = {};
        count_ = count;
        written_ = false;
    }
    void clear() { setCount(0); }

    std::uint32_t operator[](std::size_t i) const { return written_ ? rows_[i] : std::uint32_t(i); }
    std::size_t size() const { return written_ ? rows_.size() : count_; }
    bool empty() const { return size() == 0; }
    // Where `row` is, or size() when it is not there.
    std::size_t find(std::uint32_t row) const
    {
        if (!written_)
            return row < count_ ? row : count_;
        return std::size_t(std::find(rows_.begin(), rows_.end(), row) - rows_.begin());
    }
    // The rows from `first` on, as many as `scratch` holds, as an array: where they
    // are kept, or written into `scratch`.
    std::span<const std::uint32_t> span(std::size_t first, std::span<std::uint32_t> scratch) const
    {
        if (written_)
            return std::span(rows_).subspan(first, scratch.size());
        std::iota(scratch.begin(), scratch.end(), std::uint32_t(first));
        return scratch;
    }
    // The rows themselves, to be changed.
    std::vector<std::uint32_t>& rows()
    {
        if (!written_) {
            rows_.resize(count_);
            std::iota(rows_.begin(), rows_.end(), 0u);
            written_ = true;
        }
        return rows_;
    }

private:
    std::vector<std::uint32_t> rows_;
    std::size_t count_ = 0;
    bool written_ = false;
};

}  // namespace dataset
