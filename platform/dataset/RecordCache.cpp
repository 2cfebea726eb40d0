/*
 * Keeps records in memory column by column, where a row number picks the same cell in each column.
 * Values pass through one common form: numbers, dates, times and flags become a 64-bit integer (a
 * double as its bit pattern), while text and binary bytes go into a per-column arena and the cell
 * keeps a reference to them. Reading turns that form back into a typed value, using the column's
 * layout for what the cell doesn't hold, such as a decimal's digits. Sorting rearranges only a
 * list of row numbers, first by 64-bit keys and then by whole values where keys tie. Searching
 * prepares the wanted value once as a needle and tests it against row after row. A null is a bit
 * in a separate mask, so it must be checked before a cell's number or text means anything.
 */
#include "dataset/RecordCache.h"

#include "dataset/TextArena.h"
#include "fb/Query.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace dataset {

using Kind = ColumnLayout::Kind;

namespace {

constexpr std::int64_t kUnitsPerDay = fb::Time::unitsPerDay;

bool isText(Kind kind) { return kind == Kind::Text || kind == Kind::Binary; }

// Timestamps keep the server's 1/10000 s, so that a row read is found again.
std::int64_t timestampNumber(const fb::Timestamp& value)
{
    // Days and time of day fold into one integer that orders like the timestamp itself. Noon on
    // 2000-01-01 is day 2451545 and 432000000 units, giving 2451545 * 864000000 + 432000000 =
    // 2118135312000000, which is why the cell needs all 8 bytes.
    return value.date.toJulianDay() * kUnitsPerDay + value.time.units();
}

fb::Timestamp timestampOf(std::int64_t number)
{
    // Quotient and remainder undo timestampNumber for day numbers from zero up: 2118135312000000
    // gives back day 2451545 and 432000000 units.
    return fb::Timestamp(QDate::fromJulianDay(number / kUnitsPerDay),
                         fb::Time::fromUnits(std::int32_t(number % kUnitsPerDay)));
}

// The number an Integer-like cell keeps for a typed value.
std::int64_t numberOf(Kind kind, const fb::Value& value)
{
    // The value must hold exactly the type that belongs to the kind, since std::get throws for
    // another one. For a decimal only the units are taken, so they must already be scaled to the
    // column's digits, which is what value() will pair them with.
    switch (kind) {
    case Kind::Integer: return std::get<std::int64_t>(value);
    case Kind::Decimal: return std::get<fb::Decimal>(value).units;
    case Kind::Float: return std::bit_cast<std::int64_t>(std::get<double>(value));
    case Kind::Boolean: return std::get<bool>(value) ? 1 : 0;
    case Kind::Date: return std::get<QDate>(value).toJulianDay();
    case Kind::Time: return std::get<fb::Time>(value).units();
    case Kind::DateTime: return timestampNumber(std::get<fb::Timestamp>(value));
    case Kind::Text:
    case Kind::Binary: break;
    }
    throw std::logic_error("numberOf: a text column");
}

int widthOf(const ColumnLayout& layout)
{
    // Bytes per cell, which choose the one vector a numeric column fills. A time of day stays
    // below 864000000 units and so fits 4 bytes, as a day number does; a timestamp and a double
    // need 8. Text columns store references instead, so their 8 is not used for cells.
    switch (layout.kind) {
    case Kind::Integer:
    case Kind::Decimal: return layout.width;
    case Kind::Boolean: return 1;
    case Kind::Date:
    case Kind::Time: return 4;
    case Kind::Float:
    case Kind::DateTime:
    case Kind::Text:
    case Kind::Binary: return 8;
    }
    return 8;
}

template <typename T>
int order(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

} // namespace

// One column: a null mask and either numbers of a fixed width or text references.
class RecordCache::Column {
public:
    explicit Column(const ColumnLayout& layout) : width_(widthOf(layout)) {}

