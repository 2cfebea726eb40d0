/*
 * Packs texts one after another into blocks and hands out 32-bit positions to find them again.
 * Appending picks the encoding, reserve() makes room and writes the prefix, and view() decodes
 * that prefix to get the length and encoding back. Blocks are neither moved nor freed while the
 * arena lives, so views stay valid across later appends.
 */
#include "dataset/TextArena.h"

#include "sys/Exception.h"

#include <cstring>

namespace dataset {
namespace {

bool isAscii(std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    // Tests eight bytes at once by their high bits; memcpy avoids an unaligned read.
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; n; ++p, --n)
        if (static_cast<unsigned char>(*p) & 0x80)
            return false;
    return true;
}

// Length of the text in Latin-1, or -1 when it holds a character above U+00FF.
std::ptrdiff_t latin1Length(std::string_view utf8)
{
    std::ptrdiff_t length = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i, ++length) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80)
            continue;
        // Lead bytes C2 and C3 cover U+0080 to U+00FF. A broken or cut sequence also gives -1, so
        // its bytes are kept unchanged as UTF-8.
        if ((b != 0xC2 && b != 0xC3) || i + 1 >= utf8.size()
            || (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) != 0x80)
            return -1;
        ++i;
    }
    return length;
}

// Needs a text latin1Length() accepted, as it checks nothing: C3 A7 becomes C0 | 27 = E7, "ç".
void decodeLatin1(std::string_view utf8, char* out)
{
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            *out++ = char(b);
        } else {
            *out++ = char(((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        }
    }
}

std::size_t prefixSize(std::uint64_t value)
{
    std::size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

} // namespace

std::uint32_t TextArena::appendUtf8(std::string_view utf8)
{
    if (isAscii(utf8))
        return appendBytes(utf8, false);
    const std::ptrdiff_t length = latin1Length(utf8);
    if (length < 0)
        return appendBytes(utf8, true);
    std::uint32_t ref;
    decodeLatin1(utf8, reserve(std::size_t(length), false, ref));
    return ref;
}

std::uint32_t TextArena::appendBytes(std::string_view bytes, bool utf8)
{
    std::uint32_t ref;
    // An empty view may hold a null pointer, which memcpy must not get.
    if (!bytes.empty())
        std::memcpy(reserve(bytes.size(), utf8, ref), bytes.data(), bytes.size());
    else
        reserve(0, utf8, ref);
    return ref;
}

char* TextArena::reserve(std::size_t payload, bool utf8, std::uint32_t& ref)
{
    // The low bit is the encoding, the rest the length: 150 Latin-1 bytes give 300, written as AC
    // 02.
    const std::uint64_t header = std::uint64_t(payload) << 1 | (utf8 ? 1 : 0);
    const std::size_t total = prefixSize(header) + payload;
    const std::uint64_t block = next_ >> kBlockBits;
    if (block >= blocks_.size() || (next_ & kBlockMask) + total > kBlockSize) {
        const std::uint64_t first = blocks_.size();
        const std::uint64_t count = (total + kBlockSize - 1) / kBlockSize;
        // Keeps positions within 32 bits, at most 4096 blocks; thrown before anything changes.
        if ((first + count) << kBlockBits > (std::uint64_t(1) << 32))
            throw sys::Exception(QStringLiteral("Os textos de uma coluna passam de 4 GB: a tabela é grande demais para o cache"));
        // A text longer than a block gets a run of blocks of its own, exactly its size.
        auto memory = std::make_unique_for_overwrite<char[]>(count == 1 ? kBlockSize : total);
        for (std::uint64_t k = 0; k < count; ++k)
            blocks_.push_back(memory.get() + k * kBlockSize);
        storage_.push_back(std::move(memory));
        next_ = first << kBlockBits;
    }
    ref = std::uint32_t(next_);
    char* p = blocks_[next_ >> kBlockBits] + (next_ & kBlockMask);
    next_ += total;
    // The last block of a run is allocated only in part, so the next text must start a new one.
    if (total > kBlockSize)
        next_ = blocks_.size() << kBlockBits;
    std::uint64_t value = header;
    while (value >= 0x80) {
        *p++ = char((value & 0x7F) | 0x80);
        value >>= 7;
    }
    *p++ = char(value);
    return p;
}

TextView TextArena::view(std::uint32_t ref) const
{
    const char* p = blocks_[ref >> kBlockBits] + (ref & kBlockMask);
    std::uint64_t header = 0;
    unsigned shift = 0;
    for (;;) {
        const auto b = static_cast<unsigned char>(*p++);
        header |= std::uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
        shift += 7;
    }
    return TextView{std::string_view(p, std::size_t(header >> 1)), (header & 1) != 0};
}

} // namespace dataset
