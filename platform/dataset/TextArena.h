#pragma once

#include "dataset/TextOrder.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace dataset {

// Append-only store of the texts of one column, in 1 MiB blocks. A text is a
// length prefix and its bytes; its reference is a 32-bit position. Texts that
// fit Latin-1 are kept as Latin-1, the others as UTF-8.
class TextArena {
public:
    std::uint32_t appendUtf8(std::string_view utf8);
    std::uint32_t appendBytes(std::string_view bytes, bool utf8);
    TextView view(std::uint32_t ref) const;

private:
    static constexpr unsigned kBlockBits = 20;
    static constexpr std::uint64_t kBlockSize = std::uint64_t(1) << kBlockBits;
    static constexpr std::uint64_t kBlockMask = kBlockSize - 1;

    // Room for `payload` bytes after the prefix; returns where the payload goes.
    char* reserve(std::size_t payload, bool utf8, std::uint32_t& ref);

    std::vector<char*> blocks_;  // one entry per 1 MiB of position space
    std::vector<std::unique_ptr<char[]>> storage_;
    std::uint64_t next_ = 0;  // position of the next text
};

} // namespace dataset
