#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <variant>

namespace fb {

// An exact scaled decimal: units = value * 10^digits (1234.56 with digits 2 is 123456).
struct Decimal {
    std::int64_t units = 0;
    int digits = 0;
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

// Binary blob content, kept apart from text so that a parameter knows what it writes.
struct Binary {
    QByteArray bytes;
    friend bool operator==(const Binary&, const Binary&) = default;
};

// A parameter or column value. monostate is SQL NULL.
using Value = std::variant<std::monostate, QString, std::int64_t, Decimal, double, QDate, QTime,
                           QDateTime, Binary, bool>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

} // namespace fb
