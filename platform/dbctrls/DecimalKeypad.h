#pragma once

#include <QKeyEvent>
#include <QObject>
#include <functional>
#include <memory>

class QLineEdit;

namespace dbctrls {

// The numeric keypad's decimal key types the region's decimal separator in an editor
// of numbers, as spreadsheets do, whatever the keyboard layout sends for it ("." on
// most). For any other key, and outside numbers, this is null.
std::unique_ptr<QKeyEvent> decimalSeparatorFor(const QKeyEvent& event);

// The same for a plain line edit: while `holdsNumber()` says so, the keypad's decimal
// key types the separator there. The filter belongs to the edit.
void typeDecimalSeparatorOnKeypad(QLineEdit& edit, std::function<bool()> holdsNumber);

} // namespace dbctrls
