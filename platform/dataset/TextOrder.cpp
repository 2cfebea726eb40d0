/*
 * Ranks texts in two passes: base letters over the whole text first, then accent and case. One
 * weight table, built at first use, feeds the comparison, the keys, the signature and the case
 * folding. The full comparison settles any pair; a key packs eight base-letter weights into one
 * integer for a cheaper answer, and the signature tells apart texts whose letters are equal.
 * Latin-1 text is weighed byte by byte, while UTF-8 text is decoded to code points first and has
 * no signature.
 */
#include "dataset/TextOrder.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <string>

namespace dataset {

QString TextView::toString() const
{
    const auto size = qsizetype(bytes.size());
    return utf8 ? QString::fromUtf8(bytes.data(), size) : QString::fromLatin1(bytes.data(), size);
}

namespace textorder {
namespace {

// Base letter of each Latin-1 character from 0xC0 on; '-' marks × and ÷.
constexpr char kBaseLetters[] = "AAAAAAACEEEEIIIIDNOOOOO-OUUUUYTS"
                                "aaaaaaaceeeeiiiidnooooo-ouuuuyty";

// Gives 0 for whatever is not a letter, × and ÷ included. Case is kept: É gives 'E', é gives 'e'.
char baseLetter(unsigned c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return char(c);
    if (c >= 0xC0 && kBaseLetters[c - 0xC0] != '-')
        return kBaseLetters[c - 0xC0];
    return 0;
}

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// 142 characters are not letters and take weights 1 to 142; A to Z then take 143 to 168. All fit a
// byte and stay below 0xFF, the value sortKey uses for saturation.
struct Tables {
    std::array<std::uint8_t, 256> primary{};     // 0 is kept for "end of text"
    std::array<std::uint16_t, 256> secondary{};  // primary, then accent and case
    std::array<unsigned char, 256> fold{};

