#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <string_view>

namespace dataset {

// Cached text: Latin-1 bytes (every text of an ISO8859_1 database), or UTF-8
// for the rare text holding a character above U+00FF.
struct TextView {
    std::string_view bytes;
    bool utf8 = false;

    QString toString() const;
};

// Brazilian Portuguese order: letters compare by their base letter first
// (ÁGUA < ANA < ÉDEN < EVA < ZÉ), then by accent and case; any other
// character by its code. A 256-entry weight table serves Latin-1 text.
namespace textorder {

int compare(const TextView& a, const TextView& b);
// Eight primary weights from character `offset` on, one byte each, 0 past the
// end: among texts equal before `offset`, a < b by key implies a < b by
// compare. A character beyond one byte of weight turns the rest of the key
// into 0xFF, so such texts tie and need the full comparison.
std::uint64_t sortKey(const TextView& text, std::size_t offset = 0);
constexpr bool keyReachesEnd(std::uint64_t key)
{
    for (int i = 0; i < 8; ++i, key >>= 8)
        if ((key & 0xFF) == 0)
            return true;
    return false;
}
constexpr bool keySaturated(std::uint64_t key) { return (key & 0xFF) == 0xFF; }
// Of texts equal letter for letter (same primary weights), what tells them apart:
// the place and kind of each lower-case or accented letter. Texts whose letters
// are equal are the same text exactly when their signatures are equal. Exact for a
// Latin-1 text with at most five such letters, all among its first 32 characters;
// any other text has kNoSignature.
constexpr std::uint64_t kNoSignature = ~std::uint64_t(0);
std::uint64_t accentSignature(const TextView& text);
// sortKey at 0, 8, 16... into `keys`, and the accent signature, in one reading.
std::uint64_t readKeys(const TextView& text, std::span<std::uint64_t> keys);
// Latin-1 upper case, for case-insensitive matching.
unsigned char foldCase(unsigned char c);

} // namespace textorder

} // namespace dataset
