#pragma once

#include "sys/Exception.h"

namespace fb {

// Every refusal of the server or the client library: the message is the
// server's own text (formatted status vector, lines joined by "\n-").
class Error : public sys::Exception {
public:
    Error(QString message, int sqlCode = 0, QString sqlState = {}, QString statement = {})
        : sys::Exception(std::move(message)), sqlCode_(sqlCode), sqlState_(std::move(sqlState)),
          statement_(std::move(statement)) {}
    int sqlCode() const noexcept { return sqlCode_; }
    const QString& sqlState() const noexcept { return sqlState_; }
    const QString& statement() const noexcept { return statement_; }

private:
    int sqlCode_;
    QString sqlState_;
    QString statement_;
};

} // namespace fb
