/*
 * Reads the records of a statement for a data set and writes changed records back to the table
 * they come from. Open prepares the statement and, where memos are short enough, wraps it in a
 * derived table that casts them to VARCHAR so that they travel inside the row; the measured
 * lengths are remembered for the next reading with the same values. ApplyUpdates hands each change
 * to a ChangeSender, which builds the INSERT, UPDATE or DELETE and finds the row by its old
 * values, with the program's hooks called around it. It commits or rolls back a transaction it
 * started itself, and leaves one that was already running to its owner.
 */
#include "dataset/Provider.h"

#include "dataset/SqlText.h"
#include "dataset/UpdateSql.h"
#include "fb/Database.h"
#include "fb/Error.h"
#include "fb/Transaction.h"
#include "sys/Exception.h"

#include <ibase.h>

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace dataset {
namespace {

// Firebird refuses a message (one row on the wire) over 64 KB; keep a margin.
constexpr qint64 kMessageBudget = 64000;
// Per column: null indicator and alignment.
constexpr qint64 kColumnOverhead = 8;
// The longest VARCHAR, in bytes of its own character set.
constexpr qint64 kMaxVarcharBytes = 32765;
// Bytes a character takes on the wire: up to four on a UTF8 connection.
qint64 wireBytesPerChar(fb::WireCharSet set) { return set == fb::WireCharSet::Utf8 ? 4 : 1; }

bool isMemo(const fb::Column& column) { return column.type == SQL_BLOB && column.subType == isc_blob_text; }

// A derived table needs one distinct name per column.
bool namesAreDistinct(const std::vector<fb::Column>& columns)
{
    // A column without a name rules the derived table out just as a repeated name does, since the
    // outer SELECT could not refer to it.
    QSet<QString> names;
    for (const fb::Column& column : columns) {
        if (column.name.isEmpty() || names.contains(column.name))
            return false;
        names.insert(column.name);
    }
    return true;
}

qint64 wireCost(const fb::Column& column)
{
    // A VARCHAR carries a two-byte length before its text: one of 40 bytes costs 40 + 2 + 8 = 50.
    return qint64(column.length) + (column.type == SQL_VARYING ? 2 : 0) + kColumnOverhead;
}

QString notFoundMessage(const QString& table)
{
    return QStringLiteral("O registro não foi encontrado na tabela %1: ele pode ter sido alterado ou excluído "
                          "por outro usuário")
        .arg(table);
}

QString goneMessage(const QString& table, bool keyed)
{
    // With a key, the row's absence shows that it was deleted. Without one, a changed row cannot
    // be told from a deleted one, so the message has to allow for both.
    return (keyed ? QStringLiteral("O registro já tinha sido excluído da tabela %1 por outro usuário: ele foi "
                                   "retirado da lista")
                  : QStringLiteral("O registro não está mais na tabela %1 como foi lido: outro usuário o excluiu "
                                   "ou alterou. Ele foi retirado da lista; atualize-a para ver a tabela como está"))
        .arg(table);
}

// The table the records come from and the columns that belong to it.
struct Target {
    QString table;
    std::vector<int> columns;
};

Target targetOf(const std::vector<fb::Column>& columns)
{
    // The first column that belongs to a table decides which table is written. Columns of other
    // joined tables, and computed ones without a field name, stay out of `columns` and so out of
    // the statements built from it.
    Target target;
    for (const fb::Column& column : columns)
        if (!column.relation.isEmpty()) {
            target.table = column.relation;
            break;
        }
    if (target.table.isEmpty())
        throw sys::Exception(QStringLiteral("Não é possível gravar: os registros não vêm de uma tabela"));
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns[std::size_t(i)].relation == target.table && !columns[std::size_t(i)].field.isEmpty())
            target.columns.push_back(i);
    return target;
}

// Parameters are named after the column's index, so the new and old value of one column can stand
// in the same statement: column 3 gives :V3 and :O3.
QString valueParam(int column) { return QStringLiteral("V%1").arg(column); }
QString oldParam(int column) { return QStringLiteral("O%1").arg(column); }

} // namespace

