#pragma once

#include "sys/Exception.h"

#include <algorithm>
#include <vector>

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
    // The error codes of the status vector (isc_* of ibase.h), outermost first.
    const std::vector<long>& codes() const noexcept { return codes_; }
    bool hasCode(long code) const { return std::find(codes_.begin(), codes_.end(), code) != codes_.end(); }
    void setCodes(std::vector<long> codes) { codes_ = std::move(codes); }

private:
    int sqlCode_;
    QString sqlState_;
    QString statement_;
    std::vector<long> codes_;
};

} // namespace fb
