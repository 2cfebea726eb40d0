/*
 * Runs one Firebird statement with named parameters and reads its rows out of a raw message
 * buffer. The SQL text is split into positional text and names, prepared lazily on an attachment,
 * and its output description becomes the column list plus the offsets by which the accessors
 * decode the buffer. Opening a cursor and fetching fills that buffer row by row, while executing a
 * statement that returns values fills it once. The query registers with its database while
 * prepared and tells its transaction when a cursor opens and closes, so both can reach it. Losing
 * the handles forgets the preparation but keeps the SQL and the bound values, which lets the next
 * run prepare again.
 */
#include "fb/Query.h"

#include "fb/Client.h"
#include "fb/Database.h"
#include "fb/ParamParser.h"
#include "fb/Transaction.h"
#include "fb/Wire.h"
#include "sys/Formats.h"

#include <ibase.h>

#include <cstring>

namespace fb {

using Firebird::FbException;
using Firebird::IMessageMetadata;
using Firebird::IStatement;

namespace {

// The largest segment a blob write sends at once.
constexpr qsizetype blobSegment = 32768;

} // namespace

using namespace wire;  // the codec of the messages

// State falls into three lifetimes: what the caller set (database, transaction, SQL, values), what
// a preparation produced (statement to row), and what one run produced (cursor, eof,
// rowTransaction). dropHandles clears the last two and leaves the first.
struct Query::Impl {
    Database* database = nullptr;        // as set
    Transaction* transaction = nullptr;  // as set
    QString sql;
    detail::ParsedSql parsed;
    std::vector<Value> values;  // one per name

    Database* preparedOn = nullptr;  // where the statement lives (enlisted there)
    detail::Ref<IStatement> statement;
    detail::Ref<IMessageMetadata> input;   // as described
    detail::Ref<IMessageMetadata> output;  // as described; the row buffer follows it
    std::vector<Column> columns;
    std::vector<Field> fields;
    std::vector<unsigned char> row;
    bool hasRow = false;

    // Set only by open(); a statement run through execSql leaves it empty even when it returns a
    // row.
    detail::Ref<Firebird::IResultSet> cursor;
    bool eof = false;
    Transaction* rowTransaction = nullptr;  // where the current row (and its blobs) came from

    std::vector<unsigned char> inputBuffer;
    // Mutable because const accessors such as readBlob and hasCursor must also pass a status to
    // the client library.
    mutable detail::Status status;

    WireCharSet wire() const { return db() ? db()->charSet() : WireCharSet::Utf8; }
    QByteArray statementText() const;
    // An explicit database wins over the transaction's default one; tr() mirrors this rule. Both
    // may return null, which prepare() turns into an error.
    Database* db() const { return database ? database : transaction ? transaction->defaultDatabase() : nullptr; }
    Transaction* tr() const { return transaction ? transaction : database ? database->defaultTransaction() : nullptr; }

    void describeColumns();
    detail::Ref<IMessageMetadata> bindInput(Firebird::ITransaction* handle);
    void writeParam(const Wire& wire, unsigned char* at, Firebird::ITransaction* handle);
    // Needs a prepared statement, so callers run prepare() first.
    bool hasCursor() const
    {
        try {
            return statement->getFlags(&status) & IStatement::FLAG_HAS_CURSOR;
        } catch (const FbException& e) {
            throw failure(e);
        }
    }