void Provider::SetDataSet(fb::Query* query) { query_ = query; }
void Provider::SetUpdateObject(UpdateSql* updateSql) { updateSql_ = updateSql; }
void Provider::SetTransaction(fb::Transaction* transaction) { transaction_ = transaction; }

fb::Transaction* Provider::Transaction() const
{
    // A transaction set on the provider takes precedence over the query's own; the result is null
    // when there is neither.
    if (transaction_)
        return transaction_;
    return query_ ? query_->transaction() : nullptr;
}

// Reading ------------------------------------------------------------------

namespace {

// Runs the statements of one reading, all in the same transaction. It keeps only a reference to
// the parameters, so it must not outlive them.
class Reader {
public:
    Reader(fb::Transaction* transaction, const Params& params) : transaction_(transaction), params_(params)
    {
        if (!transaction_ || !transaction_->defaultDatabase())
            throw sys::Exception(QStringLiteral("O provedor não tem banco de dados nem transação"));
    }

    std::unique_ptr<fb::Query> prepared(const QString& sql) const
    {
        auto query = std::make_unique<fb::Query>(transaction_->defaultDatabase(), transaction_);
        query->setSql(sql);
        query->prepare();
        // The values are set after prepare, and each statement built around the original one gets
        // the same set, because the derived table repeats its parameters.
        for (const auto& [name, value] : params_)
            query->setParam(name, value);
        return query;
    }

