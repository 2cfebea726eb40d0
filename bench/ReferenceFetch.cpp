/*
 * Fetches BENCH through the OO API into column arrays, with the memo either inline as a VARCHAR or
 * read blob by blob. For both, forEachRow prepares the select, checks the column types once
 * through RowLayout and passes each fetched message to a lambda. The lambda stores the five plain
 * columns with appendPlainColumns and then OBS in its own way. One message buffer serves all rows,
 * so a lambda must copy what it keeps. The transaction is committed after the last row.
 */
#include "ReferenceFetch.h"

#include <ibase.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

namespace {

// The order must match the select lists: these values index the message columns and number the
// null bits.
enum Column : unsigned { Codigo, Nome, Cidade, Valor, Nasc, Obs, ColumnCount };

// The rows as plain columns: fixed-size values in arrays, texts one after the other
// in one byte buffer with their end offsets, a null flag per cell.
class PlainRows {
public:
    std::vector<std::int32_t> codigo;
    std::vector<std::int64_t> valor;
    std::vector<ISC_DATE> nasc;
    std::vector<char> text;
    // A text starts where the one appended before it ends, whatever its column: NOME "AB" then
    // CIDADE "C" make "ABC" with ends 2 and 3. A null text adds no entry, so the null flags are
    // needed to match entries to rows.
    std::array<std::vector<std::uint64_t>, ColumnCount> textEnd;  // for NOME, CIDADE and OBS
    std::vector<unsigned char> nulls;                              // one bit per column

    void appendText(Column column, const char* bytes, std::size_t size)
    {
        text.insert(text.end(), bytes, bytes + size);
        endText(column, size);
    }
    // The text of `column` was appended, `size` bytes.
    void endText(Column column, std::size_t size)
    {
        textEnd[column].push_back(text.size());
        // Counts the memo's bytes alone, which lets the two ways of reading memos be compared.
        if (column == Obs)
            memoBytes += std::int64_t(size);
    }
    FetchTotals totals() const { return {std::int64_t(codigo.size()), memoBytes}; }

private:
    std::int64_t memoBytes = 0;
};

// Where each column sits in the fetched message; the types must be the expected ones.
class RowLayout {
public:
    RowLayout(Firebird::ThrowStatusWrapper& st, Firebird::IMessageMetadata* meta, unsigned obsType)
    {
        // The last entry is a filler: OBS is checked against obsType, which is SQL_VARYING for the
        // inline memo and SQL_BLOB for the blob.
        static constexpr unsigned types[] = {SQL_LONG, SQL_VARYING, SQL_VARYING, SQL_INT64, SQL_TYPE_DATE, 0};
        if (meta->getCount(&st) != ColumnCount)
            throw ClientError("the reference fetch expects the six columns of BENCH");
        for (unsigned c = 0; c < ColumnCount; ++c) {
            const unsigned expected = c == Obs ? obsType : types[c];
            if (meta->getType(&st, c) != expected)
                throw ClientError("column " + std::to_string(c) + " of BENCH has another type than expected");
            offset_[c] = meta->getOffset(&st, c);
            nullOffset_[c] = meta->getNullOffset(&st, c);
        }
        length_ = meta->getMessageLength(&st);
    }