    const Field& field(int column) const;
    const unsigned char* at(const Field& f) const { return row.data() + f.offset; }
    // The flag is a two-byte value beside the data: 0 means a value is present, anything else
    // NULL. bindInput writes -1 for the same purpose.
    bool null(const Field& f) const { return load<short>(row.data() + f.nullOffset) != 0; }
    [[noreturn]] void wrongType(int column, const char* wanted) const;
    QByteArray readBlob(const Field& f) const;
    Error failure(const FbException& e) const { return detail::failure(e, db(), sql); }
};

// The database is stored first and directly, as there is nothing to close yet; the transaction
// goes through its setter so that it gets attached.
Query::Query(Database* database, Transaction* transaction) : d(std::make_unique<Impl>())
{
    d->database = database;
    setTransaction(transaction);
}

Query::~Query()
{
    // An exception must not leave a destructor, so a failed close is only logged and the handles
    // are still dropped below.
    try {
        close();
    } catch (const Error& e) {
        qWarning("Closing a query failed: %s", e.what());
    }
    dropHandles();
    if (d->transaction)
        d->transaction->detach(this);
}

void Query::setDatabase(Database* database)
{
    // Closing comes before the switch because the cursor, and any error it reports, belong to the
    // old database.
    close();
    dropHandles();
    d->database = database;
}

void Query::setTransaction(Transaction* transaction)
{
    // The cursor is closed while the old transaction is still set, and only an explicitly given
    // transaction is attached or detached, not a database's default one.
    close();
    if (d->transaction)
        d->transaction->detach(this);
    d->transaction = transaction;
    if (transaction)
        transaction->attach(this);
}

Transaction* Query::transaction() const
{
    return d->tr();
}

void Query::setSql(const QString& sql)
{
    close();
    dropHandles();
    d->sql = sql;
    d->parsed = detail::parseParams(sql);
    // One slot per distinct name, all NULL. For "A = :ID or B = :id" the names are {ID}, the
    // positions {0, 0} and there is a single value, which feeds both markers.
    d->values.assign(d->parsed.names.size(), Value{});
}

const QString& Query::sql() const
{
    return d->sql;
}

// Fills two parallel arrays, columns for callers and fields for decoding, with the same index in
// both. The row buffer takes its size from the same metadata that is later passed to openCursor
// and execute, so the offsets match what the client library writes.
void Query::Impl::describeColumns()
{
    const unsigned count = output->getCount(&status);
    columns.resize(count);
    fields.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        Column& c = columns[i];
        c.name = decodeText(output->getAlias(&status, i), wire());
        c.field = decodeText(output->getField(&status, i), wire());
        c.relation = decodeText(output->getRelation(&status, i), wire());
        // The lowest bit only says that the column is nullable. A nullable VARCHAR is reported as
        // 449 and becomes 448, SQL_VARYING, so the type tests elsewhere need a single code.
        c.type = output->getType(&status, i) & ~1u;
        c.subType = output->getSubType(&status, i);
        c.scale = output->getScale(&status, i);
        c.length = output->getLength(&status, i);
        c.charSet = output->getCharSet(&status, i);
        c.nullable = output->isNullable(&status, i);
        fields[i] = {c.type,    output->getOffset(&status, i), output->getNullOffset(&status, i), c.length,
                     c.scale, c.subType,                     c.charSet};
    }
    row.assign(output->getMessageLength(&status), 0);
}

// The statement in the connection's character set; one it cannot hold is refused
// before anything is sent.
QByteArray Query::Impl::statementText() const
{
    const WireCharSet set = wire();
    if (set == WireCharSet::Utf8)
        return parsed.text;
    const QString text = QString::fromUtf8(parsed.text);
    if (const std::optional<QString> character = unencodable(text, set))
        throw Error(QString::fromUtf8("O caractere '%1' não pode ser enviado ao servidor (conjunto %2)")
                        .arg(*character, QString::fromLatin1(charSetName(set))),
                    0, {}, sql);
    return encodeText(text, set);
}

void Query::prepare()
{
    // Makes repeated calls cheap, which open() and execSql() rely on when they call this twice.
    if (prepared())
        return;
    Database* database = d->db();
    Transaction* transaction = d->tr();
    if (database)
        database->reopenIfLost();  // as a transaction's start would
    if (!database || !database->connected())
        throw Error(QString::fromUtf8("O banco de dados não está conectado"), 0, {}, d->sql);
    if (!transaction)
        throw Error(QString::fromUtf8("A consulta não tem transação"), 0, {}, d->sql);
    const QByteArray text = d->statementText();
    // Asking for the handle may start the transaction, so this stays after the checks and the
    // encoding of the text, which can refuse the statement without it.
    Firebird::ITransaction* handle = transaction->handle();
    unsigned inputs = 0;
    try {
        d->statement.reset(database->attachment()->prepare(&d->status, handle, unsigned(text.size()),
                                                           text.constData(), unsigned(database->sqlDialect()),
                                                           IStatement::PREPARE_PREFETCH_METADATA));
        d->input.reset(d->statement->getInputMetadata(&d->status));
        d->output.reset(d->statement->getOutputMetadata(&d->status));
        d->describeColumns();
        inputs = d->input->getCount(&d->status);
    } catch (const FbException& e) {
        const Error error = d->failure(e);
        // prepared() looks only at the statement handle, so a statement whose description failed
        // halfway must be dropped or it would pass as prepared.
        dropHandles();
        throw error;
    }
    // From here on dropHandles also delists the query, which is why the count is checked only
    // after enlisting.
    d->preparedOn = database;
    database->enlist(this);
    // The parser copies a literal "?" unchanged and records no position for it, while the server
    // counts it as an input. "A = ? and B = :B" gives 2 inputs against 1 position and is refused.
    if (inputs != d->parsed.positions.size()) {
        dropHandles();
        throw Error(QString::fromUtf8("Os parâmetros da instrução precisam de nome (:NOME); \"?\" não é aceito"), 0, {}, d->sql);
    }
}

