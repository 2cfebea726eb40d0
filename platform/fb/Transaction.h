#pragma once

#include <QStringList>
#include <memory>

namespace Firebird { class ITransaction; }

namespace fb {

class Database;
class Query;

// Parameters as words: "read_committed", "rec_version", "nowait", "wait", "concurrency", "read".
// Rules: a statement that needs the transaction starts it automatically; when it was started
// automatically and the last open query attached to it closes, it commits. commit() is a full
// commit: it first closes every query attached to it.
class Transaction {
public:
    explicit Transaction(Database* database = nullptr);
    ~Transaction();  // rolls back when still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void setDefaultDatabase(Database* database);
    Database* defaultDatabase() const;
    void setParams(const QStringList& params);

    bool inTransaction() const;
    void startTransaction();       // explicit start: no automatic commit
    void commit();                 // full commit; closes attached queries
    void commitRetaining();
    void rollback();               // closes attached queries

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