    // The character set a memo column was declared with, else the database's.
    QString charSetOf(const fb::Column& column) const
    {
        // The system tables give the character set of the column's own declaration. For a computed
        // column, or when that lookup finds nothing, the database's default is taken, and NONE if
        // there is none either. The same query object serves both lookups, since firstText closes
        // it after reading.
        auto query = std::make_unique<fb::Query>(transaction_->defaultDatabase(), transaction_);
        if (!column.relation.isEmpty() && !column.field.isEmpty()) {
            query->setSql(QStringLiteral(
                "SELECT TRIM(CS.RDB$CHARACTER_SET_NAME) FROM RDB$RELATION_FIELDS RF "
                "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                "JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                "WHERE RF.RDB$RELATION_NAME = :RELATION AND RF.RDB$FIELD_NAME = :FIELD"));
            query->prepare();
            query->setParam(QStringLiteral("RELATION"), column.relation);
            query->setParam(QStringLiteral("FIELD"), column.field);
            if (const QString name = firstText(*query); !name.isEmpty())
                return name;
        }
        query->setSql(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"));
        const QString name = firstText(*query);
        return name.isEmpty() ? QStringLiteral("NONE") : name;
    }

    // The longest value in bytes of each memo column, over the statement's rows.
    std::vector<qint64> longestMemos(const QString& sql, const std::vector<fb::Column>& columns,
                                     const std::vector<int>& memos) const
    {
        // One aggregate row answers for all memos, in the order of `memos`. MAX is null when there
        // are no rows or only null memos, which counts as length 0.
        QStringList maxima;
        for (int memo : memos)
            maxima << QStringLiteral("MAX(OCTET_LENGTH(%1))").arg(sqltext::name(columns[std::size_t(memo)].name));
        auto query = prepared(QStringLiteral("SELECT ") + maxima.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                              + sqltext::derivedTable(sql));
        query->open();
        std::vector<qint64> result(memos.size(), 0);
        if (query->next())
            for (int i = 0; i < int(memos.size()); ++i)
                result[std::size_t(i)] = query->isNull(i) ? 0 : query->asInt64(i);
        query->close();
        return result;
    }

private:
    static QString firstText(fb::Query& query)
    {
        // No row and a null value both give an empty text, which the callers take as "not found".
        query.open();
        QString text;
        if (query.next() && !query.isNull(0))
            text = query.asString(0);
        query.close();
        return text;
    }

    fb::Transaction* transaction_;
    const Params& params_;
};

} // namespace

QString Provider::statementOf(const QString& commandText) const
{
    // A command text of nothing but blanks counts as absent, and the query's own statement is
    // used.
    return commandText.trimmed().isEmpty() ? (query_ ? query_->sql() : QString()) : commandText;
}

// Reading the longest memos takes a whole pass over the rows on the server (a sixth
// of the reading itself on a large table); a statement read again with the same
// values, as every refresh does, reuses what its last reading found. Other values
// select other rows, whose memos may be longer: they are asked for again.
const std::vector<qint64>* Provider::rememberedWidths(const QString& sql, const Params& params,
                                                      std::size_t memoCount)
{
    const auto known = std::find_if(memoWidths_.begin(), memoWidths_.end(), [&](const MemoWidths& entry) {
        return entry.sql == sql && entry.params == params;
    });
    // An entry with another number of memos cannot be matched to the columns by position, so it is
    // treated as unknown and the lengths are measured anew.
    if (known == memoWidths_.end() || known->longest.size() != memoCount)
        return nullptr;
    // The entry found moves to the front and the others keep their order: A, B, C becomes C, A, B
    // when C is asked for. The last entry is thus the one unused for longest. The pointer returned
    // is valid only until the list changes again, so Open copies the lengths.
    std::rotate(memoWidths_.begin(), known, known + 1);
    return &memoWidths_.front().longest;
}

void Provider::rememberWidths(const QString& sql, const Params& params, std::vector<qint64> longest)
{
    constexpr std::size_t kStatementsRemembered = 8;
    // Dropping an entry for the same statement and values first keeps the list free of duplicates;
    // beyond eight entries the one unused for longest goes.
    ForgetMemoWidths(sql, params);
    memoWidths_.insert(memoWidths_.begin(), MemoWidths{sql, params, std::move(longest)});
    if (memoWidths_.size() > kStatementsRemembered)
        memoWidths_.pop_back();
}

void Provider::ForgetMemoWidths(const QString& commandText, const Params& params)
{
    // The text is resolved as Open does it, so a caller that opened with a blank command text can
    // forget it with the same blank text.
    const QString sql = statementOf(commandText);
    std::erase_if(memoWidths_, [&](const MemoWidths& entry) { return entry.sql == sql && entry.params == params; });
}

ReadCursor Provider::Open(const QString& commandText, const Params& params)
{
    const QString sql = statementOf(commandText);
    if (sql.trimmed().isEmpty())
        throw sys::Exception(QStringLiteral("O provedor não tem instrução para ler os registros"));
    const Reader reader(Transaction(), params);
    ReadCursor cursor;
    cursor.query = reader.prepared(sql);
    cursor.columns = cursor.query->columns();

    std::vector<int> memos;
    for (int i = 0; i < int(cursor.columns.size()); ++i)
        if (isMemo(cursor.columns[std::size_t(i)]))
            memos.push_back(i);
    // Without memos there is nothing to gain from a derived table, and with ambiguous names it
    // cannot be built. The statement then runs as it stands and its memos remain blobs.
    if (memos.empty() || !namesAreDistinct(cursor.columns)) {
        cursor.query->open();
        return cursor;
    }

    // Memos go inline, shortest first, while the row still fits one message.
    std::vector<qint64> longest;
    if (const std::vector<qint64>* known = rememberedWidths(sql, params, memos.size())) {
        longest = *known;
        cursor.widthsRemembered = true;
    } else {
        longest = reader.longestMemos(sql, cursor.columns, memos);
        rememberWidths(sql, params, longest);
    }
    // The sum starts with what every column costs as first described, memos included. A memo that
    // goes inline adds its text on top, so the estimate errs on the high side.
    qint64 used = 0;
    for (const fb::Column& column : cursor.columns)
        used += wireCost(column);
    // These are positions in `memos` and `longest`, not column indexes; the column is reached
    // through `memos[m]`. Taking the shortest first fits as many memos as possible into the
    // budget.
    std::vector<int> byLength(memos.size());
    std::iota(byLength.begin(), byLength.end(), 0);
    std::stable_sort(byLength.begin(), byLength.end(), [&](int a, int b) { return longest[std::size_t(a)] < longest[std::size_t(b)]; });
    std::vector<QString> casts(cursor.columns.size());
    const qint64 bytesPerChar = wireBytesPerChar(cursor.query->charSet());
    bool anyInline = false;
    for (int m : byLength) {
        const fb::Column& column = cursor.columns[std::size_t(memos[std::size_t(m)])];
        // The length in bytes serves as the number of characters: a character takes at least one
        // byte, so no memo is cut short. The minimum of 1 is there because VARCHAR(0) is not
        // valid.
        const qint64 characters = std::max<qint64>(1, longest[std::size_t(m)]);
        const QString charSet = reader.charSetOf(column);
        static const QRegularExpression plainName(QStringLiteral("^[A-Z0-9_]+$"));
        // A longest memo of 5000 bytes costs 5000 * 4 + 2 = 20002 on a UTF8 connection, so three
        // of them fit the budget if the rest of the row takes no more than 3994 bytes.
        const qint64 cost = characters * bytesPerChar + 2;
        // The character set's name is put into the statement as text, hence the check of its form.
        // At four bytes a character the VARCHAR limit allows 8191 characters. A memo that fails a
        // test stays a blob, and the loop goes on because a longer one may have a narrower
        // character set.
        if (!plainName.match(charSet).hasMatch() || characters * fb::bytesPerCharacter(charSet) > kMaxVarcharBytes
            || used + cost > kMessageBudget)
            continue;
        used += cost;
        anyInline = true;
        casts[std::size_t(memos[std::size_t(m)])] = QStringLiteral("CAST(%1 AS VARCHAR(%2) CHARACTER SET %3) AS %1")
                                                        .arg(sqltext::name(column.name))
                                                        .arg(characters)
                                                        .arg(charSet);
    }
    // When no memo fits, the statement prepared at the start is still unopened and is used as it
    // is.
    if (!anyInline) {
        cursor.query->open();
        return cursor;
    }
    QStringList list;
    // Every column is listed in its original order, and a cast keeps the column's name, so
    // positions and names match those of the first statement.
    for (std::size_t i = 0; i < cursor.columns.size(); ++i)
        list << (casts[i].isEmpty() ? sqltext::name(cursor.columns[i].name) : casts[i]);
    // Only the query is replaced: `cursor.columns` still describes the original statement, in
    // which an inlined memo is a text blob.
    cursor.query = reader.prepared(QStringLiteral("SELECT ") + list.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                                   + sqltext::derivedTable(sql));
    cursor.query->open();
    return cursor;
}

// Sending changes ----------------------------------------------------------

namespace {

// Turns one change at a time into a statement on the target table. Values are looked up by the
// column's index in `columns`, so a change must hold one for each column read, also for those of
// other tables. The columns and the hook are kept by reference and have to outlive the sender;
// building it throws when no column comes from a table.
class ChangeSender {
public:
    ChangeSender(fb::Transaction* transaction, const std::vector<fb::Column>& columns, UpdateSql* updateSql,
                 const RowDeletedHook& onRowDeleted)
        : transaction_(transaction),
          columns_(columns),
          target_(targetOf(columns)),
          updateSql_(updateSql),
          onRowDeleted_(onRowDeleted)
    {
    }

