#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>

namespace fb {

// The character set a connection speaks. A single-byte set the program encodes
// exactly saves the server's transliteration and three of every four bytes a text
// takes on the wire; anything else goes as UTF8, which holds every character.
enum class WireCharSet { Utf8, Latin1, Win1252, None };

// The set's name as the server knows it ("UTF8", "ISO8859_1", "WIN1252", "NONE").
QByteArray charSetName(WireCharSet set);
// The set's id in RDB$CHARACTER_SETS.
unsigned charSetId(WireCharSet set);

// The connection set for a database whose default set and text columns use the
// sets `used` (names as the catalogue gives them; OCTETS, which holds no text, ignored).
WireCharSet connectionCharSetFor(const QStringList& used);

// The first character of `text` the set cannot hold (both halves of a surrogate
// pair), if any.
std::optional<QString> unencodable(const QString& text, WireCharSet set);
// `text` in the set's bytes; a character it cannot hold becomes '?', so check first.
QByteArray encodeText(const QString& text, WireCharSet set);
QString decodeText(std::string_view bytes, WireCharSet set);

// The most bytes a character of a server character set takes (by id or by name, as
// RDB$CHARACTER_SETS gives them); 1 for the single-byte sets.
int bytesPerCharacter(unsigned charSetId);
int bytesPerCharacter(const QString& charSetName);

// The text of a refusal: `character` cannot be stored in column `column`.
QString unencodableMessage(const QString& character, const QString& column, WireCharSet set);

} // namespace fb
