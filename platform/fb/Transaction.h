#pragma once

#include <QStringList>
#include <memory>

namespace Firebird { class ITransaction; }

namespace fb {

class Database;
class Query;

// Parameters as words: "read_committed", "rec_version", "no_rec_version", "nowait", "wait",
// "concurrency", "consistency", "read", "write"; read-write unless "read" is given;
// "lock_timeout=N": with "wait", a lock is waited for at most N seconds.
// Rules: a statement that needs the transaction starts it automatically; when it was started
// automatically and the last open query attached to it closes, it commits. commit() is a full
// commit: it first closes every query attached to it.
class Transaction {
public:
    explicit Transaction(Database* database = nullptr);
    ~Transaction();  // rolls back when still active; the queries naming it are left without one
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void setDefaultDatabase(Database* database);
    Database* defaultDatabase() const;
    void setParams(const QStringList& params);  // throws fb::Error for an unknown word

    bool inTransaction() const;
    void startTransaction();       // explicit start: no automatic commit
    // commit() and rollback() do nothing when the transaction is not active.
    // Full commit; closes the queries open in it. When the server refuses it, the
    // transaction is rolled back and the server's text thrown: nothing of it stays.
    void commit();
    void commitRetaining();        // queries stay open
    void rollback();               // closes the queries open in it

    Firebird::ITransaction* handle();  // starts automatically when needed
    // Bookkeeping of attached queries, used by Query.
    void attach(Query* query);
    void detach(Query* query);
    void queryOpened(Query* query);
    void queryClosed(Query* query);
    // The database closed or broke: forget the handle without talking to the server.
    void forget();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fb