    void appendNull()
    {
        // A null still takes up a slot in the value storage. Without the placeholder, the rows
        // after it would read their neighbour's value.
        pushNullBit(true);
        if (texts_)
            refs_.push_back(0);
        else
            pushNumber(0);
    }
    void appendNumber(std::int64_t value)
    {
        pushNullBit(false);
        pushNumber(value);
    }
    void appendTextRef(std::uint32_t ref)
    {
        pushNullBit(false);
        refs_.push_back(ref);
    }

    // 64 rows share a word: row 70 is bit 6 of word 1, as 70 >> 6 is 1 and 70 & 63 is 6.
    bool isNull(std::uint32_t row) const { return (nulls_[row >> 6] >> (row & 63)) & 1; }
    void setNull(std::uint32_t row, bool null)
    {
        const std::uint64_t bit = std::uint64_t(1) << (row & 63);
        nulls_[row >> 6] = null ? (nulls_[row >> 6] | bit) : (nulls_[row >> 6] & ~bit);
    }

    // Widens the stored number with its sign, so -5 kept in one byte comes back as -5. The null
    // mask is not consulted; a cell set to null still holds its former number.
    std::int64_t number(std::uint32_t row) const
    {
        switch (width_) {
        case 1: return n1_[row];
        case 2: return n2_[row];
        case 4: return n4_[row];
        default: return n8_[row];
        }
    }
    void numbers(std::span<const std::uint32_t> rows, std::span<std::int64_t> out) const
    {
        switch (width_) {
        case 1: gather(n1_, rows, out); break;
        case 2: gather(n2_, rows, out); break;
        case 4: gather(n4_, rows, out); break;
        default: gather(n8_, rows, out); break;
        }
    }
    void setNumber(std::uint32_t row, std::int64_t value)
    {
        // The value is narrowed to the column's width, so it must be in that width's range to be
        // read back unchanged.
        switch (width_) {
        case 1: n1_[row] = std::int8_t(value); break;
        case 2: n2_[row] = std::int16_t(value); break;
        case 4: n4_[row] = std::int32_t(value); break;
        default: n8_[row] = value; break;
        }
    }

    // Creating the arena is also what marks the column as a text column, because appendNull looks
    // at texts_ to decide between a reference and a number. It must therefore not be called for a
    // numeric column.
    TextArena& arena()
    {
        if (!texts_)
            texts_ = std::make_unique<TextArena>();
        return *texts_;
    }
    bool holdsText() const { return texts_ != nullptr; }
    TextView text(std::uint32_t row) const { return texts_->view(refs_[row]); }
    void setTextRef(std::uint32_t row, std::uint32_t ref) { refs_[row] = ref; }

private:
    void pushNullBit(bool null)
    {
        // A new mask word is needed whenever the row count is a multiple of 64. It starts as zero,
        // so only nulls have to set their bit.
        if ((count_ & 63) == 0)
            nulls_.push_back(0);
        if (null)
            nulls_[count_ >> 6] |= std::uint64_t(1) << (count_ & 63);
        ++count_;
    }
    // The width is chosen once for the whole run. A null cell keeps a leftover number: it reads 0.
    template <typename T>
    void gather(const ChunkedVector<T>& numbers, std::span<const std::uint32_t> rows, std::span<std::int64_t> out) const
    {
        for (std::size_t i = 0; i < rows.size(); ++i)
            out[i] = isNull(rows[i]) ? 0 : std::int64_t(numbers[rows[i]]);
    }
    void pushNumber(std::int64_t value)
    {
        switch (width_) {
        case 1: n1_.push_back(std::int8_t(value)); break;
        case 2: n2_.push_back(std::int16_t(value)); break;
        case 4: n4_.push_back(std::int32_t(value)); break;
        default: n8_.push_back(value); break;
        }
    }

