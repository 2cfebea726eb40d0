#pragma once

// What the tests of the Firebird layer share: testsupport's connection to the case's
// database and the capture of a refusal's text.

#include "fb/Database.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "testsupport/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QTest>
#include <functional>

namespace fbtest {

// The message of the fb::Error that `action` throws; empty when it throws none.
inline QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const fb::Error& e) {
        return e.message();
    }
    return {};
}

inline std::int64_t integer(const fb::Value& value)
{
    return std::holds_alternative<std::int64_t>(value) ? std::get<std::int64_t>(value) : -1;
}

} // namespace fbtest
