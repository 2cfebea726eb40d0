#pragma once

// How values travel between the program and the server's messages: dates and times in
// the server's counts, parameters in their own types, columns where the row buffer
// holds them. Used by fb::Query only.

#include "fb/CharSet.h"
#include "fb/Client.h"
#include "fb/Value.h"

#include <QByteArray>
#include <QDate>
#include <QTime>

#include <ibase.h>

#include <cstring>

namespace fb::wire {

ISC_DATE encodeDate(const QDate& date);
ISC_TIME encodeTime(const Time& time);
QDate decodeDate(ISC_DATE date);
QTime decodeTime(ISC_TIME time);

// A value of type T read from the message buffer, wherever it is aligned.
template <typename T>
T load(const unsigned char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A parameter as described by the server, or as it is sent.
struct Wire {
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
    bool null = false;
    QByteArray bytes;  // the value as the message holds it; the content for a blob
};

Wire described(Firebird::IMessageMetadata* metadata, detail::Status& status, unsigned i);

// How a value travels: in its own type, so that the server converts it to the
// parameter's. Text and binary into a blob parameter are written as a blob;
// NULL (and Qt's null date and time) keeps the described type.
Wire wireOf(const Value& value, const Wire& param, WireCharSet set);

// Where a column's value sits in the row buffer.
struct Field {
    unsigned type = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned length = 0;
    int scale = 0;
    int subType = 0;
    unsigned charSet = 0;
};

bool isText(const Field& f);
bool isInteger(const Field& f);

}  // namespace fb::wire
