#pragma once

#include <firebird/Interface.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace bench {

// Where the bench's database is and who connects to it.
struct Server {
    std::string host = "localhost";
    std::string user = "SYSDBA";
    std::string password;

    std::string address(const std::string& path) const { return host + ':' + path; }
};

// The local server, with TABLARO_BENCH_PASSWORD or else the program's default password.
Server LocalServer();

// A failure of the client library, with the server's own text.
class ClientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One attachment of the Firebird OO API and one transaction on it, with nothing of
// the program's layer in between: the bench builds its table and its reference
// fetches on it. The connection speaks ISO8859_1, the bench table's own set, as the
// program does; `charSet` "UTF8" gives the wider reference of a UTF8 connection.
// Every call throws ClientError.
class RawClient {
public:
    // Attaches to the database, or creates it first (forced writes off: it only
    // holds the bench's own rows, and loading them must be quick).
    enum class Open { Attach, Create };
    RawClient(const Server& server, const std::string& path, Open how, const char* charSet = "ISO8859_1");
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    Firebird::IAttachment* attachment() const { return attachment_; }
    Firebird::ThrowStatusWrapper& status() { return status_; }
    static Firebird::IUtil* util();

    // The transaction, started when there is none: read committed, read-write.
    Firebird::ITransaction* transaction();
    void commit();  // nothing to do without a transaction

    void execute(const std::string& sql);
    // The first column of the first row, read as a 64-bit integer (0 when NULL).
    std::int64_t scalar(const std::string& sql);

    // Drops the database; the client is closed afterwards.
    void dropDatabase();

    // The server's text of a failure, lines joined by "\n-".
    static std::string message(const Firebird::FbException& e);

private:
    void detach() noexcept;

    Firebird::ThrowStatusWrapper status_;
    Firebird::IAttachment* attachment_ = nullptr;
    Firebird::ITransaction* transaction_ = nullptr;
};

// Runs `work`, turning a failure of the client library into ClientError with the
// server's text, prefixed by what was being done.
template <typename Work>
auto withServerText(const std::string& doing, Work work)
{
    try {
        return work();
    } catch (const Firebird::FbException& e) {
        throw ClientError(doing + ": " + RawClient::message(e));
    }
}

} // namespace bench