    int width_;
    std::uint32_t count_ = 0;
    ChunkedVector<std::uint64_t> nulls_;
    ChunkedVector<std::int8_t> n1_;
    ChunkedVector<std::int16_t> n2_;
    ChunkedVector<std::int32_t> n4_;
    ChunkedVector<std::int64_t> n8_;
    std::unique_ptr<TextArena> texts_;
    ChunkedVector<std::uint32_t> refs_;
};

namespace {

// Latin-1 bytes go into the arena as they come; WIN1252's 0x80 to 0x9F are other
// characters than Latin-1's, so such a text is kept as UTF-8, as UTF8's are.
std::uint32_t appendWireText(TextArena& arena, std::string_view bytes, fb::WireCharSet set)
{
    switch (set) {
    case fb::WireCharSet::Latin1:
    case fb::WireCharSet::None: return arena.appendBytes(bytes, false);
    case fb::WireCharSet::Win1252:
        // The mask 0xE0 keeps the top three bits, so exactly 0x80 to 0x9F give 0x80. The euro
        // sign, 0x80 in WIN1252, matches and forces the conversion; é, 0xE9, gives 0xE0 and can
        // stay a single byte.
        if (std::none_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0xE0) == 0x80; }))
            return arena.appendBytes(bytes, false);
        return arena.appendUtf8(fb::decodeText(bytes, set).toUtf8().toStdString());
    case fb::WireCharSet::Utf8: break;
    }
    return arena.appendUtf8(bytes);
}

} // namespace

RecordCache::RecordCache(std::vector<ColumnLayout> layouts) : layouts_(std::move(layouts))
{
    for (const ColumnLayout& layout : layouts_) {
        columns_.push_back(std::make_unique<Column>(layout));
        // The arena has to exist before the first row arrives. If that row began with a null,
        // appendNull would otherwise store a number, and the references of later rows would be one
        // position off.
        if (isText(layout.kind))
            columns_.back()->arena();
    }
}

RecordCache::~RecordCache() = default;

// Copies the query's current row, taking query column c for layout c, so both must be in the same
// order. Every column receives exactly one cell, null or not, which keeps row numbers valid across
// all of them.
void RecordCache::appendRow(const fb::Query& query)
{
    const fb::WireCharSet set = query.charSet();
    for (int c = 0; c < int(layouts_.size()); ++c) {
        Column& column = *columns_[std::size_t(c)];
        if (query.isNull(c)) {
            column.appendNull();
            continue;
        }
        const ColumnLayout& layout = layouts_[std::size_t(c)];
        switch (layout.kind) {
        case Kind::Integer:
        case Kind::Decimal: column.appendNumber(query.asInt64(c)); break;
        case Kind::Float: column.appendNumber(std::bit_cast<std::int64_t>(query.asDouble(c))); break;
        case Kind::Boolean: column.appendNumber(query.asBool(c) ? 1 : 0); break;
        case Kind::Date: column.appendNumber(query.asDate(c).toJulianDay()); break;
        case Kind::Time: column.appendNumber(std::get<fb::Time>(query.value(c)).units()); break;
        case Kind::DateTime: column.appendNumber(timestampNumber(std::get<fb::Timestamp>(query.value(c)))); break;
        case Kind::Text:
            // A memo fetched as a blob arrives as raw bytes in the connection's character set, so
            // it goes through the same conversion as an ordinary text and both compare alike
            // afterwards.
            if (layout.fromBlob) {
                const QByteArray bytes = query.blob(c);
                column.appendTextRef(appendWireText(column.arena(), std::string_view(bytes.constData(), std::size_t(bytes.size())), set));
            } else {
                column.appendTextRef(appendWireText(column.arena(), query.text(c), set));
            }
            break;
        case Kind::Binary: {
            const QByteArray bytes = query.blob(c);
            column.appendTextRef(column.arena().appendBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())), false));
            break;
        }
        }
    }
    ++rows_;
}

std::uint32_t RecordCache::appendNullRow()
{
    for (auto& column : columns_)
        column->appendNull();
    // The count before the increment is the new row's number, for the caller to fill in with
    // set().
    return rows_++;
}

bool RecordCache::isNull(std::uint32_t row, int column) const
{
    return columns_[std::size_t(column)]->isNull(row);
}