    // Gone: a deletion of a row the server no longer holds; GoneOrChanged: the same
    // for a table without a key, where a row changed since it was read looks gone.
    enum class Outcome { Applied, NotFound, Gone, GoneOrChanged };

    Outcome send(const RecordChange& change) const
    {
        refuseUnencodable(change);
        switch (change.kind) {
        case RecordChange::Kind::Insert: return insert(change) ? Outcome::Applied : Outcome::NotFound;
        case RecordChange::Kind::Update: return update(change) ? Outcome::Applied : Outcome::NotFound;
        case RecordChange::Kind::Delete:
            if (remove(change))
                return Outcome::Applied;
            // stillHeld has to run before `keyed_` is read, because it sets it for this deletion.
            // A row still on the server makes the deletion fail as NotFound; a missing one gives
            // one of the two Gone outcomes.
            return stillHeld(change) ? Outcome::NotFound : keyed_ ? Outcome::Gone : Outcome::GoneOrChanged;
        }
        return Outcome::NotFound;
    }

    const QString& table() const { return target_.table; }

    // Firebird 3.0.11 can keep the row of an insert it refused for a repeated key that a
    // concurrent transaction held, without its index entry, and a later commit (or a
    // rollback through the undo log) stores it for good: a repeated key in a primary
    // key. The row is this transaction's own version, found by a scan (the index does
    // not know it) and deleted at once.
    void removeRefusedInsert(const RecordChange& change) const
    {
        QStringList conditions{QStringLiteral("RDB$RECORD_VERSION = CURRENT_TRANSACTION")};
        std::vector<int> given;
        for (int c : target_.columns)
            if (columns_[std::size_t(c)].type != SQL_BLOB) {
                // Blobs are left out of the comparison. IS NOT DISTINCT FROM also matches null
                // with null, which "=" would not, so the columns the insert left out can be
                // compared too, unless the server filled them with a default.
                conditions << columnName(c) + QStringLiteral(" IS NOT DISTINCT FROM :") + valueParam(c);
                given.push_back(c);
            }
        const auto query = makeQuery(QStringLiteral("DELETE FROM %1 WHERE %2 PLAN (%1 NATURAL) ROWS 1")
                                         .arg(sqltext::name(target_.table), conditions.join(QStringLiteral(" AND "))));
        for (int c : given)
            query->setParam(valueParam(c), change.newValues[std::size_t(c)]);
        query->execSql();
    }

private:
    QString columnName(int column) const { return sqltext::name(columns_[std::size_t(column)].field); }

