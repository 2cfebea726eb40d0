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

// A time of day as the server keeps it, in 1/10000 s: QTime stops at the
// millisecond, and a value cut to it no longer finds its row.
class Time {
public:
    static constexpr std::int32_t unitsPerSecond = 10000;
    static constexpr std::int32_t unitsPerDay = 86400 * unitsPerSecond;

    Time() = default;  // not valid
    Time(const QTime& time) : units_(time.isValid() ? time.msecsSinceStartOfDay() * 10 : -1) {}
    static Time fromUnits(std::int32_t units) { Time t; t.units_ = units; return t; }

    bool isValid() const { return units_ >= 0 && units_ < unitsPerDay; }
    std::int32_t units() const { return units_; }  // since midnight
    int subMillisecond() const { return units_ % 10; }  // what a QTime cannot hold
    QTime toQTime() const { return isValid() ? QTime::fromMSecsSinceStartOfDay(units_ / 10) : QTime(); }
    friend bool operator==(const Time&, const Time&) = default;

private:
    std::int32_t units_ = -1;
};

// A date and a time of day to the server's precision.
struct Timestamp {
    QDate date;
    Time time;

    Timestamp() = default;
    Timestamp(const QDate& d, const Time& t) : date(d), time(t) {}
    Timestamp(const QDateTime& value) : date(value.date()), time(value.time()) {}

    bool isValid() const { return date.isValid() && time.isValid(); }
    QDateTime toQDateTime() const { return isValid() ? QDateTime(date, time.toQTime()) : QDateTime(); }
    friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// A parameter or column value. monostate is SQL NULL. A QTime or QDateTime
// given as a value becomes a Time or Timestamp.
using Value = std::variant<std::monostate, QString, std::int64_t, Decimal, double, QDate, Time,
                           Timestamp, Binary, bool>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

} // namespace fb