bool Query::prepared() const
{
    return bool(d->statement);
}

const QStringList& Query::paramNames() const
{
    return d->parsed.names;
}

void Query::setParam(const QString& name, const Value& value)
{
    // Names match without case, as in the parser, and one assignment serves each marker that
    // shares the name. The value stays bound across runs until it is replaced, cleared or the SQL
    // changes.
    for (qsizetype i = 0; i < d->parsed.names.size(); ++i) {
        if (d->parsed.names[i].compare(name, Qt::CaseInsensitive) == 0) {
            d->values[size_t(i)] = value;
            return;
        }
    }
    throw Error(QString::fromUtf8("A instrução não tem o parâmetro :%1").arg(name), 0, {}, d->sql);
}

void Query::clearParams()
{
    d->values.assign(d->values.size(), Value{});
}

// The input message: metadata built from the values' own kinds, and the buffer filled.
detail::Ref<IMessageMetadata> Query::Impl::bindInput(Firebird::ITransaction* handle)
{
    // Counts markers, not names: a name used twice takes two places in the message. With no
    // markers the result is an empty reference, and the caller passes null metadata.
    const unsigned count = unsigned(parsed.positions.size());
    if (count == 0)
        return {};
    const WireCharSet set = wire();
    // All texts are checked before the message is built, because writeParam may already create
    // blobs on the server.
    for (qsizetype name = 0; name < parsed.names.size(); ++name)
        if (const auto* text = std::get_if<QString>(&values[size_t(name)]))
            if (const std::optional<QString> character = unencodable(*text, set))
                throw Error(unencodableMessage(*character, parsed.names[name], set), 0, {}, sql);
    std::vector<Wire> wires;
    wires.reserve(count);
    // Starting from the described input gives every parameter a type, so a NULL can skip the
    // setters below and keep the described one.
    detail::Ref<Firebird::IMetadataBuilder> builder(input->getBuilder(&status));
    for (unsigned i = 0; i < count; ++i) {
        wires.push_back(wireOf(values[size_t(parsed.positions[i])], described(input.get(), status, i), set));
        const Wire& w = wires.back();
        if (w.null)
            continue;
        builder->setType(&status, i, w.type);
        builder->setSubType(&status, i, w.subType);
        builder->setLength(&status, i, w.length);
        builder->setScale(&status, i, w.scale);
        builder->setCharSet(&status, i, w.charSet);
    }
    detail::Ref<IMessageMetadata> metadata(builder->getMetadata(&status));
    // Offsets and length must come from the rebuilt metadata: the values' own types and lengths
    // can differ from the described ones and shift everything after them.
    inputBuffer.assign(metadata->getMessageLength(&status), 0);
    for (unsigned i = 0; i < count; ++i) {
        const short nullFlag = wires[i].null ? -1 : 0;
        // Copied bytewise, since the buffer is a plain byte array read through offsets.
        std::memcpy(inputBuffer.data() + metadata->getNullOffset(&status, i), &nullFlag, sizeof nullFlag);
        if (!wires[i].null)
            writeParam(wires[i], inputBuffer.data() + metadata->getOffset(&status, i), handle);
    }
    return metadata;
}

// Writes one non-null value at its place in the message. A blob's content goes to the server at
// once and only its id is stored in the message, so the blob must be created in the transaction
// that will run the statement.
void Query::Impl::writeParam(const Wire& wire, unsigned char* at, Firebird::ITransaction* handle)
{
    if (wire.type == SQL_VARYING) {
        // A varying text is a two-byte length followed by its bytes: "abc" takes 5 bytes, the
        // number 3 and then the letters.
        const auto length = static_cast<unsigned short>(wire.bytes.size());
        std::memcpy(at, &length, sizeof length);
        std::memcpy(at + sizeof length, wire.bytes.constData(), length);
    } else if (wire.type == SQL_BLOB) {
        ISC_QUAD id{};
        detail::Ref<Firebird::IBlob> blob(db()->attachment()->createBlob(&status, handle, &id, 0, nullptr));
        // 70000 bytes go out as segments of 32768, 32768 and 4464. Empty content sends no segment
        // and leaves an empty blob.
        for (qsizetype from = 0; from < wire.bytes.size(); from += blobSegment) {
            const qsizetype n = std::min(blobSegment, wire.bytes.size() - from);
            blob->putSegment(&status, unsigned(n), wire.bytes.constData() + from);
        }
        blob->close(&status);
        // A successful close has already released the interface, so the reference lets go without
        // releasing it again. When close throws, the reference still owns the blob and frees it.
        blob.forget();
        std::memcpy(at, &id, sizeof id);
    } else {
        std::memcpy(at, wire.bytes.constData(), size_t(wire.bytes.size()));
    }
}

