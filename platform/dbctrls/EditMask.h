#pragma once

#include <QChar>
#include <QStringList>
#include <QString>
#include <vector>

namespace dbctrls {

// A field's edit mask in the program's notation, turned into what a QLineEdit needs.
//
// The program writes masks such as "(00) 0000-0000": "0" is a digit that must be typed,
// every other character a literal shown in its place and stored with the value.
// Optional sections may follow: ";0" stores the value without its literals (";1", the
// default, keeps them) and a third section gives the blank character (default "_"),
// as in "00/00/0000;1;_".
class EditMask {
public:
    EditMask() = default;  // no mask
    explicit EditMask(const QString& programMask);

    bool isEmpty() const { return qtInputMask_.isEmpty(); }
    const QString& qtInputMask() const { return qtInputMask_; }  // "(99) 9999-9999;_"
    bool savesLiterals() const { return savesLiterals_; }
    QChar blank() const { return blank_; }

    // Over a QLineEdit's displayText() (blanks shown in unfilled digit positions):
    int filledDigits(const QString& displayText) const;
    bool isComplete(const QString& displayText) const;
    bool isBlank(const QString& displayText) const;    // no digit typed at all
    bool isPartial(const QString& displayText) const;  // some digits typed, not all
    // The text to store for a complete value: literals kept unless the mask says otherwise.
    QString storedText(const QString& displayText) const;

private:
    QString qtInputMask_;
    std::vector<bool> digitSlots_;  // per display position: a digit to type (true) or a literal
    bool savesLiterals_ = true;
    QChar blank_ = QLatin1Char('_');
};

} // namespace dbctrls
