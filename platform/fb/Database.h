#pragma once

#include "fb/CharSet.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace Firebird { class IAttachment; }

namespace fb {

class Query;
class Transaction;

// One connection: SQL dialect 3, no login prompt, character set UTF8 on the wire
// unless it is told to follow the database.
// It outlives the transactions and queries that use it.
class Database {
public:
    Database();
    ~Database();  // closes, committing the open transaction
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setDatabaseName(const QString& name);  // "host:path" (or a path: embedded)
    const QString& databaseName() const;
    // Lines "user_name=..." and "password=..." (other lines are ignored).
    void setParams(const QStringList& params);
    const QStringList& params() const;
    void setSqlDialect(int dialect);
    int sqlDialect() const;
    // When set before open(), the connection speaks the database's own single-byte
    // character set where the database default and every text column share one the
    // layer encodes exactly (ISO8859_1, WIN1252, NONE); UTF8 otherwise.
    void setFollowDatabaseCharSet(bool follow);
    // The set this connection speaks (UTF8 while closed).
    WireCharSet charSet() const;

    // Also makes this the transaction's default database when it has none.
    void setDefaultTransaction(Transaction* transaction);
    Transaction* defaultTransaction() const;

    void open();   // throws fb::Error with the server's text; nothing to do when connected
    // Commits the default transaction when active (any other one on this connection rolls
    // back); never throws on a lost link.
    void close();
    bool connected() const;
    // When the link broke since the last open (not a close), opens again and says true;
    // throws the open's failure. Starting a transaction calls it, so the next piece of work
    // after a lost link reconnects by itself.
    bool reopenIfLost();
    // Deletes the database file through the server (opening it first when closed); every
    // transaction of this connection rolls back, and afterwards it is closed. The server
    // refuses while another connection uses the database.
    void dropDatabase();

    // Creates a database file and leaves it closed. `name` as for setDatabaseName.
    static void createDatabase(const QString& name, const QString& user, const QString& password,
                               int pageSize = 16384, const QString& charSet = QStringLiteral("ISO8859_1"));

    Firebird::IAttachment* attachment() const;  // for the layer's own classes
    // Called by the layer when the client reports the link broken: forget the attachment.
    void connectionLost();
    // Bookkeeping of the layer's own classes: a transaction while it is active, a query
    // while it holds a prepared statement. A close or a broken link drops their handles
    // before the attachment goes.
    void enlist(Transaction* transaction);
    void delist(Transaction* transaction);
    void enlist(Query* query);
    void delist(Query* query);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fb