    Tables()
    {
        // Every character that is not a letter, in code order, then the letters A to Z.
        std::uint8_t next = 1;
        for (unsigned c = 0; c < 256; ++c)
            if (!baseLetter(c))
                primary[c] = next++;
        const std::uint8_t firstLetter = next;
        for (unsigned c = 0; c < 256; ++c) {
            const char base = baseLetter(c);
            if (!base)
                continue;
            primary[c] = std::uint8_t(firstLetter + (upperAscii(base) - 'A'));
        }
        for (unsigned c = 0; c < 256; ++c) {
            const char base = baseLetter(c);
            // Rank among the forms of one base letter: capital 0, small 1, accented its own code,
            // so A < a < Á (0xC1) < á (0xE1). Other characters need none, having a primary weight
            // of their own.
            const unsigned rank = !base ? 0 : c < 0x80 ? (c >= 'a' ? 1 : 0) : c;
            secondary[c] = std::uint16_t(primary[c] << 8 | rank);
            const char16_t upper = QChar(char16_t(c)).toUpper().unicode();
            // The capitals of ÿ and µ lie above U+00FF and do not fit a byte, so these two fold to
            // themselves.
            fold[c] = upper <= 0xFF ? static_cast<unsigned char>(upper) : static_cast<unsigned char>(c);
        }
    }
};

const Tables& tables()
{
    // A local static is initialised once even if several threads arrive together; afterwards it is
    // only read.
    static const Tables instance;
    return instance;
}

// From U+0100 on the sum is above any table weight, so these characters follow the Latin-1 ones in
// code order.
std::uint32_t primaryOf(char32_t cp) { return cp <= 0xFF ? tables().primary[cp] : 0x100u + cp; }
std::uint32_t secondaryOf(char32_t cp) { return cp <= 0xFF ? tables().secondary[cp] : 0x10000u + cp; }

std::u32string codePoints(const TextView& text)
{
    if (text.utf8)
        return QString::fromUtf8(text.bytes.data(), qsizetype(text.bytes.size())).toStdU32String();
    std::u32string result(text.bytes.size(), U'\0');
    // Without the cast, bytes from 0x80 on would turn into huge code points where char is signed.
    std::transform(text.bytes.begin(), text.bytes.end(), result.begin(),
                   [](char c) { return char32_t(static_cast<unsigned char>(c)); });
    return result;
}

template <typename Sequence, typename Weight>
int compareBy(const Sequence& a, const Sequence& b, Weight weight)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto wa = weight(a[i]);
        const auto wb = weight(b[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    // Equal up to the end of the shorter text: the shorter one comes first.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

int compareLatin1(std::string_view a, std::string_view b)
{
    const Tables& t = tables();
    const auto byte = [](char c) { return static_cast<unsigned char>(c); };
    // Accents count only when the letters of both whole texts agree: ÁGUA < ANA is settled by G <
    // N.
    if (int r = compareBy(a, b, [&](char c) { return t.primary[byte(c)]; }))
        return r;
    return compareBy(a, b, [&](char c) { return t.secondary[byte(c)]; });
}

} // namespace

int compare(const TextView& a, const TextView& b)
{
    if (!a.utf8 && !b.utf8)
        return compareLatin1(a.bytes, b.bytes);
    const std::u32string ca = codePoints(a);
    const std::u32string cb = codePoints(b);
    if (int r = compareBy(ca, cb, primaryOf))
        return r;
    return compareBy(ca, cb, secondaryOf);
}

std::uint64_t sortKey(const TextView& text, std::size_t offset)
{
    std::uint64_t key = 0;
    if (!text.utf8) {
        const Tables& t = tables();
        for (std::size_t i = offset; i < offset + 8; ++i) {
            const std::uint8_t w = i < text.bytes.size() ? t.primary[static_cast<unsigned char>(text.bytes[i])] : 0;
            key = key << 8 | w;
        }
        return key;
    }
    const std::u32string cps = codePoints(text);
    bool saturated = false;
    for (std::size_t i = offset; i < offset + 8; ++i) {
        std::uint32_t w = i < cps.size() ? primaryOf(cps[i]) : 0;
        // EURO€ gives the weights of its four letters, then 0xFF four times. What follows the
        // first wide character is not weighed, so the key cannot claim an order there.
        if (saturated || w > 0xFF) {
            saturated = true;
            w = 0xFF;
        }
        key = key << 8 | w;
    }
    return key;
}

std::uint64_t accentSignature(const TextView& text)
{
    // Twelve bits a letter: its place (five bits) and its rank after its base letter
    // (seven: 1 lower case, 2 on for the accented letters from 0xC0 on).
    constexpr std::size_t kPlaces = 32;
    constexpr int kLetters = 5;
    if (text.utf8)
        return kNoSignature;
    const Tables& t = tables();
    std::uint64_t signature = 0;
    int letters = 0;
    for (std::size_t i = 0; i < text.bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(text.bytes[i]);
        const unsigned rank = t.secondary[c] & 0xFF;
        if (rank == 0)
            continue;
        if (letters == kLetters || i >= kPlaces)
            return kNoSignature;
        // Accented ranks run from 0xC0 to 0xFF, so the kind is 2 to 65 and fits seven bits. In
        // JOSÉ, É (0xC9) at place 3 has kind 11 and the entry 3 << 7 | 11 = 395.
        const std::uint64_t kind = rank == 1 ? 1 : rank - 0xC0 + 2;
        signature |= (std::uint64_t(i) << 7 | kind) << (12 * letters++);
    }
    // Five entries fill 60 bits, so the top four stay 0 and no result here equals kNoSignature.
    // Plain capitals give 0.
    return signature;
}

std::uint64_t readKeys(const TextView& text, std::span<std::uint64_t> keys)
{
    constexpr std::size_t kMostKeys = 8;
    // The weight buffer below holds 64 characters of one byte each; UTF-8 text or more keys go
    // through sortKey, one key at a time.
    if (text.utf8 || keys.size() > kMostKeys) {
        for (std::size_t k = 0; k < keys.size(); ++k)
            keys[k] = sortKey(text, k * 8);
        return accentSignature(text);
    }
    const Tables& t = tables();
    std::array<std::uint8_t, kMostKeys * 8> weights{};  // 0 past the end
    const std::size_t kept = std::min(text.bytes.size(), keys.size() * 8);
    for (std::size_t i = 0; i < kept; ++i)
        weights[i] = t.primary[static_cast<unsigned char>(text.bytes[i])];
    for (std::size_t k = 0; k < keys.size(); ++k) {
        std::uint64_t key = 0;
        for (std::size_t i = 0; i < 8; ++i)
            key = key << 8 | weights[k * 8 + i];
        keys[k] = key;
    }
    return accentSignature(text);
}

unsigned char foldCase(unsigned char c) { return tables().fold[c]; }

} // namespace textorder
} // namespace dataset
