/*
 * Converts text between QString and the bytes sent over a connection in one of four character
 * sets, and chooses the set for a connection. Characters a set can't hold are found by
 * unencodable(), which has to be asked before encodeText(), because the encoder reports no loss.
 * The lookup tables are constant, so the functions share no changing state.
 */
#include "fb/CharSet.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace fb {

namespace {

// Windows-1252 where it differs from Latin-1: the bytes 0x80 to 0x9F (0 where the
// set leaves a byte undefined, which then stands for itself, as the server reads it).
constexpr std::array<char16_t, 32> win1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Byte 0x80 gives U+20AC from the table, 0x81 has a 0 there and gives U+0081, and 0xE7 lies
// outside the table and gives U+00E7.
char16_t win1252Char(unsigned char byte)
{
    if (byte < 0x80 || byte > 0x9F || win1252High[byte - 0x80] == 0)
        return byte;
    return win1252High[byte - 0x80];
}

// The Windows-1252 byte of `c`, or -1.
int win1252Byte(char16_t c)
{
    // Also keeps U+0000 away from the search below, where it would match the first 0 entry and
    // come out as 0x81.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    const auto* at = std::find(win1252High.begin(), win1252High.end(), c);
    if (at != win1252High.end())
        return int(0x80 + (at - win1252High.begin()));
    if (c >= 0x80 && c <= 0x9F && win1252High[c - 0x80] == 0)
        return c;  // the five undefined bytes stand for themselves
    return -1;
}

// `bytes` is the most one character can take. Sets missing from the table count as one byte per
// character.
struct MultiByteSet {
    unsigned id;
    const char* name;
    int bytes;
};
constexpr MultiByteSet multiByteSets[] = {
    {3, "UNICODE_FSS", 3}, {4, "UTF8", 4},    {5, "SJIS_0208", 2}, {6, "EUCJ_0208", 2}, {44, "KSC_5601", 2},
    {56, "BIG_5", 2},      {57, "GB_2312", 2}, {67, "GBK", 2},      {68, "CP943C", 2},    {69, "GB18030", 4}};

bool holds(QChar c, WireCharSet set)
{
    switch (set) {
    case WireCharSet::Utf8: return true;
    case WireCharSet::Latin1:
    case WireCharSet::None: return c.unicode() <= 0xFF;
    case WireCharSet::Win1252: return win1252Byte(c.unicode()) >= 0;
    }
    return false;
}

} // namespace

QByteArray charSetName(WireCharSet set)
{
    switch (set) {
    case WireCharSet::Utf8: return QByteArrayLiteral("UTF8");
    case WireCharSet::Latin1: return QByteArrayLiteral("ISO8859_1");
    case WireCharSet::Win1252: return QByteArrayLiteral("WIN1252");
    case WireCharSet::None: return QByteArrayLiteral("NONE");
    }
    return {};
}

// Must name the same set as charSetName(), and the UTF-8 number must match its entry in
// multiByteSets.
unsigned charSetId(WireCharSet set)
{
    switch (set) {
    case WireCharSet::Utf8: return 4;
    case WireCharSet::Latin1: return 21;
    case WireCharSet::Win1252: return 53;
    case WireCharSet::None: return 0;
    }
    return 0;
}

// Picks a single-byte set only if all text columns share it. "WIN1252 ", "win1252" and "OCTETS"
// give Win1252; WIN1252 with ISO8859_1 gives Utf8, as does an empty list.
WireCharSet connectionCharSetFor(const QStringList& used)
{
    QStringList sets;
    for (const QString& name : used) {
        const QString set = name.trimmed().toUpper();
        // OCTETS marks binary data without a character set, so it has no say in the choice.
        if (set != QLatin1String("OCTETS") && !sets.contains(set))
            sets << set;
    }
    if (sets.size() != 1)
        return WireCharSet::Utf8;
    for (WireCharSet single : {WireCharSet::Latin1, WireCharSet::Win1252, WireCharSet::None})
        if (sets.front() == QLatin1String(charSetName(single)))
            return single;
    return WireCharSet::Utf8;
}

std::optional<QString> unencodable(const QString& text, WireCharSet set)
{
    if (set == WireCharSet::Utf8)
        return std::nullopt;
    const auto at = std::find_if(text.cbegin(), text.cend(), [set](QChar c) { return !holds(c, set); });
    if (at == text.cend())
        return std::nullopt;
    const qsizetype i = at - text.cbegin();
    // A character beyond U+FFFF takes two UTF-16 units; both are returned, so that a message shows
    // the whole character and not half of it.
    return text.mid(i, at->isHighSurrogate() && i + 1 < text.size() ? 2 : 1);
}

QByteArray encodeText(const QString& text, WireCharSet set)
{
    switch (set) {
    case WireCharSet::Utf8: return text.toUtf8();
    case WireCharSet::Latin1:
    case WireCharSet::None: return text.toLatin1();
    case WireCharSet::Win1252: break;
    }
    // One byte for each UTF-16 unit, so a surrogate pair becomes two question marks.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int byte = win1252Byte(text[i].unicode());
        bytes[i] = char(byte < 0 ? '?' : byte);
    }
    return bytes;
}

QString decodeText(std::string_view bytes, WireCharSet set)
{
    switch (set) {
    case WireCharSet::Utf8: return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    case WireCharSet::Latin1:
    case WireCharSet::None: return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    case WireCharSet::Win1252: break;
    }
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[qsizetype(i)] = QChar(win1252Char(static_cast<unsigned char>(bytes[i])));
    return text;
}

int bytesPerCharacter(unsigned charSetId)
{
    for (const MultiByteSet& set : multiByteSets)
        if (set.id == charSetId)
            return set.bytes;
    return 1;
}

// Compares exactly, without the trimming and upper-casing of connectionCharSetFor(): "utf8" would
// count as one byte, "UTF8" as four.
int bytesPerCharacter(const QString& charSetName)
{
    for (const MultiByteSet& set : multiByteSets)
        if (charSetName == QLatin1String(set.name))
            return set.bytes;
    return 1;
}

QString unencodableMessage(const QString& character, const QString& column, WireCharSet set)
{
    // All three values go into one arg() call, so a "%2" inside the character or column name is
    // not replaced in turn.
    return QString::fromUtf8("O caractere '%1' não pode ser gravado no campo %2 (conjunto %3)")
        .arg(character, column, QString::fromLatin1(charSetName(set)));
}

} // namespace fb
