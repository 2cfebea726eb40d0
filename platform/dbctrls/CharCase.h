#pragma once

#include <QKeyEvent>
#include <functional>

namespace dbctrls {

// How a bound editor cases the letters the user types.
enum class CharCase { Normal, Upper };

// Hands a key press to `deliver`: as it came, or, with CharCase::Upper, as the same
// key typing the upper-case form of its text ("ç" gives "Ç"), by the program's region.
void deliverKeyPress(QKeyEvent* event, CharCase charCase, const std::function<void(QKeyEvent*)>& deliver);

} // namespace dbctrls