    unsigned length() const { return length_; }
    bool isNull(const unsigned char* row, Column c) const
    {
        return *reinterpret_cast<const short*>(row + nullOffset_[c]) != 0;
    }
    template <typename T>
    T value(const unsigned char* row, Column c) const
    {
        T v;
        // Copying the bytes avoids reading through a pointer of another type.
        std::memcpy(&v, row + offset_[c], sizeof v);
        return v;
    }
    void appendVarying(PlainRows& rows, const unsigned char* row, Column c) const
    {
        // A VARCHAR in the message is a 16-bit byte count followed by the bytes: with a count of
        // 3, the text takes the bytes at offset + 2 to offset + 4.
        const auto size = value<std::uint16_t>(row, c);
        rows.appendText(c, reinterpret_cast<const char*>(row + offset_[c] + sizeof size), size);
    }

private:
    std::array<unsigned, ColumnCount> offset_{};
    std::array<unsigned, ColumnCount> nullOffset_{};
    unsigned length_ = 0;
};

// Appends the five plain columns of a fetched row; OBS is the caller's.
void appendPlainColumns(PlainRows& rows, const RowLayout& layout, const unsigned char* row)
{
    // Bit c stands for column c: a row whose CIDADE (2) and OBS (5) are null gets 4 + 32 = 36.
    unsigned char nulls = 0;
    for (Column c : {Codigo, Nome, Cidade, Valor, Nasc, Obs})
        if (layout.isNull(row, c))
            nulls |= static_cast<unsigned char>(1u << c);
    rows.nulls.push_back(nulls);
    // The fixed-size columns get an entry even for a null, so that their index is the row number;
    // the null flag says whether the entry counts.
    rows.codigo.push_back(layout.value<std::int32_t>(row, Codigo));
    for (Column c : {Nome, Cidade})
        if (!layout.isNull(row, c))
            layout.appendVarying(rows, row, c);
    rows.valor.push_back(layout.value<std::int64_t>(row, Valor));
    rows.nasc.push_back(layout.value<ISC_DATE>(row, Nasc));
}

// Runs the select and hands every fetched row to `take`.
template <typename Take>
void forEachRow(RawClient& client, const std::string& sql, unsigned obsType, Take take)
{
    Firebird::ThrowStatusWrapper& st = client.status();
    Firebird::ITransaction* transaction = client.transaction();
    Firebird::IStatement* statement =
        client.attachment()->prepare(&st, transaction, 0, sql.c_str(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    Firebird::IMessageMetadata* meta = statement->getOutputMetadata(&st);
    const RowLayout layout(st, meta, obsType);
    std::vector<unsigned char> row(layout.length());
    // Opening the cursor with the same metadata the layout was read from keeps the offsets valid
    // for the fetched rows.
    Firebird::IResultSet* cursor = statement->openCursor(&st, transaction, nullptr, nullptr, meta, 0);
    // Blobs must be read inside the callback, while the transaction that fetched their ids is
    // active.
    while (cursor->fetchNext(&st, row.data()) == Firebird::IStatus::RESULT_OK)
        take(layout, row.data(), transaction);
    cursor->close(&st);
    meta->release();
    statement->free(&st);
    // Ends the transaction that client.transaction() gave, so the next fetch starts its own.
    client.commit();
}

} // namespace

std::string InlineMemoSelect(std::int64_t memoChars)
{
    // VARCHAR(0) is not valid SQL, so a table whose memos are all empty gets VARCHAR(1).
    return "SELECT CODIGO, NOME, CIDADE, VALOR, NASC, CAST(OBS AS VARCHAR("
         + std::to_string(std::max<std::int64_t>(memoChars, 1)) + ") CHARACTER SET ISO8859_1) FROM BENCH";
}

FetchTotals FetchRaw(RawClient& client, std::int64_t memoChars)
{
    const std::string sql = InlineMemoSelect(memoChars);
    PlainRows rows;
    withServerText("fetch_raw", [&] {
        forEachRow(client, sql, SQL_VARYING, [&](const RowLayout& layout, const unsigned char* row, Firebird::ITransaction*) {
            appendPlainColumns(rows, layout, row);
            if (!layout.isNull(row, Obs))
                layout.appendVarying(rows, row, Obs);
        });
    });
    return rows.totals();
}

FetchTotals FetchBlobs(RawClient& client)
{
    PlainRows rows;
    withServerText("fetch_blobs", [&] {
        Firebird::ThrowStatusWrapper& st = client.status();
        std::array<char, 16384> segment;
        forEachRow(client, "SELECT CODIGO, NOME, CIDADE, VALOR, NASC, OBS FROM BENCH", SQL_BLOB,
                   [&](const RowLayout& layout, const unsigned char* row, Firebird::ITransaction* transaction) {
                       appendPlainColumns(rows, layout, row);
                       if (layout.isNull(row, Obs))
                           return;
                       // The message carries only the blob's id; its text costs further calls for
                       // each row.
                       ISC_QUAD id = layout.value<ISC_QUAD>(row, Obs);
                       Firebird::IBlob* blob = client.attachment()->openBlob(&st, transaction, &id, 0, nullptr);
                       const std::size_t start = rows.text.size();
                       for (;;) {
                           unsigned got = 0;
                           const int result = blob->getSegment(&st, unsigned(segment.size()), segment.data(), &got);
                           // RESULT_SEGMENT means the buffer filled before the segment ended. A
                           // segment of 20000 bytes comes as 16384 and then 3616, and both parts
                           // are kept; other results end the memo.
                           if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
                               break;
                           rows.text.insert(rows.text.end(), segment.data(), segment.data() + got);
                       }
                       // The size is what the buffer grew by over all the pieces, 0 for an empty
                       // memo, which still gets its end offset.
                       rows.endText(Obs, rows.text.size() - start);
                       blob->close(&st);
                   });
    });
    return rows.totals();
}

} // namespace bench