fb::Value RecordCache::value(std::uint32_t row, int column) const
{
    const Column& c = *columns_[std::size_t(column)];
    // Checked first because a null cell's number or reference is only a placeholder or a leftover.
    if (c.isNull(row))
        return {};
    const ColumnLayout& layout = layouts_[std::size_t(column)];
    switch (layout.kind) {
    case Kind::Integer: return c.number(row);
    case Kind::Decimal: return fb::Decimal{c.number(row), layout.digits};
    case Kind::Float: return std::bit_cast<double>(c.number(row));
    case Kind::Boolean: return c.number(row) != 0;
    case Kind::Date: return QDate::fromJulianDay(c.number(row));
    case Kind::Time: return fb::Time::fromUnits(std::int32_t(c.number(row)));
    case Kind::DateTime: return timestampOf(c.number(row));
    case Kind::Text: return c.text(row).toString();
    case Kind::Binary: {
        const TextView view = c.text(row);
        return fb::Binary{QByteArray(view.bytes.data(), qsizetype(view.bytes.size()))};
    }
    }
    return {};
}

// Reads many cells of a numeric column in one call; `out` needs room for at least rows.size()
// results. Doubles come out as their bit patterns, and a null can't be told from a stored 0 here,
// so isNull has to be asked where that matters.
void RecordCache::numbers(std::span<const std::uint32_t> rows, int column, std::span<std::int64_t> out) const
{
    columns_[std::size_t(column)]->numbers(rows, out);
}

// For text and binary columns only. Ask isNull first: setting a cell to null leaves its old
// reference in place.
TextView RecordCache::text(std::uint32_t row, int column) const
{
    return columns_[std::size_t(column)]->text(row);
}

void RecordCache::set(std::uint32_t row, int column, const fb::Value& value)
{
    Column& c = *columns_[std::size_t(column)];
    // Only the mask changes, which is why every reader has to look at it before the stored value.
    if (fb::isNull(value)) {
        c.setNull(row, true);
        return;
    }
    const Kind kind = layouts_[std::size_t(column)].kind;
    if (kind == Kind::Text) {
        const QString& text = std::get<QString>(value);
        // One character above 0xFF puts the whole text into UTF-8: "café" takes four Latin-1
        // bytes, while "5 €" is stored as UTF-8 because the euro sign is U+20AC. The flag passed
        // on with the bytes tells readers which form they have.
        bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() <= 0xFF; });
        const QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
        // A changed text is appended to the arena and the cell pointed at it; the bytes of the
        // earlier text are not overwritten.
        c.setTextRef(row, c.arena().appendBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())), !latin1));
    } else if (kind == Kind::Binary) {
        const QByteArray& bytes = std::get<fb::Binary>(value).bytes;
        c.setTextRef(row, c.arena().appendBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())), false));
    } else {
        c.setNumber(row, numberOf(kind, value));
    }
    // Cleared last, so that a value of the wrong type, for which std::get throws, leaves a null
    // cell null.
    c.setNull(row, false);
}

int RecordCache::compare(std::uint32_t a, std::uint32_t b, int column) const
{
    const Column& c = *columns_[std::size_t(column)];
    const bool nullA = c.isNull(a);
    const bool nullB = c.isNull(b);
    // Nulls come before every value and tie with each other. sortRun puts them in the same place,
    // and the two must agree.
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    switch (layouts_[std::size_t(column)].kind) {
    case Kind::Float: return order(std::bit_cast<double>(c.number(a)), std::bit_cast<double>(c.number(b)));
    case Kind::Text: return textorder::compare(c.text(a), c.text(b));
    case Kind::Binary: return order(c.text(a).bytes, c.text(b).bytes);
    default: return order(c.number(a), c.number(b));
    }
}

