#pragma once

#include "dataset/ChunkedVector.h"
#include "dataset/TextOrder.h"
#include "fb/Value.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace fb { class Query; }

namespace dataset {

// How one column is kept in the cache.
struct ColumnLayout {
    enum class Kind { Integer, Decimal, Float, Boolean, Date, Time, DateTime, Text, Binary };
    Kind kind = Kind::Text;
    int width = 8;     // bytes of an Integer or Decimal cell (2, 4 or 8)
    int digits = 0;    // decimals of a Decimal
    bool fromBlob = false;  // Text or Binary read through the blob API, not inline
};

// The cached records: one typed column per field plus a null mask, texts in a
// compact arena, no QVariant per cell. Rows are numbered in the order they were
// added and never move; ordering is an index vector kept by the data set.
class RecordCache {
public:
    explicit RecordCache(std::vector<ColumnLayout> layouts);
    ~RecordCache();
    RecordCache(const RecordCache&) = delete;
    RecordCache& operator=(const RecordCache&) = delete;

    std::uint32_t rowCount() const { return rows_; }
    int columnCount() const { return int(layouts_.size()); }
    const ColumnLayout& layout(int column) const { return layouts_[std::size_t(column)]; }

    void appendRow(const fb::Query& query);  // the query's current row, column for column
    std::uint32_t appendNullRow();

    bool isNull(std::uint32_t row, int column) const;
    fb::Value value(std::uint32_t row, int column) const;
    // Cells as kept, for scans that would otherwise build a value per row: the numbers
    // of a number-like column at `rows` (an Integer's value, a Decimal's units at the
    // layout's digits; 0 for a null), the bytes of a non-null Text or Binary cell.
    void numbers(std::span<const std::uint32_t> rows, int column, std::span<std::int64_t> out) const;
    TextView text(std::uint32_t row, int column) const;
    // `value` must already be of the column's type (Field converts it), or null.
    void set(std::uint32_t row, int column, const fb::Value& value);

    // Nulls first; texts in Brazilian Portuguese order.
    int compare(std::uint32_t a, std::uint32_t b, int column) const;
    // Orders `rows` ascending by `columns`, keeping the given order among ties.
    void sort(std::vector<std::uint32_t>& rows, const std::vector<int>& columns) const;

    // What Locate looks for in one column, prepared once for the whole search.
    struct Needle {
        bool null = false;
        std::int64_t integer = 0;
        double real = 0;
        std::string folded;  // Latin-1 text, upper-cased when case-insensitive
        QString text;        // the text itself, for texts beyond Latin-1
        bool latin1 = true;
        bool caseInsensitive = false;
        bool partial = false;
    };
    Needle needle(int column, const fb::Value& value, bool caseInsensitive, bool partial) const;
    bool matches(std::uint32_t row, int column, const Needle& needle) const;

private:
    class Column;
    class Sorter;
    std::uint64_t sortKey(std::uint32_t row, int column) const;

    std::vector<ColumnLayout> layouts_;
    std::vector<std::unique_ptr<Column>> columns_;
    std::uint32_t rows_ = 0;
};

} // namespace dataset