// Closing first lets the same query be reopened with new values. The cursor reads nothing into the
// row yet, so the accessors refuse until next() has returned true.
void Query::open()
{
    close();
    prepare();
    if (!d->hasCursor())
        throw Error(QString::fromUtf8("A instrução não devolve registros e não pode ser aberta como consulta"), 0, {}, d->sql);
    Transaction* transaction = d->tr();
    // A reconnect during this call drops the query's handles, so nothing taken from the statement
    // may be kept across it; the input is bound only after the second prepare().
    Firebird::ITransaction* handle = transaction->handle();
    prepare();  // again when the transaction's start had to reconnect
    try {
        const detail::Ref<IMessageMetadata> input = d->bindInput(handle);
        d->cursor.reset(d->statement->openCursor(&d->status, handle, input.get(), d->inputBuffer.data(),
                                                 d->output.get(), 0));
    } catch (const FbException& e) {
        throw d->failure(e);
    }
    d->eof = false;
    d->rowTransaction = transaction;
    // Reported only once the cursor exists, so that close() can answer each successful open with
    // one queryClosed.
    transaction->queryOpened(this);
}

bool Query::next()
{
    if (!d->cursor)
        throw Error(QString::fromUtf8("A consulta não está aberta"), 0, {}, d->sql);
    // After the end the cursor is not asked again; further calls keep returning false until the
    // query is reopened.
    if (d->eof)
        return false;
    try {
        // Each fetch overwrites the same buffer, so a view returned by text() for the previous row
        // no longer holds that row's value.
        d->hasRow = d->cursor->fetchNext(&d->status, d->row.data()) == Firebird::IStatus::RESULT_OK;
    } catch (const FbException& e) {
        d->hasRow = false;
        throw d->failure(e);
    }
    d->eof = !d->hasRow;
    return d->hasRow;
}

void Query::execSql()
{
    close();
    prepare();
    if (d->hasCursor())
        throw Error(QString::fromUtf8("A instrução devolve registros e precisa ser aberta como consulta"), 0, {}, d->sql);
    Transaction* transaction = d->tr();
    Firebird::ITransaction* handle = transaction->handle();
    prepare();  // again when the transaction's start had to reconnect
    const bool returnsValues = !d->columns.empty();  // EXECUTE PROCEDURE, ... RETURNING
    try {
        const detail::Ref<IMessageMetadata> input = d->bindInput(handle);
        // The statement yields at most one output message, written straight into the row buffer,
        // so its values can be read without calling next().
        d->statement->execute(&d->status, handle, input.get(), d->inputBuffer.data(),
                              returnsValues ? d->output.get() : nullptr, returnsValues ? d->row.data() : nullptr);
    } catch (const FbException& e) {
        throw d->failure(e);
    }
    // Set only after success; close() at the start has already discarded the row of an earlier
    // run.
    d->hasRow = returnsValues;
    d->rowTransaction = transaction;
}

long long Query::rowsAffected() const
{
    if (!d->statement)
        return 0;
    try {
        return static_cast<long long>(d->statement->getAffectedRecords(&d->status));
    } catch (const FbException& e) {
        throw d->failure(e);
    }
}

void Query::close()
{
    // Done before the cursor test, so that a row left by execSql is discarded too. Such a row
    // never reported queryOpened, so the early return owes the transaction nothing.
    d->hasRow = false;
    Transaction* transaction = std::exchange(d->rowTransaction, nullptr);
    if (!d->cursor)
        return;
    try {
        d->cursor->close(&d->status);
        d->cursor.forget();
    } catch (const FbException& e) {
        // The close failed, so the interface is still owned here and has to be released. The
        // transaction is told in this case as well, or it would go on counting the query as open.
        d->cursor.reset();
        const Error error = d->failure(e);
        transaction->queryClosed(this);
        throw error;
    }
    // Comes last because it may end the transaction; by now the cursor is gone and active() is
    // false.
    transaction->queryClosed(this);
}