// Texts are keyed eight characters at a time (`depth` counts the chunks);
// every other kind has one exact key.
std::uint64_t RecordCache::sortKey(std::uint32_t row, int column, std::size_t depth) const
{
    const Column& c = *columns_[std::size_t(column)];
    constexpr std::uint64_t sign = std::uint64_t(1) << 63;
    // Called for cells that are not null. Binary values all share the key 0, so they form a single
    // run that sortByWholeValue then puts in order.
    switch (layouts_[std::size_t(column)].kind) {
    case Kind::Text: return textorder::sortKey(c.text(row), depth * 8);
    case Kind::Binary: return 0;
    case Kind::Float: {
        // IEEE order as unsigned: negatives reversed below positives.
        const auto bits = std::uint64_t(c.number(row));
        // For 1.0 the bits 0x3FF0000000000000 become 0xBFF0000000000000, and for -1.0 the inverted
        // bits are 0x400FFFFFFFFFFFFF, so -1.0 sorts below 1.0 as an unsigned number.
        return (bits & sign) ? ~bits : (bits | sign);
    }
    // Flipping the sign bit makes signed order match unsigned order: -1 becomes
    // 0x7FFFFFFFFFFFFFFF, 0 becomes 0x8000000000000000 and 1 comes right after it.
    default: return std::uint64_t(c.number(row)) ^ sign;
    }
}

// What one sorting pass needs to know about a row. The key and null flag are filled in anew by
// each sortRun for its own column and chunk; only the row number lasts from pass to pass.
struct RecordCache::SortItem {
    std::uint64_t key;
    std::uint32_t row;
    bool null;
};

// Sorts by the key of one chunk of one column, then refines each run of equal
// keys: by the next chunk of the same text, by the whole value, or by the next
// column. Each pass reads a row's value once instead of once per comparison.
// Every step is stable, so rows equal in every column keep the given order.
void RecordCache::sortRun(SortItem* begin, SortItem* end, const std::vector<int>& columns, std::size_t index,
                          std::size_t depth) const
{
    const int column = columns[index];
    const Column& c = *columns_[std::size_t(column)];
    const Kind kind = layouts_[std::size_t(column)].kind;
    for (SortItem* item = begin; item != end; ++item) {
        item->null = c.isNull(item->row);
        item->key = item->null ? 0 : sortKey(item->row, column, depth);
    }
    std::stable_sort(begin, end, [](const SortItem& a, const SortItem& b) {
        return a.null != b.null ? a.null : a.key < b.key;
    });
    const bool lastColumn = index + 1 == columns.size();
    for (SortItem* run = begin; run != end;) {
        SortItem* runEnd = run + 1;
        // The null flag is compared along with the key because a real value can have the key 0
        // too, as the smallest 64-bit integer does.
        while (runEnd != end && runEnd->null == run->null && runEnd->key == run->key)
            ++runEnd;
        if (runEnd - run > 1) {
            const bool text = kind == Kind::Text && !run->null;
            // "Anderson A" and "Anderson B" tie on their first eight characters and are separated
            // at depth 1, where the key starts at character 8. Once textorder reports the key as
            // saturated or at the text's end, the whole texts are compared instead of going
            // deeper. A run of nulls has nothing left to refine and moves straight on to the next
            // column.
            if (text && !textorder::keySaturated(run->key) && !textorder::keyReachesEnd(run->key))
                sortRun(run, runEnd, columns, index, depth + 1);
            else if (text || (kind == Kind::Binary && !run->null))
                sortByWholeValue(run, runEnd, columns, index);
            else if (!lastColumn)
                sortRun(run, runEnd, columns, index + 1, 0);
        }
        run = runEnd;
    }
}

// Rows whose keys tie: the full comparison decides (for texts equal letter
// for letter, accents and case), then the next column.
void RecordCache::sortByWholeValue(SortItem* begin, SortItem* end, const std::vector<int>& columns,
                                   std::size_t index) const
{
    const int column = columns[index];
    std::stable_sort(begin, end, [&](const SortItem& a, const SortItem& b) { return compare(a.row, b.row, column) < 0; });
    if (index + 1 == columns.size())
        return;
    // The rows are in order now, so equal ones stand side by side, and each such group is handed
    // to the next column starting again at depth 0.
    for (SortItem* run = begin; run != end;) {
        SortItem* runEnd = run + 1;
        while (runEnd != end && compare(run->row, runEnd->row, column) == 0)
            ++runEnd;
        if (runEnd - run > 1)
            sortRun(run, runEnd, columns, index + 1, 0);
        run = runEnd;
    }
}

