/*
 * Holds a query's records in memory and lets them be browsed, sorted, searched and changed before
 * anything is sent. A Provider reads the rows into a RecordCache; the lists natural and order hold
 * row numbers of that cache, and the cursor is a position in order. Edit and Insert work on a
 * separate buffer, Post copies it to the cache and notes the change in the ChangeLog, and
 * ApplyUpdates sends what the log holds. Cursor moves first settle an open edit through
 * checkBrowseMode, and notify tells the attached data sources.
 */
#include "dataset/ClientDataSet.h"

#include "dataset/ChangeLog.h"
#include "dataset/DataSource.h"
#include "dataset/Provider.h"
#include "dataset/RecordCache.h"
#include "dataset/RowList.h"
#include "fb/Error.h"
#include "sys/Exception.h"

#include <ibase.h>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <numeric>

namespace dataset {

namespace {

constexpr int kProgressIntervalMs = 100;
// The clock is read once in this many rows, to keep its cost out of a long fetch.
constexpr std::uint32_t kRowsBetweenClockReads = 1024;
const QString kOrdering = QStringLiteral("ordenação");

// Chooses how the cache stores a column. source describes the column in the database and wire the
// form it is fetched in; the two can differ, so the scale comes from source and the width from
// wire.
ColumnLayout layoutOf(FieldType type, const fb::Column& source, const fb::Column& wire)
{
    ColumnLayout layout;
    switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Largeint:
        layout.kind = ColumnLayout::Kind::Integer;
        layout.width = int(wire.length);
        break;
    case FieldType::BCD:
    case FieldType::FMTBcd:
        layout.kind = ColumnLayout::Kind::Decimal;
        layout.width = int(wire.length);
        // The scale is a power of ten, so NUMERIC(9,2) has scale -2 and gets 2 digits.
        layout.digits = -source.scale;
        break;
    case FieldType::Float: layout.kind = ColumnLayout::Kind::Float; break;
    case FieldType::Boolean: layout.kind = ColumnLayout::Kind::Boolean; break;
    case FieldType::Date: layout.kind = ColumnLayout::Kind::Date; break;
    case FieldType::Time: layout.kind = ColumnLayout::Kind::Time; break;
    case FieldType::DateTime: layout.kind = ColumnLayout::Kind::DateTime; break;
    case FieldType::Blob:
        layout.kind = ColumnLayout::Kind::Binary;
        layout.fromBlob = true;
        break;
    default:
        layout.kind = ColumnLayout::Kind::Text;
        layout.fromBlob = wire.type == SQL_BLOB;
        break;
    }
    return layout;
}

bool sameLayout(const std::vector<fb::Column>& a, const std::vector<fb::Column>& b)
{
    // This form of std::equal also compares the lengths, so an added or missing column makes the
    // layouts differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const fb::Column& x, const fb::Column& y) {
        return x.name == y.name && x.type == y.type && x.subType == y.subType && x.scale == y.scale
            && x.length == y.length;
    });
}

bool cannotBeCompared(FieldType type)
{
    return type == FieldType::Memo || type == FieldType::FmtMemo || type == FieldType::Blob
        || type == FieldType::Graphic;
}

} // namespace

// What the records were read into: fetched as a whole, installed as a whole,
// so that a cancelled or failed read leaves nothing half-loaded.
struct FetchedRecords {
    std::vector<fb::Column> columns;
    std::unique_ptr<RecordCache> cache;
};

// The lists and the log speak of cache row numbers. Between two reads the cache only gains rows,
// so a number stays good until install replaces the cache; a deleted row leaves the lists only.
// natural and order hold the same rows, perhaps in different orders, and pos is an index into
// order, or -1 without a record.
struct ClientDataSet::Impl {
    explicit Impl(ClientDataSet& owner) : self(owner) {}

    ClientDataSet& self;
    Provider* provider = nullptr;
    QString commandText;
    Params params;
    std::function<bool(std::int64_t)> onFetchProgress;
    std::function<void(ClientDataSet&)> afterPost;
    std::function<void(ClientDataSet&)> afterDelete;

    DataSetState state = DataSetState::Inactive;
    std::vector<fb::Column> columns;
    std::vector<std::unique_ptr<Field>> ownedFields;
    std::vector<Field*> fields;
    std::unique_ptr<RecordCache> cache;
    RowList natural;  // rows in fetch order (inserts where they were made)
    RowList order;    // rows in the current order
    QString indexFieldNames;
    std::vector<int> indexColumns;
    // Grows with each install and is copied into bookmarks, so one taken before a read is refused
    // afterwards even if its row number exists again.
    std::uint32_t generation = 0;

    int pos = -1;
    bool bof = true;
    bool eof = true;

    std::vector<fb::Value> buffer;  // the record being edited or inserted
    bool modified = false;
    bool storing = false;  // the update notification of a Post is under way
    ChangeLog pending;

    std::vector<DataSource*> sources;
    int disableCount = 0;
    // Notices that came while the controls were disabled, one flag for each kind, so a thousand
    // moves end in one Data notice.
    struct {
        bool active = false;
        bool dataSet = false;
        bool state = false;
        bool data = false;
    } held;

    int count() const { return int(order.size()); }
    bool editing() const { return state == DataSetState::Edit || state == DataSetState::Insert; }

