/*
 * Provides a Firebird database filled with the generated rows and measures what it holds.
 * PreparedTable derives the file name from the row count, keeps a file that still fits and
 * otherwise has the table created and loaded. Loading goes through BatchInsert, which fills one
 * message buffer with the values of many rows and sends it with one prepared statement, again and
 * again. The table definition is committed on its own before the rows, which share a second
 * transaction. The figures are then read over a fresh connection.
 */
#include "BenchDatabase.h"

#include "BenchRows.h"

#include <ibase.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace bench {

namespace {

// Bumped whenever GeneratedRow changes, so that no run reuses a table of other rows.
constexpr int RowsVersion = 2;
// Rows sent per statement: one EXECUTE BLOCK inserts them all, so the load costs
// a round trip per batch instead of one per row. The message stays under 64 KB.
constexpr int RowsPerBatch = 24;
// In UTF-8 a parameter reserves four bytes per character, so the texts of a row take (50 + 30 +
// 450) * 4 = 2120 bytes and 24 rows about 52 KB. Raising this or RowsPerBatch has to respect the
// 64 KB limit.
constexpr int MemoParamChars = 450;
constexpr unsigned CharSetUtf8 = 4;

// The batch statement: its six parameters per row, then one insert per row.
std::string batchSql(int rows)
{
    std::string params;
    std::string inserts;
    for (int r = 0; r < rows; ++r) {
        // The row number keeps the names apart: row 1 declares C1 to O1 and its insert refers to
        // the same six.
        const std::string n = std::to_string(r);
        // The brackets around the right-hand part make it a std::string first; without them two
        // character pointers would be added, which does not compile.
        params += (r ? ", " : "") + ("C" + n + " INTEGER = ?, N" + n + " VARCHAR(50) = ?, D" + n
                                     + " VARCHAR(30) = ?, V" + n + " DECIMAL(18,2) = ?, A" + n + " DATE = ?, O" + n
                                     + " VARCHAR(" + std::to_string(MemoParamChars) + ") = ?");
        // The insert names no columns, so the order of the values must follow BenchTableDdl.
        inserts += "INSERT INTO BENCH VALUES (:C" + n + ", :N" + n + ", :D" + n + ", :V" + n + ", :A" + n + ", :O"
                 + n + ");\n";
    }
    return "EXECUTE BLOCK (" + params + ") AS BEGIN\n" + inserts + "END";
}

// One prepared batch statement and its input message.
class BatchInsert {
public:
    BatchInsert(RawClient& client, int rows) : client_(client), rows_(rows)
    {
        Firebird::ThrowStatusWrapper& st = client.status();
        // Length 0 means the text is null-terminated, and 3 is the SQL dialect. The temporary
        // string lives until the end of this statement, so its pointer stays valid during the
        // call.
        statement_ = client.attachment()->prepare(&st, client.transaction(), 0, batchSql(rows).c_str(), 3, 0);
        meta_ = statement_->getInputMetadata(&st);
        message_.resize(meta_->getMessageLength(&st));
        checkTypes();
        // The day number of 1940-01-01, to which send adds a row's nascDias.
        epoch_ = RawClient::util()->encodeDate(1940, 1, 1);
    }
    ~BatchInsert()
    {
        meta_->release();
        statement_->release();
    }
    // A copy would release the statement and its metadata a second time.
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    int rows() const { return rows_; }

    // Fills the message for exactly rows_ rows and executes once. The caller must keep firstIndex
    // + rows() within rowCount, as load does by making a smaller last batch.
    void send(std::int64_t firstIndex, std::int64_t rowCount)
    {
        for (int r = 0; r < rows_; ++r) {
            const BenchRow row = GeneratedRow(firstIndex + r, rowCount);
            // Parameters are numbered through the whole batch: the amount of row 2 is parameter 2
            // * 6 + 3 = 15.
            const unsigned p = unsigned(r) * 6;
            put(p, std::optional<std::int32_t>(row.codigo));
            putText(p + 1, row.nome);
            putText(p + 2, row.cidade);
            // The parameter has scale -2, so hundredths go in unchanged: 12345 is stored as
            // 123.45.
            put(p + 3, row.valorCentavos);
            put(p + 4, row.nascDias ? std::optional<ISC_DATE>(ISC_DATE(epoch_ + *row.nascDias)) : std::nullopt);
            putText(p + 5, row.obs);
        }
        Firebird::ThrowStatusWrapper& st = client_.status();
        statement_->execute(&st, client_.transaction(), meta_, message_.data(), nullptr, nullptr);
    }

private:
    // The message is filled by position, so the server must describe what batchSql declares.
    void checkTypes()
    {
        Firebird::ThrowStatusWrapper& st = client_.status();
        static constexpr unsigned expected[] = {SQL_LONG, SQL_VARYING, SQL_VARYING, SQL_INT64, SQL_TYPE_DATE, SQL_VARYING};
        for (unsigned i = 0; i < meta_->getCount(&st); ++i) {
            const unsigned type = meta_->getType(&st, i);
            const bool text = type == SQL_VARYING;
            // i % 6 maps a parameter to its column. The copies in put and putText rely on these
            // types for their widths, and the scale of -2 is what lets cents be sent as they are.
            if (type != expected[i % 6] || (text && meta_->getCharSet(&st, i) != CharSetUtf8)
                || (type == SQL_INT64 && meta_->getScale(&st, i) != -2))
                throw ClientError("the batch insert's parameters are not described as declared");
        }
    }

