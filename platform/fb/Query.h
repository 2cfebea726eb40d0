#pragma once

#include "fb/CharSet.h"
#include "fb/Value.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <string_view>
#include <vector>

namespace fb {

class Database;
class Transaction;

// A result column as the server describes it (UTF8 connection).
struct Column {
    QString name;      // output name (alias)
    QString field;     // the column's own name in its table; empty for expressions
    QString relation;  // its table; empty for expressions
    unsigned type = 0; // SQL_* code of ibase.h, without the nullable bit
    int subType = 0;   // 1 NUMERIC / 2 DECIMAL for scaled integers, 1 text for blobs
    int scale = 0;     // negative digits after the point for scaled integers
    unsigned length = 0;  // bytes in the message (a VARCHAR(50) in UTF8 is 200)
    unsigned charSet = 0;
    bool nullable = true;
};

// A statement with named parameters (:NAME, :OLD_NAME), always bound, never spliced.
// A select is opened as a cursor and read row by row (the client fetches in batches);
// the current row's values are read in place, without a QVariant per cell.
// Without a transaction it uses its database's default one; without a database,
// its transaction's default database.
class Query {
public:
    explicit Query(Database* database = nullptr, Transaction* transaction = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setDatabase(Database* database);
    void setTransaction(Transaction* transaction);
    Transaction* transaction() const;

    void setSql(const QString& sql);  // may span several lines; closes and unprepares
    const QString& sql() const;

    void prepare();  // implicit in open/execSql
    bool prepared() const;
    const QStringList& paramNames() const;  // distinct names in order of first use
    // Each value travels in its own type and the server converts it to the parameter's;
    // text or Binary into a BLOB parameter is written as a blob; a null QDate, Time or
    // Timestamp binds NULL. Throws for an unknown name.
    void setParam(const QString& name, const Value& value);
    void clearParams();  // every parameter back to NULL

    void open();     // runs a select (closing it first when open); positioned before the first row
    bool next();     // fetches the next row; false at the end
    // Runs a statement that opens no cursor; the values of EXECUTE PROCEDURE and
    // ... RETURNING become the current row.
    void execSql();
    long long rowsAffected() const;  // of the last execSql
    void close();    // idempotent; may end an automatically started transaction (Transaction.h)
    bool active() const;  // a cursor is open

    // The character set of the texts: the connection's. A text value bound holding a
    // character it cannot hold refuses the statement before anything is sent.
    WireCharSet charSet() const;
    const std::vector<Column>& columns() const;  // after prepare
    int columnIndex(const QString& name) const;  // -1 when absent; case-insensitive

    // Values of the current row. Each accessor takes the column types it names and
    // throws fb::Error for others; a NULL reads as 0, false, empty or an invalid date.
    bool isNull(int column) const;
    std::string_view text(int column) const;  // CHAR (right-trimmed) and VARCHAR, in charSet()'s bytes
    QString asString(int column) const;       // text columns and text blobs
    std::int64_t asInt64(int column) const;   // integer storage; scaled ones give their units
    double asDouble(int column) const;        // floating point and (scaled) integers
    QDate asDate(int column) const;           // DATE, or a TIMESTAMP's date
    QTime asTime(int column) const;           // TIME, or a TIMESTAMP's time (to the millisecond)
    QDateTime asDateTime(int column) const;   // TIMESTAMP, or a DATE at midnight (to the millisecond)
    bool asBool(int column) const;
    QByteArray blob(int column) const;        // whole blob (text blobs in charSet()), or a text's bytes
    // The typed value: Decimal for scaled integers, Binary for OCTETS text and binary blobs,
    // Time and Timestamp to the server's 1/10000 s.
    Value value(int column) const;

private:
    // The attachment closed or broke: let go of the statement and cursor without
    // talking to the server, and forget the preparation.
    void dropHandles() noexcept;

    struct Impl;
    std::unique_ptr<Impl> d;
    friend class Database;
    friend class Transaction;
};

} // namespace fb
