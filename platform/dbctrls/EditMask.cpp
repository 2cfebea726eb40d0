/*
 * Translates a program mask into Qt's input mask and keeps a parallel list of which display
 * positions are digits. The constructor does the parsing; the later questions about blank, partial
 * or complete text, and the text to store, are answered by walking the display text beside that
 * list.
 */
#include "dbctrls/EditMask.h"

#include <algorithm>

namespace dbctrls {

namespace {

// The two notations differ: in a Qt mask "0" is an optional digit and "9" a required one, so "0"
// has to be rewritten.
constexpr QChar requiredDigit = QLatin1Char('0');
constexpr QChar qtRequiredDigit = QLatin1Char('9');
constexpr QChar sectionSeparator = QLatin1Char(';');

// Characters with a meaning in Qt's input masks; as literals they need a backslash.
bool isQtMaskMeta(QChar c)
{
    static const QString meta = QStringLiteral("AaNnXx90DdHhBb#><!\\[]{}");
    return meta.contains(c);
}

} // namespace

EditMask::EditMask(const QString& programMask)
{
    const QStringList sections = programMask.split(sectionSeparator);
    const QString& pattern = sections.at(0);
    // Without a pattern there is no mask, and any further sections are ignored.
    if (pattern.isEmpty())
        return;
    // Only an exact "0" drops the literals; an empty or other section keeps them.
    if (sections.size() > 1)
        savesLiterals_ = sections.at(1) != QLatin1String("0");
    if (sections.size() > 2 && !sections.at(2).isEmpty())
        blank_ = sections.at(2).at(0);

    // One slot is added per pattern character, while an escape adds a backslash to the Qt mask
    // only. For "A0" the Qt mask is "\A9" but the slots are false, true, matching the two
    // characters displayed.
    for (const QChar c : pattern) {
        const bool digit = c == requiredDigit;
        digitSlots_.push_back(digit);
        if (digit)
            qtInputMask_ += qtRequiredDigit;
        else if (isQtMaskMeta(c))
            qtInputMask_ += QLatin1Char('\\') + c;
        else
            qtInputMask_ += c;
    }
    qtInputMask_ += sectionSeparator;
    qtInputMask_ += blank_;
}

int EditMask::filledDigits(const QString& displayText) const
{
    int filled = 0;
    const qsizetype n = std::min<qsizetype>(displayText.size(), qsizetype(digitSlots_.size()));
    for (qsizetype i = 0; i < n; ++i)
        if (digitSlots_[size_t(i)] && displayText.at(i).isDigit())
            ++filled;
    return filled;
}

bool EditMask::isComplete(const QString& displayText) const
{
    // For "(00) 0000-0000", the text "(12) 34__-____" has 4 of 10 digits and is partial. A mask
    // without digit positions counts as both complete and blank, so never as partial.
    return filledDigits(displayText) == std::count(digitSlots_.begin(), digitSlots_.end(), true);
}

bool EditMask::isBlank(const QString& displayText) const
{
    return filledDigits(displayText) == 0;
}

bool EditMask::isPartial(const QString& displayText) const
{
    return !isBlank(displayText) && !isComplete(displayText);
}

QString EditMask::storedText(const QString& displayText) const
{
    if (savesLiterals_)
        return displayText;
    // "(12) 3456-7890" gives "1234567890". Unfilled positions would be copied as blank characters,
    // so the text should be complete before it comes here.
    QString digits;
    const qsizetype n = std::min<qsizetype>(displayText.size(), qsizetype(digitSlots_.size()));
    for (qsizetype i = 0; i < n; ++i)
        if (digitSlots_[size_t(i)])
            digits += displayText.at(i);
    return digits;
}

} // namespace dbctrls