bool Query::active() const
{
    return bool(d->cursor);
}

// Releases the handles without closing the cursor, so no error can come out of it. SQL, names and
// values survive, but columns() is empty until the next preparation.
void Query::dropHandles() noexcept
{
    d->cursor.reset();
    d->rowTransaction = nullptr;
    d->hasRow = false;
    d->eof = false;
    d->statement.reset();
    d->input.reset();
    d->output.reset();
    d->columns.clear();
    d->fields.clear();
    d->row.clear();
    // The pointer is cleared before delisting, so a second call does not delist again.
    if (Database* database = std::exchange(d->preparedOn, nullptr))
        database->delist(this);
}

WireCharSet Query::charSet() const
{
    return d->wire();
}

const std::vector<Column>& Query::columns() const
{
    return d->columns;
}

int Query::columnIndex(const QString& name) const
{
    // When several columns share an output name, the first one wins.
    for (size_t i = 0; i < d->columns.size(); ++i)
        if (d->columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The accessors go through here first, so an index is checked against both the current row and the
// column count before any offset is used.
const Field& Query::Impl::field(int column) const
{
    if (!hasRow)
        throw Error(QString::fromUtf8("A consulta não está em nenhum registro"), 0, {}, sql);
    if (column < 0 || size_t(column) >= fields.size())
        throw Error(QString::fromUtf8("A consulta não tem a coluna %1").arg(column), 0, {}, sql);
    return fields[size_t(column)];
}

// The column index must already have passed field(), as it is used unchecked. Since this never
// returns, asInt64 and value can end with a call to it.
void Query::Impl::wrongType(int column, const char* wanted) const
{
    throw Error(QString::fromUtf8("A coluna %1 (tipo %2) não pode ser lida como %3")
                    .arg(columns[size_t(column)].name)
                    .arg(fields[size_t(column)].type)
                    .arg(QString::fromUtf8(wanted)),
                0, {}, sql);
}

QByteArray Query::Impl::readBlob(const Field& f) const
{
    ISC_QUAD id = load<ISC_QUAD>(at(f));
    // The id is read in the transaction that produced the row, which may differ from the one tr()
    // would give now.
    Transaction* reading = rowTransaction ? rowTransaction : tr();
    try {
        detail::Ref<Firebird::IBlob> blob(db()->attachment()->openBlob(&status, reading->handle(), &id, 0, nullptr));
        QByteArray content;
        char segment[blobSegment];
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(&status, sizeof segment, segment, &got);
            // RESULT_SEGMENT means that the segment was larger than the buffer and the rest comes
            // with the next call, so its bytes count as well. Any other result ends the blob.
            if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
                break;
            content.append(segment, got);
        }
        blob->close(&status);
        blob.forget();
        return content;
    } catch (const FbException& e) {
        throw failure(e);
    }
}

bool Query::isNull(int column) const
{
    return d->null(d->field(column));
}

// Returns a view into the row buffer, not a copy: it lasts until the next fetch, run or loss of
// the handles. asString and blob give results that outlive the row.
std::string_view Query::text(int column) const
{
    const Field& f = d->field(column);
    if (!isText(f))
        d->wrongType(column, "texto");
    if (d->null(f))
        return {};
    const auto* p = reinterpret_cast<const char*>(d->at(f));
    if (f.type == SQL_VARYING)
        return {p + sizeof(unsigned short), load<unsigned short>(d->at(f))};
    size_t n = f.length;
    // A CHAR arrives padded with spaces to its full length: "ab" in a 5-byte column is cut back to
    // 2 bytes, and a value of spaces alone becomes empty. In OCTETS columns a space is data, so
    // nothing is trimmed.
    if (f.charSet != detail::charSetOctets)
        while (n > 0 && p[n - 1] == ' ')
            --n;
    return {p, n};
}

QString Query::asString(int column) const
{
    const Field& f = d->field(column);
    if (f.type == SQL_BLOB) {
        const QByteArray content = blob(column);
        return decodeText(std::string_view(content.constData(), std::size_t(content.size())), d->wire());
    }
    return decodeText(text(column), d->wire());
}

std::int64_t Query::asInt64(int column) const
{
    const Field& f = d->field(column);
    // The type is tested along with the NULL flag, so a NULL in a column of another type still
    // reports the wrong type instead of reading as 0.
    if (d->null(f) && isInteger(f))
        return 0;
    switch (f.type) {
    case SQL_SHORT:
        return load<ISC_SHORT>(d->at(f));
    case SQL_LONG:
        return load<ISC_LONG>(d->at(f));
    case SQL_INT64:
        return load<ISC_INT64>(d->at(f));
    }
    d->wrongType(column, "inteiro");
}

double Query::asDouble(int column) const
{
    const Field& f = d->field(column);
    // A stored 1234 with scale -2 is divided by 10 to the power 2 and gives 12.34; scale 0 divides
    // by 1. NULL passes through asInt64 as 0.
    if (isInteger(f))
        return double(asInt64(column)) / double(sys::powerOfTen(-f.scale));  // a scale is never positive
    if (f.type != SQL_DOUBLE && f.type != SQL_FLOAT)
        d->wrongType(column, "número");
    if (d->null(f))
        return 0;
    return f.type == SQL_DOUBLE ? load<double>(d->at(f)) : load<float>(d->at(f));
}

QDate Query::asDate(int column) const
{
    const Field& f = d->field(column);
    if (f.type != SQL_TYPE_DATE && f.type != SQL_TIMESTAMP)
        d->wrongType(column, "data");
    if (d->null(f))
        return {};
    return decodeDate(load<ISC_DATE>(d->at(f)));  // a timestamp starts with its date
}

QTime Query::asTime(int column) const
{
    const Field& f = d->field(column);
    if (f.type != SQL_TYPE_TIME && f.type != SQL_TIMESTAMP)
        d->wrongType(column, "hora");
    if (d->null(f))
        return {};
    if (f.type == SQL_TIMESTAMP)
        return decodeTime(load<ISC_TIMESTAMP>(d->at(f)).timestamp_time);
    return decodeTime(load<ISC_TIME>(d->at(f)));
}

QDateTime Query::asDateTime(int column) const
{
    const Field& f = d->field(column);
    if (f.type != SQL_TIMESTAMP && f.type != SQL_TYPE_DATE)
        d->wrongType(column, "data e hora");
    if (d->null(f))
        return {};
    if (f.type == SQL_TYPE_DATE)
        return QDateTime(asDate(column), QTime(0, 0));
    const auto stamp = load<ISC_TIMESTAMP>(d->at(f));
    return QDateTime(decodeDate(stamp.timestamp_date), decodeTime(stamp.timestamp_time));
}

bool Query::asBool(int column) const
{
    const Field& f = d->field(column);
    if (f.type != SQL_BOOLEAN)
        d->wrongType(column, "lógico");
    return !d->null(f) && load<FB_BOOLEAN>(d->at(f)) != FB_FALSE;
}

QByteArray Query::blob(int column) const
{
    const Field& f = d->field(column);
    if (isText(f)) {
        const std::string_view bytes = text(column);
        // Copies the bytes, so the result stays valid after the next fetch.
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    if (f.type != SQL_BLOB)
        d->wrongType(column, "blob");
    if (d->null(f))
        return {};
    return d->readBlob(f);
}

Value Query::value(int column) const
{
    const Field& f = d->field(column);
    // NULL is answered before the type is looked at, and the empty Value is the same one that
    // clearParams binds.
    if (d->null(f))
        return {};
    switch (f.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        if (f.charSet == detail::charSetOctets)
            return Binary{blob(column)};
        return asString(column);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // A stored 1234 with scale -2 becomes Decimal{1234, 2}, which stays exact where asDouble
        // would round.
        if (f.scale < 0)
            return Decimal{asInt64(column), -f.scale};
        return asInt64(column);
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return asDouble(column);
    case SQL_TYPE_DATE:
        return asDate(column);
    case SQL_TYPE_TIME:
        // Built from the raw units instead of asTime, which would cut the value to milliseconds.
        return Time::fromUnits(std::int32_t(load<ISC_TIME>(d->at(f))));
    case SQL_TIMESTAMP: {
        const auto stamp = load<ISC_TIMESTAMP>(d->at(f));
        return Timestamp(decodeDate(stamp.timestamp_date), Time::fromUnits(std::int32_t(stamp.timestamp_time)));
    }
    case SQL_BOOLEAN:
        return asBool(column);
    case SQL_BLOB:
        // Only text blobs are decoded to a string; other subtypes keep their raw bytes.
        if (f.subType == isc_blob_text)
            return asString(column);
        return Binary{blob(column)};
    }
    d->wrongType(column, "valor");
}

} // namespace fb