    FetchedRecords fetch();
    FetchedRecords fetchFrom(ReadCursor& cursor);
    void install(FetchedRecords records);
    void buildFields();
    // The columns named in `names` (joined by ";") that can be compared for `purpose`.
    static std::vector<int> columnsNamed(const QString& names, const QString& purpose,
                                         const std::vector<fb::Column>& columns);
    void applyOrder();
    void placeInOrder(std::uint32_t row);
    std::vector<fb::Value> rowValues(std::uint32_t row) const;
    // Sets the end flags before telling anyone, so handlers read the new ones.
    void moveTo(int newPos, bool atBof = false, bool atEof = false);
    void discardInsertedRow();
    void undo(const PendingChange& change);  // the record as it was read
    static void eraseRow(RowList& list, std::uint32_t row)
    {
        // The row must be in the list, since the end iterator find would return cannot be erased.
        std::vector<std::uint32_t>& rows = list.rows();
        rows.erase(std::find(rows.begin(), rows.end(), row));
    }
};

// Reading ------------------------------------------------------------------

FetchedRecords ClientDataSet::Impl::fetch()
{
    if (!provider)
        throw sys::Exception(QStringLiteral("O conjunto de dados não tem provedor"));
    ReadCursor cursor = provider->Open(commandText, params);
    try {
        return fetchFrom(cursor);
    } catch (const fb::Error& e) {
        // A memo stored longer since the widths were found: find them again.
        if (!cursor.widthsRemembered || !e.hasCode(isc_string_truncation))
            throw;
    }
    // The old query is released before the second read opens its own. Other errors, and a
    // truncation with widths that were not remembered, were passed on above.
    cursor.query.reset();
    provider->ForgetMemoWidths(commandText, params);
    return fetch();
}

FetchedRecords ClientDataSet::Impl::fetchFrom(ReadCursor& cursor)
{
    const std::vector<fb::Column>& wire = cursor.query->columns();
    std::vector<ColumnLayout> layouts;
    for (std::size_t i = 0; i < cursor.columns.size(); ++i)
        layouts.push_back(layoutOf(Field::TypeOf(cursor.columns[i]), cursor.columns[i], wire[i]));

    auto fetched = std::make_unique<RecordCache>(std::move(layouts));
    // The first report comes with the first batch, the next ones at most ten a second.
    QElapsedTimer clock;
    clock.start();
    // Starting one interval in the past lets the first check pass: at 1024 rows, now minus -100 is
    // at least 100. A read of fewer than 1024 rows makes no report.
    qint64 lastReport = -kProgressIntervalMs;
    while (cursor.query->next()) {
        fetched->appendRow(*cursor.query);
        if (!onFetchProgress || fetched->rowCount() % kRowsBetweenClockReads)
            continue;
        const qint64 now = clock.elapsed();
        if (now - lastReport < kProgressIntervalMs)
            continue;
        lastReport = now;
        // A false from the handler cancels the read. Nothing has been installed yet, so the set
        // itself is still untouched.
        if (!onFetchProgress(fetched->rowCount()))
            throw sys::EAbort();
    }
    cursor.query->close();
    return FetchedRecords{std::move(cursor.columns), std::move(fetched)};
}

void ClientDataSet::Impl::install(FetchedRecords records)
{
    // With the same layout the Field objects are kept, so pointers to them held elsewhere outlive
    // a refresh. This is decided before the next line overwrites columns.
    const bool keepFields = !fields.empty() && sameLayout(columns, records.columns);
    columns = std::move(records.columns);
    cache = std::move(records.cache);
    if (!keepFields)
        buildFields();
    // The pending changes go too, because their row numbers belong to the cache just replaced;
    // callers must make sure that none is still wanted.
    natural.setCount(cache->rowCount());
    pending.clear();
    buffer.clear();
    modified = false;
    ++generation;
}

void ClientDataSet::Impl::buildFields()
{
    ownedFields.clear();
    fields.clear();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        ownedFields.push_back(std::unique_ptr<Field>(new Field(&self, int(i), columns[i])));
        fields.push_back(ownedFields.back().get());
    }
}