    short& nullFlag(unsigned param) { return *reinterpret_cast<short*>(&message_[meta_->getNullOffset(&client_.status(), param)]); }
    unsigned char* value(unsigned param) { return &message_[meta_->getOffset(&client_.status(), param)]; }

    // Copies sizeof(T) raw bytes, so T must be as wide as the parameter's type.
    template <typename T>
    void put(unsigned param, const std::optional<T>& v)
    {
        // -1 marks a null. The value bytes then keep what an earlier batch left there, which the
        // server ignores.
        nullFlag(param) = v ? 0 : -1;
        if (v)
            std::memcpy(value(param), &*v, sizeof(T));
    }

    void putText(unsigned param, const std::optional<std::string>& text)
    {
        nullFlag(param) = text ? 0 : -1;
        if (!text)
            return;
        // Both sides are bytes, so this protects the buffer and not the character limit:
        // VARCHAR(50) allows 200 bytes here.
        if (text->size() > meta_->getLength(&client_.status(), param))
            throw ClientError("a generated text is longer than its parameter: " + *text);
        // A varying text is a two-byte length followed by its bytes, without a terminator.
        const auto length = std::uint16_t(text->size());
        std::memcpy(value(param), &length, sizeof length);
        std::memcpy(value(param) + sizeof length, text->data(), text->size());
    }

    RawClient& client_;
    int rows_;
    Firebird::IStatement* statement_ = nullptr;
    Firebird::IMessageMetadata* meta_ = nullptr;
    std::vector<unsigned char> message_;
    ISC_DATE epoch_ = 0;
};

void load(RawClient& client, std::int64_t rowCount, std::ostream& log)
{
    const auto started = std::chrono::steady_clock::now();
    withServerText("creating the table", [&] {
        client.execute(BenchTableDdl);
        // Firebird completes the creation of a table at commit, so the insert statement cannot be
        // prepared before this.
        client.commit();
    });
    withServerText("loading the rows", [&] {
        std::unique_ptr<BatchInsert> batch = std::make_unique<BatchInsert>(client, RowsPerBatch);
        for (std::int64_t first = 0; first < rowCount; first += batch->rows()) {
            // The last rows may not fill a batch. With 100 rows, four batches of 24 are sent, and
            // at first = 96 a new one for 4 rows takes over; the loop then advances by 4 and ends.
            if (rowCount - first < batch->rows())
                batch = std::make_unique<BatchInsert>(client, int(rowCount - first));
            batch->send(first, rowCount);
        }
        batch.reset();
        client.commit();
    });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    log << "# loaded " << rowCount << " rows in " << took.count() << " s\n";
}

std::string databasePath(const std::string& folder, std::int64_t rows)
{
    return folder + "/bench-v" + std::to_string(RowsVersion) + "-" + std::to_string(rows) + ".fdb";
}

void makeFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);
}

// True when the file is there and holds the table with exactly `rows` rows. A file
// the server opens that is not that table is dropped; one it cannot open is left
// alone (the failure says why).
bool reusable(const Server& server, const std::string& path, std::int64_t rows, std::ostream& log)
{
    // The file is looked up on this machine while the server opens the same path, so both must see
    // the same file system.
    if (!std::filesystem::exists(path))
        return false;
    // Stands outside the try block: a failure to attach leaves the function as an exception,
    // before the drop below.
    RawClient client(server, path, RawClient::Open::Attach, "UTF8");
    try {
        if (client.scalar("SELECT COUNT(*) FROM BENCH") == rows)
            return true;
        log << "# not reusing " << path << ": another row count\n";
    } catch (const ClientError& e) {
        log << "# not reusing " << path << ": " << e.what() << '\n';
    }
    // Removes the file, so that the caller can create a database under the same path.
    client.dropDatabase();
    return false;
}

} // namespace

BenchTable PreparedTable(const Server& server, const std::string& folder, std::int64_t rows, std::ostream& log)
{
    makeFolder(folder);
    BenchTable table;
    table.path = databasePath(folder, rows);
    table.rows = rows;
    if (!reusable(server, table.path, rows, log)) {
        log << "# creating " << table.path << '\n';
        // Lives until the end of this block, so the loading connection is closed before the next
        // one opens.
        RawClient creator(server, table.path, RawClient::Open::Create, "UTF8");
        load(creator, rows, log);
    }
    RawClient client(server, table.path, RawClient::Open::Attach, "UTF8");  // as the loader describes its parameters
    // COUNT of a column skips nulls, and COALESCE covers a column without any value, whose SUM is
    // null. A row with the name ANA and nothing else but its number adds 4 + 3 = 7.
    table.rawBytes = client.scalar("SELECT 4 * COUNT(*) + 8 * COUNT(VALOR) + 4 * COUNT(NASC)"
                                   " + COALESCE(SUM(OCTET_LENGTH(NOME)), 0) + COALESCE(SUM(OCTET_LENGTH(CIDADE)), 0)"
                                   " + COALESCE(SUM(OCTET_LENGTH(OBS)), 0) FROM BENCH");
    table.longestMemo = client.scalar("SELECT MAX(OCTET_LENGTH(OBS)) FROM BENCH");
    // FilterText becomes part of the SQL, so it must not contain a quote, % or _.
    table.filterMatches = client.scalar(std::string("SELECT COUNT(*) FROM BENCH WHERE NOME LIKE '%") + FilterText + "%'");
    client.commit();
    return table;
}

} // namespace bench