void RecordCache::sort(std::vector<std::uint32_t>& rows, const std::vector<int>& columns) const
{
    // sortRun reads columns[0] straight away, so an empty column list must not reach it; the rows
    // then keep their order.
    if (columns.empty() || rows.empty())
        return;
    std::vector<SortItem> items(rows.size());
    std::transform(rows.begin(), rows.end(), items.begin(), [](std::uint32_t row) { return SortItem{0, row, false}; });
    sortRun(items.data(), items.data() + items.size(), columns, 0, 0);
    std::transform(items.begin(), items.end(), rows.begin(), [](const SortItem& item) { return item.row; });
}

// Does the conversion and case folding once for the whole search, so that matches() needn't repeat
// it for each row. The needle fits only the column it was made for, because its kind decides which
// field is filled.
RecordCache::Needle RecordCache::needle(int column, const fb::Value& value, bool caseInsensitive,
                                        bool partial) const
{
    Needle result;
    result.caseInsensitive = caseInsensitive;
    result.partial = partial;
    if (fb::isNull(value)) {
        result.null = true;
        return result;
    }
    const Kind kind = layouts_[std::size_t(column)].kind;
    if (kind == Kind::Text) {
        result.text = std::get<QString>(value);
        result.latin1 = std::all_of(result.text.cbegin(), result.text.cend(),
                                    [](QChar ch) { return ch.unicode() <= 0xFF; });
        // The folded bytes serve the quick comparison with Latin-1 cells. The QString is kept as
        // well, for cells stored as UTF-8.
        if (result.latin1) {
            result.folded = result.text.toLatin1().toStdString();
            if (caseInsensitive)
                for (char& ch : result.folded)
                    ch = char(textorder::foldCase(static_cast<unsigned char>(ch)));
        }
    } else if (kind == Kind::Float) {
        result.real = std::get<double>(value);
    } else if (kind != Kind::Binary) {
        result.integer = numberOf(kind, value);
    }
    return result;
}

bool RecordCache::matches(std::uint32_t row, int column, const Needle& needle) const
{
    const Column& c = *columns_[std::size_t(column)];
    const Kind kind = layouts_[std::size_t(column)].kind;
    // A null cell is found only by a null needle; searching for an empty text doesn't find it.
    if (c.isNull(row))
        return needle.null;
    // In the other direction a null needle is more generous: besides nulls it also finds texts
    // that are empty.
    if (needle.null)
        return kind == Kind::Text && c.text(row).bytes.empty();
    switch (kind) {
    case Kind::Text: {
        const TextView view = c.text(row);
        // With both sides in Latin-1 a byte is a character, so lengths and characters can be
        // compared without building a QString for the row.
        if (!view.utf8 && needle.latin1) {
            const std::string& key = needle.folded;
            // A partial needle has to be a prefix: "Mey" finds "Meyer" since 5 bytes are enough
            // for 3, whereas a full match already fails on the differing lengths. An empty partial
            // needle matches every text that is not null.
            if (needle.partial ? view.bytes.size() < key.size() : view.bytes.size() != key.size())
                return false;
            for (std::size_t i = 0; i < key.size(); ++i) {
                auto ch = static_cast<unsigned char>(view.bytes[i]);
                if (needle.caseInsensitive)
                    ch = textorder::foldCase(ch);
                if (char(ch) != key[i])
                    return false;
            }
            return true;
        }
        const QString text = view.toString();
        const Qt::CaseSensitivity cs = needle.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return needle.partial ? text.startsWith(needle.text, cs) : text.compare(needle.text, cs) == 0;
    }
    case Kind::Float: return std::bit_cast<double>(c.number(row)) == needle.real;
    // needle() stores nothing for a binary value, so there is nothing to compare; only a null can
    // be searched for in such a column.
    case Kind::Binary: return false;
    default: return c.number(row) == needle.integer;
    }
}

} // namespace dataset