std::vector<int> ClientDataSet::Impl::columnsNamed(const QString& names, const QString& purpose,
                                                   const std::vector<fb::Column>& columns)
{
    std::vector<int> result;
    // Names are trimmed and matched without regard to case, and empty parts are skipped: the text
    // nome; CODIGO; gives two columns in that order. No names give no columns, which means the
    // natural order.
    for (const QString& part : names.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const auto it = std::find_if(columns.begin(), columns.end(), [&](const fb::Column& column) {
            return column.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == columns.end())
            throw sys::Exception(QStringLiteral("Campo '%1' não encontrado").arg(name));
        const FieldType type = Field::TypeOf(*it);
        if (cannotBeCompared(type)) {
            const QString kind = type == FieldType::Memo ? QStringLiteral("memorando") : QStringLiteral("binário");
            throw sys::Exception(QStringLiteral("O campo %1 é do tipo %2 e não pode ser usado na %3")
                                     .arg(it->name, kind, purpose));
        }
        result.push_back(int(it - columns.begin()));
    }
    return result;
}

void ClientDataSet::Impl::applyOrder()
{
    // Sorting starts from a fresh copy of natural, so taking the index away restores that order,
    // and rows that undo put at the end find their place.
    order = natural;
    if (!indexColumns.empty())
        cache->sort(order.rows(), indexColumns);
}

// Puts `row` (already out of `order`) at its place in the current order.
void ClientDataSet::Impl::placeInOrder(std::uint32_t row)
{
    // Ties in the sort columns are broken by the place in natural, so row must already be there.
    // The array is sized by the cache, because the row numbers of deleted records leave gaps in
    // natural.
    std::vector<std::uint32_t> naturalPos(cache->rowCount(), 0);
    for (std::size_t i = 0; i < natural.size(); ++i)
        naturalPos[natural[i]] = std::uint32_t(i);
    const auto less = [&](std::uint32_t a, std::uint32_t b) {
        for (int column : indexColumns)
            if (int r = cache->compare(a, b, column))
                return r < 0;
        return naturalPos[a] < naturalPos[b];
    };
    std::vector<std::uint32_t>& rows = order.rows();
    const auto at = std::lower_bound(rows.begin(), rows.end(), row, less);
    // The cursor follows the record: with keys 10, 20, 30 and a row whose key is 25, the place is
    // 2, so pos becomes 2 and the row with 30 moves to 3.
    pos = int(at - rows.begin());
    rows.insert(at, row);
}

std::vector<fb::Value> ClientDataSet::Impl::rowValues(std::uint32_t row) const
{
    std::vector<fb::Value> values;
    values.reserve(columns.size());
    for (int c = 0; c < int(columns.size()); ++c)
        values.push_back(cache->value(row, c));
    return values;
}

void ClientDataSet::Impl::moveTo(int newPos, bool atBof, bool atEof)
{
    bof = atBof;
    eof = atEof;
    // The end flags are set even when the position stays, so First on the first record still sets
    // bof, but listeners hear nothing.
    if (newPos == pos)
        return;
    pos = newPos;
    self.notify(Notice::Data);
}

void ClientDataSet::Impl::discardInsertedRow()
{
    // Needs the cursor on the inserted row. Insert put it in front of the current record, so after
    // the removal the same pos shows that record again; in an otherwise empty set pos falls to -1.
    const std::uint32_t row = order[std::size_t(pos)];
    eraseRow(order, row);
    eraseRow(natural, row);
    pos = std::min(pos, count() - 1);
}

// Takes back one change in the cache and the lists without touching the log or the cursor; the
// caller removes the entry and repairs pos. oldValues are those first read, so an update goes back
// over several posts at once.
void ClientDataSet::Impl::undo(const PendingChange& change)
{
    switch (change.kind) {
    case RecordChange::Kind::Insert: {
        eraseRow(order, change.row);
        eraseRow(natural, change.row);
        break;
    }
    case RecordChange::Kind::Update:
        for (int c = 0; c < int(change.oldValues.size()); ++c)
            cache->set(change.row, c, change.oldValues[std::size_t(c)]);
        break;
    case RecordChange::Kind::Delete:
        for (int c = 0; c < int(change.oldValues.size()); ++c)
            cache->set(change.row, c, change.oldValues[std::size_t(c)]);
        // Back among the fetched rows, before the first that was read after it.
        std::vector<std::uint32_t>& rows = natural.rows();
        // With rows 0 1 3 4 and row 2 coming back, the first greater number is 3 and row 2 goes in
        // front of it.
        rows.insert(std::find_if(rows.begin(), rows.end(), [&](std::uint32_t r) { return r > change.row; }),
                    change.row);
        // Only appended here, so the caller must run applyOrder afterwards, as ApplyUpdates and
        // CancelUpdates do.
        order.rows().push_back(change.row);
        break;
    }
}

// Construction and source --------------------------------------------------

ClientDataSet::ClientDataSet() : d(std::make_unique<Impl>(*this)) {}

ClientDataSet::~ClientDataSet()
{
    // Walks a copy, so the loop survives a source that detaches itself while being told.
    for (DataSource* source : std::vector<DataSource*>(d->sources))
        source->dataSetDestroyed();
}

void ClientDataSet::SetProvider(Provider* provider) { d->provider = provider; }
Provider* ClientDataSet::GetProvider() const { return d->provider; }

void ClientDataSet::SetCommandText(const QString& sql)
{
    // The parameters belong to the old text and go with it, so SetParam has to follow
    // SetCommandText.
    d->commandText = sql;
    d->params.clear();
}

const QString& ClientDataSet::CommandText() const { return d->commandText; }

void ClientDataSet::SetParam(const QString& name, const fb::Value& value)
{
    const auto it = std::find_if(d->params.begin(), d->params.end(),
                                 [&](const auto& param) { return param.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (it != d->params.end())
        it->second = value;
    else
        d->params.emplace_back(name, value);
}

void ClientDataSet::SetOnFetchProgress(std::function<bool(std::int64_t)> handler)
{
    d->onFetchProgress = std::move(handler);
}

// Opening ------------------------------------------------------------------

void ClientDataSet::Open()
{
    if (Active())
        return;
    // The read and the search for the sort columns come before any change to the set: if either
    // throws, it stays closed.
    FetchedRecords records = d->fetch();
    d->indexColumns = Impl::columnsNamed(d->indexFieldNames, kOrdering, records.columns);
    d->install(std::move(records));
    d->applyOrder();
    d->state = DataSetState::Browse;
    d->pos = d->count() ? 0 : -1;
    d->bof = true;
    d->eof = d->count() == 0;
    // State, position and end flags are complete before the first notice, so handlers can read
    // them.
    notify(Notice::Active);
    notify(Notice::State);
    notify(Notice::Data);
}

void ClientDataSet::Close()
{
    if (!Active())
        return;
    // Drops the records together with any change not yet sent. The command text, parameters, index
    // names and attached sources stay, so Open can read again.
    d->state = DataSetState::Inactive;
    d->cache.reset();
    d->ownedFields.clear();
    d->fields.clear();
    d->columns.clear();
    d->natural.clear();
    d->order.clear();
    d->indexColumns.clear();
    d->pending.clear();
    d->buffer.clear();
    d->modified = false;
    d->pos = -1;
    d->bof = d->eof = true;
    notify(Notice::Active);
    notify(Notice::State);
}

bool ClientDataSet::Active() const { return d->state != DataSetState::Inactive; }

void ClientDataSet::Refresh()
{
    checkActive();
    checkBrowseMode();
    // checkBrowseMode has just posted or cancelled an open edit, and an afterPost handler may have
    // sent it. What is still pending would be lost in install, so the refresh is refused.
    if (!d->pending.empty())
        throw sys::Exception(QStringLiteral("Existem alterações pendentes; grave-as ou cancele-as antes de atualizar"));
    // The cursor keeps its number, not its record: at record 8 with 5 rows coming back, clamp
    // gives 5 and pos becomes 4.
    const int recNo = RecNo();
    const std::vector<Field*> fieldsBefore = d->fields;
    FetchedRecords records;
    try {
        records = d->fetch();
    } catch (const sys::EAbort&) {
        // A read cancelled by the progress handler closes the set. With another exception the old
        // records stay, as install was not reached.
        Close();
        throw;
    }
    // The columns may have changed since the last read.
    std::vector<int> indexColumns = Impl::columnsNamed(d->indexFieldNames, kOrdering, records.columns);
    // Installed once the sort columns were found in the new layout, so a missing one throws while
    // the old records are still whole.
    d->install(std::move(records));
    d->indexColumns = std::move(indexColumns);
    d->applyOrder();
    d->pos = d->count() ? std::clamp(recNo, 1, d->count()) - 1 : -1;
    d->bof = d->eof = d->count() == 0;
    notify(d->fields == fieldsBefore ? Notice::DataSet : Notice::Active);
    notify(Notice::Data);
}

void ClientDataSet::RefreshWith(const QString& sql, const Params& params)
{
    // Refresh reads the text and parameters from the set, so they are swapped in first; on a
    // failure the old ones come back, and a later refresh does not repeat the failed query.
    QString previousSql = std::exchange(d->commandText, sql);
    Params previousParams = std::exchange(d->params, params);
    try {
        Refresh();
    } catch (...) {
        d->commandText = std::move(previousSql);
        d->params = std::move(previousParams);
        throw;
    }
}

DataSetState ClientDataSet::State() const { return d->state; }

bool ClientDataSet::Editing() const { return d->editing(); }

// Editing ------------------------------------------------------------------

void ClientDataSet::Edit()
{
    checkActive();
    if (d->editing())
        return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    // Edits go to this copy while the cache keeps the old values, which lets Cancel simply drop
    // the copy and Post compare the two.
    d->buffer = d->rowValues(d->order[std::size_t(d->pos)]);
    d->modified = false;
    d->state = DataSetState::Edit;
    notify(Notice::State);
    notify(Notice::Data);
}

void ClientDataSet::Insert()
{
    checkActive();
    checkBrowseMode();
    const std::uint32_t row = d->cache->appendNullRow();
    // Read after checkBrowseMode, which may have moved the cursor. The new row takes the current
    // record's place: with the cursor at 2 it becomes 2 and the old record 3. The lists may be
    // sorted differently, so the place in natural is looked up separately.
    const int at = d->count() ? d->pos : 0;
    if (d->count()) {
        std::vector<std::uint32_t>& natural = d->natural.rows();
        natural.insert(natural.begin() + std::ptrdiff_t(d->natural.find(d->order[std::size_t(at)])), row);
    } else {
        d->natural.rows().push_back(row);
    }
    d->order.rows().insert(d->order.rows().begin() + at, row);
    d->pos = at;
    d->bof = d->eof = false;
    d->buffer.assign(d->columns.size(), fb::Value{});
    d->modified = false;
    d->state = DataSetState::Insert;
    notify(Notice::DataSet);
    notify(Notice::State);
    // What the handlers of the new state filled in are the record's defaults, not a
    // change: a new record nobody typed into is cancelled when it is left.
    d->modified = false;
    notify(Notice::Data);
}

void ClientDataSet::Post()
{
    checkActive();
    if (!d->editing())
        throw sys::Exception(QStringLiteral("O conjunto de dados não está em modo de edição ou inserção"));
    {
        // The notice lets bound editors write their text into the buffer before it is compared.
        // Meanwhile storing makes checkBrowseMode refuse to leave the record, and the guard resets
        // it even if a handler throws, with the edit still open.
        d->storing = true;
        const auto done = qScopeGuard([this] { d->storing = false; });
        notify(Notice::UpdateData);
    }

    const std::uint32_t row = d->order[std::size_t(d->pos)];
    const std::vector<fb::Value> before = d->rowValues(row);
    const bool inserting = d->state == DataSetState::Insert;
    const bool changed = inserting || before != d->buffer;
    // A row has one entry in the log. A value read as A, posted as B and then as C keeps the entry
    // with old value A, and ApplyUpdates takes C from the cache when sending. A post without
    // changes adds no entry, though it still clears an earlier refusal.
    PendingChange* earlier = d->pending.of(row);
    if (inserting)
        d->pending.add(PendingChange{row, RecordChange::Kind::Insert, {}, {}});
    else if (changed && !earlier)
        d->pending.add(PendingChange{row, RecordChange::Kind::Update, before, {}});
    else if (earlier)
        earlier->refusal.clear();  // stored again, mended or not: it goes with the next sending
    if (changed)
        for (int c = 0; c < int(d->buffer.size()); ++c)
            d->cache->set(row, c, d->buffer[std::size_t(c)]);
    d->buffer.clear();
    d->modified = false;
    d->state = DataSetState::Browse;

    const bool reorder = changed && !d->indexColumns.empty();
    if (reorder) {
        // The record is taken out before it is placed again, because the binary search needs the
        // rest of the list to be sorted.
        d->order.rows().erase(d->order.rows().begin() + d->pos);
        d->placeInOrder(row);
        notify(Notice::DataSet);
    }
    notify(Notice::State);
    notify(Notice::Data);
    // Runs last, with the set back in browse state and the change in the log, so the handler may
    // call ApplyUpdates. An unchanged record gets here too.
    if (d->afterPost)
        d->afterPost(*this);
}

void ClientDataSet::Cancel()
{
    if (!d->editing())
        return;
    const bool inserting = d->state == DataSetState::Insert;
    if (inserting)
        d->discardInsertedRow();
    d->buffer.clear();
    d->modified = false;
    d->state = DataSetState::Browse;
    if (inserting)
        notify(Notice::DataSet);
    notify(Notice::State);
    notify(Notice::Data);
}

void ClientDataSet::Delete()
{
    checkActive();
    // A record still being inserted is not in the log yet, so cancelling it is enough.
    if (d->state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw sys::Exception(QStringLiteral("Não há registro para excluir"));
    const bool wasEditing = d->state == DataSetState::Edit;
    d->buffer.clear();
    d->modified = false;
    d->state = DataSetState::Browse;

    const std::uint32_t row = d->order[std::size_t(d->pos)];
    // An unsent insert and its deletion cancel out, and nothing is sent for them. An update turns
    // into a deletion but keeps its oldValues, which are the values as read and not those posted
    // since.
    if (PendingChange* change = d->pending.of(row)) {
        if (change->kind == RecordChange::Kind::Insert) {
            d->pending.erase(change);
        } else {
            change->kind = RecordChange::Kind::Delete;
            change->refusal.clear();
        }
    } else {
        d->pending.add(PendingChange{row, RecordChange::Kind::Delete, d->rowValues(row), {}});
    }
    d->order.rows().erase(d->order.rows().begin() + d->pos);
    Impl::eraseRow(d->natural, row);
    // The next record moves up to the cursor. From the last of 3 records pos goes from 2 to 1, and
    // from the only record to -1.
    d->pos = std::min(d->pos, d->count() - 1);
    d->bof = d->eof = d->count() == 0;

    notify(Notice::DataSet);
    if (wasEditing)
        notify(Notice::State);
    notify(Notice::Data);
    if (d->afterDelete)
        d->afterDelete(*this);
}

bool ClientDataSet::Modified() const { return d->modified; }

int ClientDataSet::ChangeCount() const
{
    return d->pending.size();
}

bool ClientDataSet::UnsentAt(int row) const
{
    if (row < 0 || row >= d->count())
        return false;
    const std::uint32_t stored = d->order[std::size_t(row)];
    return d->pending.holds(stored);
}

bool ClientDataSet::HasPendingChanges() const { return !d->pending.empty(); }

int ClientDataSet::ApplyUpdates(int maxErrors)
{
    checkActive();
    checkBrowseMode();
    if (!d->provider)
        throw sys::Exception(QStringLiteral("O conjunto de dados não tem provedor"));
    // sentRows runs parallel to changes and to the result. It keeps row numbers rather than
    // pointers into the log, since erasing an entry shifts the ones after it.
    std::vector<std::uint32_t> sentRows;
    std::vector<RecordChange> changes;
    for (const PendingChange& p : d->pending) {
        if (!p.refusal.isEmpty())
            continue;  // waits for its record to be stored again
        RecordChange change{p.kind, p.oldValues, {}};
        if (p.kind != RecordChange::Kind::Delete)
            change.newValues = d->rowValues(p.row);
        changes.push_back(std::move(change));
        sentRows.push_back(p.row);
    }
    // The log is still whole at this call, so an exception leaves the changes pending for the next
    // one.
    const ApplyResult result = d->provider->ApplyUpdates(d->columns, changes, maxErrors);
    bool deletionBack = false;
    bool valuesTaken = false;
    for (std::size_t i = 0; i < sentRows.size(); ++i) {
        PendingChange* change = d->pending.of(sentRows[i]);
        // An applied change leaves the log. With an error, a deletion is undone, while an insert
        // or an update stays with its reason until it is posted again. A change with neither stays
        // pending as it was.
        if (result.applied[i]) {
            // What was stored is what the record shows (the provider's hooks may have
            // changed a value on the way).
            if (change->kind != RecordChange::Kind::Delete && d->rowValues(sentRows[i]) != changes[i].newValues) {
                for (int c = 0; c < int(changes[i].newValues.size()); ++c)
                    d->cache->set(sentRows[i], c, changes[i].newValues[std::size_t(c)]);
                valuesTaken = true;
            }
            d->pending.erase(change);
        } else if (!result.errors[i].isEmpty()) {
            if (change->kind == RecordChange::Kind::Delete) {
                d->undo(*change);  // the record the server still holds is shown again
                d->pending.erase(change);
                deletionBack = true;
            } else {
                change->refusal = result.errors[i];
            }
        }
    }
    // undo only appended the row, and values changed on the way may sort elsewhere, so order is
    // rebuilt. At least one record exists here, which the clamp needs; a pos of -1, left by
    // deleting the only record, becomes 0.
    if (deletionBack || (valuesTaken && !d->indexColumns.empty())) {
        d->applyOrder();
        d->pos = std::clamp(d->pos, 0, d->count() - 1);
        d->bof = d->eof = false;
        notify(Notice::DataSet);
    }
    if (deletionBack || valuesTaken)
        notify(Notice::Data);
    return result.errorCount;
}

QString ClientDataSet::RecordRefusal() const
{
    // Gives an empty text for a closed set, a set without a record and a record without a refused
    // change, so it can be asked in any state.
    const PendingChange* change = Active() && d->pos >= 0 ? d->pending.of(d->order[std::size_t(d->pos)]) : nullptr;
    return change ? change->refusal : QString();
}

void ClientDataSet::RevertRecord()
{
    checkActive();
    Cancel();
    PendingChange* change = d->pos >= 0 ? d->pending.of(d->order[std::size_t(d->pos)]) : nullptr;
    if (!change)
        return;
    // undo reads the entry, so it comes before the erase. With nothing else pending the records
    // are read again from the server; otherwise Refresh would throw, and the values first read
    // have to do.
    d->undo(*change);
    d->pending.erase(change);
    if (d->pending.empty()) {
        Refresh();
        return;
    }
    d->pos = std::min(d->pos, d->count() - 1);
    d->bof = d->eof = d->count() == 0;
    notify(Notice::DataSet);
    notify(Notice::Data);
}

void ClientDataSet::CancelUpdates()
{
    checkActive();
    Cancel();
    // Undone from the last change to the first. applyOrder has to follow, since undone deletions
    // sit at the end of order.
    for (auto it = d->pending.rbegin(); it != d->pending.rend(); ++it)
        d->undo(*it);
    d->pending.clear();
    d->applyOrder();
    d->pos = d->count() ? std::clamp(d->pos, 0, d->count() - 1) : -1;
    d->bof = d->eof = d->count() == 0;
    notify(Notice::DataSet);
    notify(Notice::Data);
}

// Cursor -------------------------------------------------------------------

void ClientDataSet::First()
{
    checkActive();
    checkBrowseMode();
    if (IsEmpty())
        d->bof = d->eof = true;
    else
        d->moveTo(0, true, false);
}

void ClientDataSet::Prior()
{
    checkActive();
    checkBrowseMode();
    if (d->pos > 0)
        d->moveTo(d->pos - 1);
    else
        d->bof = true;
}

void ClientDataSet::Next()
{
    checkActive();
    checkBrowseMode();
    // eof is set by trying to pass the last record, not by arriving there, so a loop that calls
    // Next until Eof also handles the last one. With 3 records, moving to pos 2 leaves eof false;
    // the next call stays at 2 and sets it.
    if (d->pos + 1 < d->count())
        d->moveTo(d->pos + 1);
    else
        d->eof = true;
}

void ClientDataSet::Last()
{
    checkActive();
    checkBrowseMode();
    if (IsEmpty())
        d->bof = d->eof = true;
    else
        d->moveTo(d->count() - 1, false, true);
}

bool ClientDataSet::Bof() const { return d->bof; }
bool ClientDataSet::Eof() const { return d->eof; }
bool ClientDataSet::IsEmpty() const { return d->order.empty(); }
int ClientDataSet::RecNo() const { return d->pos + 1; }
int ClientDataSet::RecordCount() const { return d->count(); }

void ClientDataSet::SetRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    // Numbers out of range are pulled in: among 10 records, 0 goes to the first and 99 to the
    // tenth.
    if (!IsEmpty())
        d->moveTo(std::clamp(recNo, 1, d->count()) - 1);
}

Bookmark ClientDataSet::GetBookmark() const
{
    if (d->pos < 0)
        return {};
    // The bookmark names the cache row, not the position, so it survives a new sort order but not
    // a new read.
    return Bookmark(d->order[std::size_t(d->pos)], d->generation);
}

Bookmark ClientDataSet::BookmarkAt(int row) const
{
    if (row < 0 || row >= d->count())
        return {};
    return Bookmark(d->order[std::size_t(row)], d->generation);
}

std::vector<int> ClientDataSet::PositionsOf(const std::vector<Bookmark>& bookmarks) const
{
    std::vector<int> positions(bookmarks.size(), -1);
    if (!Active())
        return positions;
    // The order is inverted once, so many bookmarks cost one pass over the records and one lookup
    // each. Stale, empty and deleted ones keep -1.
    std::vector<int> positionOfRow(d->cache->rowCount(), -1);
    for (std::size_t p = 0; p < d->order.size(); ++p)
        positionOfRow[d->order[p]] = int(p);
    for (std::size_t i = 0; i < bookmarks.size(); ++i) {
        const Bookmark& b = bookmarks[i];
        if (!b.IsEmpty() && b.generation_ == d->generation && b.row_ < positionOfRow.size())
            positions[i] = positionOfRow[b.row_];
    }
    return positions;
}

bool ClientDataSet::BookmarkValid(const Bookmark& bookmark) const
{
    return Active() && !bookmark.IsEmpty() && bookmark.generation_ == d->generation
        && d->order.find(bookmark.row_) != d->order.size();
}

void ClientDataSet::GotoBookmark(const Bookmark& bookmark)
{
    checkActive();
    checkBrowseMode();
    // Checked after checkBrowseMode, because cancelling an insert there can remove the marked row.
    if (!BookmarkValid(bookmark))
        throw sys::Exception(QStringLiteral("O registro marcado não existe mais"));
    d->moveTo(int(d->order.find(bookmark.row_)));
}

void ClientDataSet::DisableControls() { ++d->disableCount; }

void ClientDataSet::EnableControls()
{
    // Calls nest: the notices go out when the last DisableControls is matched, and a surplus call
    // is ignored.
    if (d->disableCount == 0 || --d->disableCount > 0)
        return;
    // Copied and cleared before anything is sent, so that notices held anew, if a handler disables
    // the controls again, are not wiped.
    const auto held = d->held;
    d->held = {};
    if (held.active)
        notify(Notice::Active);
    else if (held.dataSet)
        notify(Notice::DataSet);
    if (held.state)
        notify(Notice::State);
    if (held.data)
        notify(Notice::Data);
}

bool ClientDataSet::ControlsDisabled() const { return d->disableCount > 0; }

bool ClientDataSet::Locate(const QString& fieldNames, const QStringList& values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    std::vector<Field*> fields;
    for (int column : Impl::columnsNamed(fieldNames, QStringLiteral("busca"), d->columns))
        fields.push_back(d->fields[std::size_t(column)]);
    if (fields.empty() || fields.size() != std::size_t(values.size()))
        throw sys::Exception(QStringLiteral("A busca precisa de um valor para cada campo: %1").arg(fieldNames));
    // The wanted values are parsed and prepared once, before the scan, rather than for each
    // record.
    std::vector<RecordCache::Needle> needles;
    for (std::size_t i = 0; i < fields.size(); ++i)
        needles.push_back(d->cache->needle(fields[i]->Index(), fields[i]->parsed(values[qsizetype(i)]),
                                           options & CaseInsensitive, options & PartialKey));
    // Scans the current order from the first record, not from the cursor, and stops where all the
    // fields match. Without a match the cursor stays where it was.
    for (int p = 0; p < d->count(); ++p) {
        const std::uint32_t row = d->order[std::size_t(p)];
        bool all = true;
        for (std::size_t i = 0; all && i < fields.size(); ++i)
            all = d->cache->matches(row, fields[i]->Index(), needles[i]);
        if (all) {
            d->moveTo(p);
            return true;
        }
    }
    return false;
}

const QString& ClientDataSet::IndexFieldNames() const { return d->indexFieldNames; }

void ClientDataSet::SetIndexFieldNames(const QString& names)
{
    if (!Active()) {
        d->indexFieldNames = names;
        return;
    }
    checkBrowseMode();
    // Resolved before anything is stored, so a wrong name throws and leaves the old order in
    // force.
    std::vector<int> columns = Impl::columnsNamed(names, kOrdering, d->columns);
    d->indexFieldNames = names;
    d->indexColumns = std::move(columns);
    const Bookmark current = GetBookmark();
    d->applyOrder();
    // Sorting moves the records, so the cursor is found again by row number and stays on the same
    // one.
    if (!current.IsEmpty())
        d->pos = int(d->order.find(current.row_));
    notify(Notice::DataSet);
    notify(Notice::Data);
}

const std::vector<Field*>& ClientDataSet::Fields() const { return d->fields; }

Field* ClientDataSet::FindField(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (Field* field : d->fields)
        if (field->FieldName().compare(wanted, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}

Field& ClientDataSet::FieldByName(const QString& name) const
{
    if (Field* field = FindField(name))
        return *field;
    throw sys::Exception(QStringLiteral("Campo '%1' não encontrado").arg(name.trimmed()));
}

void ClientDataSet::SetAfterPost(std::function<void(ClientDataSet&)> handler) { d->afterPost = std::move(handler); }
void ClientDataSet::SetAfterDelete(std::function<void(ClientDataSet&)> handler) { d->afterDelete = std::move(handler); }

// Used by Field ------------------------------------------------------------

int ClientDataSet::currentRow() const { return d->pos; }

fb::Value ClientDataSet::cellValue(int row, int column) const
{
    if (row < 0 || row >= d->count())
        return {};
    // The record being edited shows the buffer, which Post has yet to copy; the others come from
    // the cache.
    if (d->editing() && row == d->pos)
        return d->buffer[std::size_t(column)];
    return d->cache->value(d->order[std::size_t(row)], column);
}

bool ClientDataSet::cellIsNull(int row, int column) const
{
    if (row < 0 || row >= d->count())
        return true;
    if (d->editing() && row == d->pos)
        return fb::isNull(d->buffer[std::size_t(column)]);
    return d->cache->isNull(d->order[std::size_t(row)], column);
}

std::optional<int> ClientDataSet::cellsExact(int first, int column, std::span<std::int64_t> units) const
{
    if (first < 0 || std::size_t(first) + units.size() > std::size_t(d->count()))
        return std::nullopt;
    const ColumnLayout& layout = d->cache->layout(column);
    if (layout.kind != ColumnLayout::Kind::Integer && layout.kind != ColumnLayout::Kind::Decimal)
        return std::nullopt;
    std::array<std::uint32_t, 256> scratch;
    // Works in blocks of 256 rows, the size of the scratch array: 600 units take blocks of 256,
    // 256 and 88.
    for (std::size_t done = 0; done < units.size(); done += scratch.size()) {
        const std::size_t n = std::min(scratch.size(), units.size() - done);
        const auto rows = d->order.span(std::size_t(first) + done, std::span(scratch).first(n));
        d->cache->numbers(rows, column, units.subspan(done, n));
    }
    return layout.digits;
}

std::optional<std::string_view> ClientDataSet::cellLatin1(int row, int column) const
{
    // The record being edited has its text in the buffer, so no view into the cache is given for
    // it; nulls, other types and UTF-8 text get none either, and the caller has to read those
    // another way.
    if (row < 0 || row >= d->count() || (d->editing() && row == d->pos))
        return std::nullopt;
    const std::uint32_t record = d->order[std::size_t(row)];
    if (d->cache->layout(column).kind != ColumnLayout::Kind::Text || d->cache->isNull(record, column))
        return std::nullopt;
    const TextView text = d->cache->text(record, column);
    if (text.utf8)
        return std::nullopt;
    return text.bytes;
}

void ClientDataSet::setCellValue(int column, fb::Value value)
{
    if (!d->editing())
        throw sys::Exception(QStringLiteral("O conjunto de dados não está em modo de edição ou inserção"));
    d->buffer[std::size_t(column)] = std::move(value);
    // Set even if the value equals the old one. Post compares the values itself, so an edit that
    // changes nothing adds no entry to the log.
    d->modified = true;
    notify(Notice::Data, d->fields[std::size_t(column)]);
}

void ClientDataSet::checkActive() const
{
    if (!Active())
        throw sys::Exception(QStringLiteral("Operação não permitida: o conjunto de dados está fechado"));
}

// Settles an open edit before the cursor or the records change: a modified record is posted, an
// untouched one cancelled. It may therefore run the afterPost handler, remove a row or move the
// cursor, so callers should read pos after it.
void ClientDataSet::checkBrowseMode()
{
    if (!d->editing())
        return;
    // A handler of the update notification walks the records by row, not by moving.
    if (d->storing)
        throw sys::Exception(QStringLiteral("O registro está sendo gravado: o cursor não pode sair dele agora"));
    {
        // Bound editors write what they hold first: a value typed but not yet
        // written must make the record count as changed, not be cancelled.
        d->storing = true;
        const auto done = qScopeGuard([this] { d->storing = false; });
        notify(Notice::UpdateData);
    }
    if (d->modified)
        Post();
    else
        Cancel();
}

// Notifications ------------------------------------------------------------

void ClientDataSet::attach(DataSource* source) { d->sources.push_back(source); }

void ClientDataSet::detach(DataSource* source)
{
    d->sources.erase(std::remove(d->sources.begin(), d->sources.end(), source), d->sources.end());
}

void ClientDataSet::notify(Notice notice, Field* field)
{
    // UpdateData passes even with the controls disabled, because Post needs what the editors hold.
    // The other notices are only remembered by kind, so a held Data notice loses the field it
    // named.
    if (d->disableCount > 0 && notice != Notice::UpdateData) {
        switch (notice) {
        case Notice::Active: d->held.active = true; break;
        case Notice::DataSet: d->held.dataSet = true; break;
        case Notice::State: d->held.state = true; break;
        default: d->held.data = true; break;
        }
        return;
    }
    // Handlers may attach or detach sources, so the loop walks a copy and looks each source up
    // again before calling it; one attached meanwhile does not get this notice.
    for (DataSource* source : std::vector<DataSource*>(d->sources)) {
        if (std::find(d->sources.begin(), d->sources.end(), source) == d->sources.end())
            continue;  // detached by an earlier handler
        switch (notice) {
        case Notice::Active: source->activeChanged(); break;
        case Notice::DataSet: source->dataSetChanged(); break;
        case Notice::State: source->stateChanged(); break;
        case Notice::Data: source->dataChanged(field); break;
        case Notice::UpdateData: source->updateData(); break;
        }
    }
}

} // namespace dataset
