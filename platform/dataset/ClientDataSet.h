#pragma once

#include "dataset/Field.h"
#include "dataset/Provider.h"
#include "fb/Value.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace dataset {

class DataSource;
class Provider;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum LocateOption : unsigned {
    CaseInsensitive = 1u << 0,
    PartialKey = 1u << 1,  // a text value only has to begin with the searched text
};
using LocateOptions = unsigned;  // an OR of LocateOption

// Names one record, not its place: it survives sorting, inserts and deletes
// of other records. A bookmark of an earlier Open or Refresh is not valid.
class Bookmark {
public:
    Bookmark() = default;
    bool IsEmpty() const { return row_ == kNone; }
    friend bool operator==(const Bookmark&, const Bookmark&) = default;

private:
    friend class ClientDataSet;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    Bookmark(std::uint32_t row, std::uint32_t generation) : row_(row), generation_(generation) {}
    std::uint32_t row_ = kNone;
    std::uint32_t generation_ = 0;
};

// A cached client record set: Open fetches every record through its Provider
// into a compact cache; editing keeps a log of pending inserts, updates and
// deletes with their old values until ApplyUpdates sends them.
//
// Events are plain callbacks (std::function). State change, data change and the
// update notification reach the program and the bound widgets through the
// DataSources attached to the data set; AfterPost and AfterDelete are the data
// set's own. An exception thrown by a handler propagates to the caller of the
// operation that fired it (Post, Delete, Insert...).
//
// Leaving a record (any move, sort, refresh) while it is edited stores it
// first (Post), or cancels it when nothing was changed.
class ClientDataSet {
public:
    ClientDataSet();
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet&) = delete;
    ClientDataSet& operator=(const ClientDataSet&) = delete;

    // Where the records come from.
    void SetProvider(Provider* provider);
    Provider* GetProvider() const;
    // A statement sent to the provider in place of its own query's statement;
    // empty means the provider's own. Setting it drops the bound parameters.
    void SetCommandText(const QString& sql);
    const QString& CommandText() const;
    void SetParam(const QString& name, const fb::Value& value);
    // Called while Open fetches, at most about ten times a second, with the
    // number of records read so far; returning false cancels the Open, which
    // then leaves the data set closed and throws sys::EAbort.
    void SetOnFetchProgress(std::function<bool(std::int64_t rowsFetched)> handler);

    void Open();
    void Close();  // discards the records and every pending change
    bool Active() const;
    void CheckActive() const { checkActive(); }  // throws the closed data set's error
    // Reads the records again, keeping fields, ordering and (as far as it
    // exists) the record number. Refused while changes are pending.
    void Refresh();
    // Reads the records again through `sql` with `params`, which become the command
    // text and parameters only once the read succeeded: a refused statement leaves
    // the records and the statement before it in force.
    void RefreshWith(const QString& sql, const Params& params);
    DataSetState State() const;
    // A record is being edited or inserted (its values are not in the cache yet).
    bool Editing() const;

    void Edit();    // on an empty data set, inserts
    // A new record before the current one; values the state-change handlers set
    // while it begins are defaults and leave it unmodified.
    void Insert();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const;  // the record being edited holds a change

    // Pending changes and their sending.
    int ChangeCount() const;
    // The record at `row` (in the current order) holds a change not yet sent.
    bool UnsentAt(int row) const;
    // A change is not stored yet: it waits to be sent, or the server refused it.
    // (Editing() tells whether a record is being edited.)
    bool HasPendingChanges() const;
    // Sends the changes that wait through the provider; stops when more than
    // `maxErrors` were refused (-1: no limit). A change the server refused stays
    // pending with its values and its reason, and is not sent again until its record
    // is stored again (mended or not) or reverted, so it never holds back the others.
    // A refused deletion brings its record back instead; one of a record another user
    // deleted first counts as done (the provider's notice says so). A stored change
    // keeps the values it was sent with, should the provider's hooks have changed
    // them (a number taken from the server). When the sending fails as a
    // whole (its commit, say), every change stays pending. Returns the number refused.
    // Changes sent in a transaction that was already active count as stored: the
    // caller answers for that transaction's commit.
    int ApplyUpdates(int maxErrors);
    // Why the server refused the current record's change; empty when it did not.
    QString RecordRefusal() const;
    // Undoes the current record's pending change: its values as read, an inserted
    // record gone. When no other change waits, the records are read again, so they
    // show what the server holds now.
    void RevertRecord();
    // Cancels the record being edited and undoes every pending change.
    void CancelUpdates();

    // Cursor.
    void First();
    void Prior();
    void Next();
    void Last();
    bool Bof() const;
    bool Eof() const;
    bool IsEmpty() const;
    int RecNo() const;  // 1-based position in the current order; 0 when empty
    void SetRecNo(int recNo);  // clamped to the records present
    int RecordCount() const;

    Bookmark GetBookmark() const;  // empty when there is no record
    Bookmark BookmarkAt(int row) const;  // of the record at a 0-based position; empty out of range
    // The 0-based position of each bookmark in the current order (-1 for one not
    // valid), in one pass over the records however many bookmarks there are.
    std::vector<int> PositionsOf(const std::vector<Bookmark>& bookmarks) const;
    void GotoBookmark(const Bookmark& bookmark);  // throws when not valid
    bool BookmarkValid(const Bookmark& bookmark) const;

    // While disabled (calls nest), no state or data change reaches the data
    // sources; EnableControls sends one summary. The update notification is
    // always sent, so that bound editors never lose a typed value.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // Searches the current order from the first record for the first record
    // whose fields (names joined by ";") match the values (texts converted to
    // each field's type); moves there and returns true, or leaves the cursor
    // and returns false. A memo or blob field cannot be searched (sys::Exception).
    bool Locate(const QString& fieldNames, const QStringList& values, LocateOptions options = 0);

    // Ascending stable order by the named fields (joined by ";"); empty: the
    // order in which the records were fetched. Memo and blob fields cannot be
    // index fields; an unknown name is refused (sys::Exception, Portuguese).
    const QString& IndexFieldNames() const;
    void SetIndexFieldNames(const QString& names);

    const std::vector<Field*>& Fields() const;
    Field& FieldByName(const QString& name) const;  // throws when absent
    Field* FindField(const QString& name) const;    // null when absent; case-insensitive

    void SetAfterPost(std::function<void(ClientDataSet&)> handler);
    void SetAfterDelete(std::function<void(ClientDataSet&)> handler);

private:
    friend class Field;
    friend class DataSource;
    struct Impl;
    std::unique_ptr<Impl> d;

    // Used by Field.
    fb::Value cellValue(int row, int column) const;  // row in the current order
    bool cellIsNull(int row, int column) const;
    // Cached cells read as kept, no value built. The Integer or Decimal cells of the
    // rows from `first` on as units (0 for null), returning their digits; nothing for
    // another kind or rows beyond the records. The record being edited is read from
    // the cache like the others: its new value is cellValue's.
    std::optional<int> cellsExact(int first, int column, std::span<std::int64_t> units) const;
    // The bytes of a Text cell kept as Latin-1; nothing for a null, another cell and
    // the record being edited.
    std::optional<std::string_view> cellLatin1(int row, int column) const;
    void setCellValue(int column, fb::Value value);  // into the record being edited
    int currentRow() const;  // -1 when there is no record

    // Used by DataSource.
    void attach(DataSource* source);
    void detach(DataSource* source);

    enum class Notice { Active, DataSet, State, Data, UpdateData };
    void notify(Notice notice, Field* field = nullptr);
    void checkActive() const;
    void checkBrowseMode();  // stores the record being edited, or cancels it when unchanged
};

} // namespace dataset