    // Every column of the row but the blobs, each matching its old value (nulls included).
    QString rowCondition() const
    {
        // Comparing every column makes a row that someone else changed since it was read match
        // nothing, instead of being overwritten. For columns 0 and 2 the condition compares them
        // with :O0 and :O2. Without any condition the statement could hit an arbitrary row, hence
        // the exception.
        QStringList conditions;
        for (int c : target_.columns)
            if (columns_[std::size_t(c)].type != SQL_BLOB)
                conditions << columnName(c) + QStringLiteral(" IS NOT DISTINCT FROM :") + oldParam(c);
        if (conditions.isEmpty())
            throw sys::Exception(QStringLiteral("A tabela %1 não tem colunas para localizar o registro").arg(target_.table));
        return conditions.join(QStringLiteral(" AND "));
    }

    // A text the connection's character set cannot hold is refused before anything is
    // sent, naming its column (the statement's own check can only name a parameter).
    void refuseUnencodable(const RecordChange& change) const
    {
        if (change.kind == RecordChange::Kind::Delete)
            return;  // it sends only what the server gave
        const fb::WireCharSet set = transaction_->defaultDatabase()->charSet();
        for (int c : target_.columns)
            if (const auto* text = std::get_if<QString>(&change.newValues[std::size_t(c)]))
                if (const std::optional<QString> character = fb::unencodable(*text, set))
                    throw fb::Error(fb::unencodableMessage(*character, columns_[std::size_t(c)].field, set));
    }

    void bindOld(fb::Query& query, const RecordChange& change) const
    {
        // The columns skipped here must be the same as in rowCondition, or a parameter would be
        // left unset or set without existing.
        for (int c : target_.columns)
            if (columns_[std::size_t(c)].type != SQL_BLOB)
                query.setParam(oldParam(c), change.oldValues[std::size_t(c)]);
    }

    bool insert(const RecordChange& change) const
    {
        QStringList names;
        QStringList values;
        std::vector<int> given;
        // Null values are not named in the statement, which lets the server apply a column's
        // default. A record with nothing but nulls is inserted with DEFAULT VALUES.
        for (int c : target_.columns)
            if (!fb::isNull(change.newValues[std::size_t(c)])) {
                names << columnName(c);
                values << QLatin1Char(':') + valueParam(c);
                given.push_back(c);
            }
        const QString table = sqltext::name(target_.table);
        const QString sql = given.empty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
        const auto query = makeQuery(sql);
        for (int c : given)
            query->setParam(valueParam(c), change.newValues[std::size_t(c)]);
        return execute(*query);
    }

    bool update(const RecordChange& change) const
    {
        QStringList assignments;
        std::vector<int> changed;
        // Only the columns that differ are assigned, blobs among them, although blobs take no part
        // in finding the row.
        for (int c : target_.columns)
            if (change.newValues[std::size_t(c)] != change.oldValues[std::size_t(c)]) {
                assignments << columnName(c) + QStringLiteral(" = :") + valueParam(c);
                changed.push_back(c);
            }
        // A change that touches only columns of other tables leaves nothing to send and counts as
        // applied.
        if (changed.empty())
            return true;
        // In a table without a key several rows may equal the old values; ROWS 1 changes one of
        // them, so the count of affected rows can still be 1.
        const auto query = makeQuery(QStringLiteral("UPDATE %1 SET %2 WHERE %3 ROWS 1")
                                        .arg(sqltext::name(target_.table), assignments.join(QStringLiteral(", ")),
                                             rowCondition()));
        for (int c : changed)
            query->setParam(valueParam(c), change.newValues[std::size_t(c)]);
        bindOld(*query, change);
        return execute(*query);
    }

