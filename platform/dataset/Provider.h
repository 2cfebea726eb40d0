#pragma once

#include "dataset/RecordChange.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "fb/Value.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace fb { class Transaction; }

namespace dataset {

class UpdateSql;

using Params = std::vector<std::pair<QString, fb::Value>>;

// An open cursor over the records a data set caches.
struct ReadCursor {
    // The columns as the statement describes them: a memo is a text blob here
    // even when the cursor reads it inline.
    std::vector<fb::Column> columns;
    // Positioned before the first row; its column i is columns[i] (for a memo
    // read inline, a VARCHAR of the memo's own character set).
    std::unique_ptr<fb::Query> query;
    // The inline widths come from an earlier reading of the same statement: a memo
    // grown longer since then ends the fetch with the server's string truncation.
    bool widthsRemembered = false;
};

struct ApplyResult {
    int errorCount = 0;
    std::vector<bool> applied;  // per change: reached the database for good
    std::vector<QString> errors;  // per change: the server's reason when it was refused
    // Per change: a deletion of a row the server no longer held (another user deleted
    // it); it counts as applied, and the notice says so.
    std::vector<bool> gone;
};

// Called just before a change is sent, in the sending's transaction: it may change the
// values an insert or update sends (a number taken from the server, say).
using BeforeUpdateRecord
    = std::function<void(RecordChange& change, const std::vector<fb::Column>& columns, fb::Transaction& transaction)>;
// Called when the server refused a change; true sends it again at once, the handler
// having mended its values; `attempt` counts the refusals of this change from 1.
using OnUpdateError
    = std::function<bool(const fb::Error& refusal, RecordChange& change, const std::vector<fb::Column>& columns,
                         fb::Transaction& transaction, int attempt)>;
// Called once a change was sent or finally refused (`stored` false), before the commit.
using AfterUpdateRecord = std::function<void(const RecordChange& change, bool stored)>;
// A row a deletion removed, as the data set had read it: the table's own columns
// (expressions left out) with their values.
struct DeletedRow {
    QString table;
    std::vector<fb::Column> columns;
    std::vector<fb::Value> values;
};
// Called in the deletion's transaction once a deletion reached its one row, before the
// next change is sent. A throw refuses that change and undoes its deletion.
using RowDeletedHook = std::function<void(const DeletedRow& row, fb::Transaction& transaction)>;

// Links a query (the program's table query) to a ClientDataSet: reads the
// records through the query's statement, or through a command text the data set
// sends in its place, and sends the data set's changes back as statements it
// forms itself from the changed record (or, for deletions, the installed delete
// statement). Values are always bound, never written into the statement.
class Provider {
public:
    Provider() = default;
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    void SetDataSet(fb::Query* query);
    fb::Query* DataSet() const { return query_; }
    void SetUpdateObject(UpdateSql* updateSql);
    UpdateSql* UpdateObject() const { return updateSql_; }
    // The transaction of reads and updates; the query's own when none is set.
    void SetTransaction(fb::Transaction* transaction);
    fb::Transaction* Transaction() const;
    void SetOnRowDeleted(RowDeletedHook hook) { onRowDeleted_ = std::move(hook); }

    // Runs `commandText` (the query's own statement when empty) with `params`.
    // Memo columns are read inline when every value fits a VARCHAR, otherwise
    // as blobs.
    // The longest memo of each column is read from the server the first time a
    // statement runs with its values, then remembered for the next readings of it.
    ReadCursor Open(const QString& commandText, const Params& params);
    // Forgets the remembered memo widths of `commandText` (after a truncated reading).
    void ForgetMemoWidths(const QString& commandText, const Params& params);

    // Sends the changes in order, each as one statement that must reach exactly
    // one row; stops when more than `maxErrors` were refused (-1: no limit).
    // A transaction that was not active is started here and ended here: commit
    // when the refusals stayed within `maxErrors`, otherwise rollback (then
    // nothing counts as applied). An active transaction is left open.
    // `changes` come back with the values they were last sent with (the hooks may
    // have changed them). A deletion that finds no row is looked for by the table's
    // key (its primary key, else a unique one; without one, by every column): when
    // the server no longer holds it, it is gone, not refused.
    ApplyResult ApplyUpdates(const std::vector<fb::Column>& columns, std::vector<RecordChange>& changes, int maxErrors);

    void SetBeforeUpdateRecord(BeforeUpdateRecord handler) { beforeUpdateRecord_ = std::move(handler); }
    void SetOnUpdateError(OnUpdateError handler) { onUpdateError_ = std::move(handler); }
    void SetAfterUpdateRecord(AfterUpdateRecord handler) { afterUpdateRecord_ = std::move(handler); }

    // The server's message for the last refused change of the last sending;
    // empty when nothing was refused.
    const QString& LastError() const { return lastRefusal_.message(); }
    // The same refusal with the server's error codes (none for the layer's own refusals).
    const fb::Error& LastRefusal() const { return lastRefusal_; }
    // What the last sending did that the user should hear of although nothing was
    // refused (a deletion another user had made first); empty when nothing.
    const QString& LastNotice() const { return lastNotice_; }

private:
    QString statementOf(const QString& commandText) const;
    struct MemoWidths {
        QString sql;
        Params params;
        std::vector<qint64> longest;
    };
    // The widths remembered for `sql` with `params` (made the latest), or null.
    const std::vector<qint64>* rememberedWidths(const QString& sql, const Params& params, std::size_t memoCount);
    void rememberWidths(const QString& sql, const Params& params, std::vector<qint64> longest);

    // The longest memos of the statements read last, the latest first.
    std::vector<MemoWidths> memoWidths_;
    fb::Query* query_ = nullptr;
    UpdateSql* updateSql_ = nullptr;
    fb::Transaction* transaction_ = nullptr;
    RowDeletedHook onRowDeleted_;
    fb::Error lastRefusal_{QString()};
    QString lastNotice_;
    BeforeUpdateRecord beforeUpdateRecord_;
    OnUpdateError onUpdateError_;
    AfterUpdateRecord afterUpdateRecord_;
};

} // namespace dataset