    // With a hook the deletion and the hook's work stand or fall together.
    bool remove(const RecordChange& change) const
    {
        if (!onRowDeleted_)
            return removeRow(change);
        static const QString savepoint = QStringLiteral("DATASET_DELETE");
        // The savepoint lets a failure in the hook undo the deletion alone, while earlier changes
        // in the same transaction stay. The hook is called after the row is removed, and not at
        // all when no row matched.
        runSql(QStringLiteral("SAVEPOINT ") + savepoint);
        try {
            const bool removed = removeRow(change);
            if (removed)
                onRowDeleted_(deletedRow(change), *transaction_);
            runSql(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
            return removed;
        } catch (...) {
            runSql(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
            throw;
        }
    }

    DeletedRow deletedRow(const RecordChange& change) const
    {
        // The hook gets the values as they were read, limited to the columns of the target table,
        // with column and value at the same position in both lists.
        DeletedRow row{target_.table, {}, {}};
        for (int c : target_.columns) {
            row.columns.push_back(columns_[std::size_t(c)]);
            row.values.push_back(change.oldValues[std::size_t(c)]);
        }
        return row;
    }

    void runSql(const QString& sql) const { makeQuery(sql)->execSql(); }

    bool removeRow(const RecordChange& change) const
    {
        const QString installed = updateSql_ ? updateSql_->DeleteSql().trimmed() : QString();
        if (installed.isEmpty()) {
            const auto query = makeQuery(QStringLiteral("DELETE FROM %1 WHERE %2 ROWS 1")
                                            .arg(sqltext::name(target_.table), rowCondition()));
            bindOld(*query, change);
            return execute(*query);
        }
        // The rewritten statement has one numbered parameter for each comparison it covers, and
        // `comparedColumns` lists the columns in that same numbering. Parameters left over are
        // looked up by their OLD_ name.
        const sqltext::InstalledDelete statement = sqltext::deleteMatchingNulls(installed);
        const auto query = makeQuery(statement.sql);
        for (qsizetype i = 0; i < statement.comparedColumns.size(); ++i)
            query->setParam(sqltext::comparedColumnParam(i),
                            change.oldValues[std::size_t(columnNamed(statement.comparedColumns[i]))]);
        for (const QString& param : query->paramNames())
            if (!sqltext::isComparedColumnParam(param))
                query->setParam(param, change.oldValues[std::size_t(columnOfOldParam(param))]);
        return execute(*query);
    }

    // Whether the server still holds the row a deletion found no match for: a row with
    // its key (changed since it was read), or, for a table without a key, one equal to
    // it in every column but the blobs.
    bool stillHeld(const RecordChange& change) const
    {
        // The primary or unique key is preferred because it finds the row even when other columns
        // were changed. `keyed_` records which of the two comparisons was made, and with it how
        // much a missing row proves.
        std::vector<int> compared = keyColumns();
        keyed_ = !compared.empty();
        if (compared.empty())
            for (int c : target_.columns)
                if (columns_[std::size_t(c)].type != SQL_BLOB)
                    compared.push_back(c);
        if (compared.empty())
            return false;
        QStringList conditions;
        for (int c : compared)
            conditions << columnName(c) + QStringLiteral(" IS NOT DISTINCT FROM :") + oldParam(c);
        // RDB$DATABASE has a single row, so the query returns one row if there is a match and none
        // otherwise, however many rows match.
        const auto query
            = makeQuery(QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM %1 WHERE %2)")
                            .arg(sqltext::name(target_.table), conditions.join(QStringLiteral(" AND "))));
        for (int c : compared)
            query->setParam(oldParam(c), change.oldValues[std::size_t(c)]);
        query->open();
        const bool held = query->next();
        query->close();
        return held;
    }

    // The read columns of the table's primary key, else of its first unique constraint;
    // none when the table has no such key or a column of it was not read.
    std::vector<int> keyColumns() const
    {
        const auto query = makeQuery(QStringLiteral(
            "SELECT TRIM(RC.RDB$CONSTRAINT_NAME), TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS RC "
            "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
            "WHERE RC.RDB$RELATION_NAME = :RELATION AND RC.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE') "
            "ORDER BY CASE RC.RDB$CONSTRAINT_TYPE WHEN 'PRIMARY KEY' THEN 0 ELSE 1 END, RC.RDB$CONSTRAINT_NAME, "
            "S.RDB$FIELD_POSITION"));
        query->setParam(QStringLiteral("RELATION"), target_.table);
        query->open();
        std::vector<int> key;
        QString constraint;
        bool complete = true;
        while (query->next()) {
            // The rows come ordered by constraint, the primary key first, so a change of name
            // means that the first key is complete and the others are not wanted.
            if (!constraint.isEmpty() && query->asString(0) != constraint)
                break;
            constraint = query->asString(0);
            const QString field = query->asString(1);
            const auto read = std::find_if(target_.columns.begin(), target_.columns.end(), [&](int c) {
                return columns_[std::size_t(c)].field == field && columns_[std::size_t(c)].type != SQL_BLOB;
            });
            // Part of a key could match other records, so a single column that was not read makes
            // the whole key unusable.
            if (read == target_.columns.end())
                complete = false;
            else
                key.push_back(*read);
        }
        query->close();
        return complete ? key : std::vector<int>{};
    }

    // The column a comparison of the installed delete names, exactly as the server does.
    int columnNamed(const QString& name) const
    {
        // The first pass over all columns looks for the field's name in its table, and the second
        // for the name in the result. A field name therefore wins over an equal alias that stands
        // earlier.
        for (int i = 0; i < int(columns_.size()); ++i)
            if (columns_[std::size_t(i)].field == name)
                return i;
        for (int i = 0; i < int(columns_.size()); ++i)
            if (columns_[std::size_t(i)].name == name)
                return i;
        throw sys::Exception(QStringLiteral("A coluna %1 da instrução de exclusão não está entre as lidas").arg(name));
    }

    // ":OLD_C" outside a comparison names column C.
    int columnOfOldParam(const QString& param) const
    {
        static const QString prefix = QStringLiteral("OLD_");
        // ":OLD_ID" looks for "ID" without regard to case, by field name or by result name, and
        // the first column that fits is taken.
        if (param.startsWith(prefix, Qt::CaseInsensitive)) {
            const QString column = param.mid(prefix.size());
            for (int i = 0; i < int(columns_.size()); ++i)
                if (columns_[std::size_t(i)].field.compare(column, Qt::CaseInsensitive) == 0
                    || columns_[std::size_t(i)].name.compare(column, Qt::CaseInsensitive) == 0)
                    return i;
        }
        throw sys::Exception(QStringLiteral("Parâmetro :%1 da instrução de exclusão não corresponde a nenhuma coluna")
                                 .arg(param));
    }

    std::unique_ptr<fb::Query> makeQuery(const QString& sql) const
    {
        auto query = std::make_unique<fb::Query>(transaction_->defaultDatabase(), transaction_);
        query->setSql(sql);
        query->prepare();
        return query;
    }

    static bool execute(fb::Query& query)
    {
        // Success means exactly one row; none and more than one both give false.
        query.execSql();
        return query.rowsAffected() == 1;
    }

    fb::Transaction* transaction_;
    const std::vector<fb::Column>& columns_;
    Target target_;
    UpdateSql* updateSql_;
    mutable bool keyed_ = false;  // of the last deletion looked for
    const RowDeletedHook& onRowDeleted_;
};

} // namespace

ApplyResult Provider::ApplyUpdates(const std::vector<fb::Column>& columns, std::vector<RecordChange>& changes,
                                   int maxErrors)
{
    // The refusal and the notice belong to the latest call, so what an earlier one left is cleared
    // even when there is nothing to send.
    lastRefusal_ = fb::Error(QString());
    lastNotice_.clear();
    ApplyResult result;
    // The three lists run parallel to `changes`. A change that was not reached because of too many
    // errors stays false in `applied` with an empty error text.
    result.applied.assign(changes.size(), false);
    result.gone.assign(changes.size(), false);
    result.errors.resize(changes.size());
    if (changes.empty())
        return result;
    fb::Transaction* transaction = Transaction();
    if (!transaction || !transaction->defaultDatabase())
        throw sys::Exception(QStringLiteral("O provedor não tem banco de dados nem transação"));
    const ChangeSender sender(transaction, columns, updateSql_, onRowDeleted_);
    // A negative `maxErrors` sets no limit, 0 stops at the first error, and 2 tolerates two and
    // stops at the third.
    const auto tooMany = [&] { return maxErrors >= 0 && result.errorCount > maxErrors; };
    // The hooks first, then the statement; a refusal the error hook mends is sent again.
    const auto sendOne = [&](RecordChange& change) {
        // This hook runs once per record, before the first attempt and not again when the record
        // is resent. It gets the change itself, so what it alters is what is sent.
        if (beforeUpdateRecord_)
            beforeUpdateRecord_(change, columns, *transaction);
        // There is no limit on the attempts here. The error hook is told how many refusals there
        // were, 1 at the first, and ends the loop by returning false.
        for (int refusals = 1;; ++refusals) {
            try {
                return sender.send(change);
            } catch (const fb::Error& refusal) {
                // The refused row is looked up by the values just sent, so it must be removed
                // before the error hook can change them.
                if (change.kind == RecordChange::Kind::Insert
                    && (refusal.hasCode(isc_unique_key_violation) || refusal.hasCode(isc_no_dup)))
                    sender.removeRefusedInsert(change);
                if (!onUpdateError_ || !onUpdateError_(refusal, change, columns, *transaction, refusals))
                    throw;
            }
        }
    };

    // Only a transaction started here is ended here. If one was already running, these changes
    // join the caller's work.
    const bool ownTransaction = !transaction->inTransaction();
    if (ownTransaction)
        transaction->startTransaction();
    try {
        for (std::size_t i = 0; i < changes.size() && !tooMany(); ++i) {
            try {
                const ChangeSender::Outcome outcome = sendOne(changes[i]);
                // A deletion whose row is already gone has reached its aim, so it counts as
                // applied and not as an error; `gone` and the notice tell the caller about it.
                result.applied[i] = outcome != ChangeSender::Outcome::NotFound;
                result.gone[i]
                    = outcome == ChangeSender::Outcome::Gone || outcome == ChangeSender::Outcome::GoneOrChanged;
                if (!result.applied[i])
                    lastRefusal_ = fb::Error(notFoundMessage(sender.table()));
                if (result.gone[i])
                    lastNotice_ = goneMessage(sender.table(), outcome == ChangeSender::Outcome::Gone);
            } catch (const fb::Error& refusal) {
                // A refusal affects its own record only: `applied` keeps its false, the message is
                // stored below, and the loop goes on to the next change. Exceptions of other types
                // leave the loop and end the whole call.
                lastRefusal_ = refusal;
            } catch (const sys::Exception& refusal) {
                lastRefusal_ = fb::Error(refusal.message());
            }
            if (!result.applied[i]) {
                result.errors[i] = lastRefusal_.message();
                ++result.errorCount;
            }
            // This is called for refused changes as well, and before the commit, so a change
            // reported as applied can still be rolled back with the rest. An exception thrown here
            // ends the whole call.
            if (afterUpdateRecord_)
                afterUpdateRecord_(changes[i], result.applied[i]);
        }
    } catch (...) {
        if (ownTransaction)
            transaction->rollback();
        throw;
    }
    // In the caller's transaction nothing is undone, not even after too many errors: `applied`
    // tells which changes were made, and the caller decides on commit or rollback.
    if (!ownTransaction)
        return result;
    // The rollback takes back the changes that had succeeded too, so their flags and the notice
    // are cleared, while the error texts and their count remain. With errors within the limit the
    // successful changes are committed without the refused ones.
    if (tooMany()) {
        transaction->rollback();
        result.applied.assign(changes.size(), false);
        result.gone.assign(changes.size(), false);
        lastNotice_.clear();
    } else {
        transaction->commit();
    }
    return result;
}

} // namespace dataset
