#pragma once

#include "fb/Value.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace fb { struct Column; }

namespace dataset {

class ClientDataSet;

// The data type a field reports. Firebird columns map onto a few of these
// (see Field::TypeOf); the others complete the vocabulary the program's
// type-word mapping is written against.
enum class FieldType {
    Unknown,
    String,      // CHAR(n), VARCHAR(n)
    FixedChar,
    WideString,
    Smallint,    // 16-bit integer storage, no decimals
    Integer,     // 32-bit integer storage, no decimals
    Word,
    AutoInc,
    Largeint,    // 64-bit integer storage, no decimals
    Boolean,
    Float,       // DOUBLE PRECISION, FLOAT
    Currency,
    BCD,         // NUMERIC/DECIMAL with 1 to 4 decimals
    FMTBcd,      // NUMERIC/DECIMAL with more than 4 decimals
    Date,
    Time,
    DateTime,    // TIMESTAMP
    Bytes,
    VarBytes,
    Blob,        // any blob but a text blob
    Memo,        // BLOB SUB_TYPE TEXT
    Graphic,
    FmtMemo,
};

// One column of an open ClientDataSet. It reads and writes the current record,
// or, through the ...At(row) accessors, any record by its position in the
// current order (0-based) without moving the cursor and without events: the
// grid model, sums and exports read that way.
//
// Texts follow the regional formats (sys::formats()): decimal comma, dd/MM/yyyy.
// Conversions that fail throw sys::Exception with a Portuguese message.
// Writing needs the data set in Edit or Insert state. An empty text written
// through SetAsString makes the value null, whatever the type.
//
// Field objects live from the data set's Open to its Close; Refresh keeps them.
class Field {
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // How a column that the server describes is reported.
    static FieldType TypeOf(const fb::Column& column);

    const QString& FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    int Index() const { return index_; }  // position in ClientDataSet::Fields()
    ClientDataSet& DataSet() const { return *dataSet_; }
    // Characters of a string column, decimals of a scaled number, 0 otherwise.
    int Size() const { return size_; }
    // Decimals of an exact number (BCD, FMTBcd); 0 for every other type.
    int Digits() const { return digits_; }
    // An integer, exact or floating-point number.
    bool IsNumeric() const;
    // The column is NOT NULL. Reported only: the server is the judge.
    bool Required() const { return required_; }

    // Edit mask as the program stores it ("(00) 0000-0000", "00/00/0000"):
    // "0" a required digit, every other character a literal kept in the value.
    const QString& EditMask() const { return editMask_; }
    void SetEditMask(const QString& mask) { editMask_ = mask; }
    // Money display: DisplayText becomes "R$ 1.234,50".
    bool Currency() const { return currency_; }
    void SetCurrency(bool on) { currency_ = on; }
    // Width in characters, from the column's size.
    int DisplayWidth() const { return displayWidth_; }
    void SetDisplayWidth(int characters) { displayWidth_ = characters; }

    // The current record (in Edit/Insert state, the record being edited).
    bool IsNull() const;
    fb::Value Value() const;  // typed: QString, int64, Decimal, double, QDate, fb::Time, fb::Timestamp, Binary, bool
    QString AsString() const;  // plain text: "1234,5", "05/03/2010"; empty for null
    std::int64_t AsInteger() const;  // 0 for null; scaled numbers rounded
    std::int64_t AsUnits() const;  // exact scaled units at Digits() decimals; 0 for null
    std::int64_t AsUnits(int digits) const;  // units at `digits` decimals; text is parsed
    double AsFloat() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;  // to the millisecond; Value() holds the server's 1/10000 s
    QString DisplayText() const;  // as shown: money text when Currency(), "(BLOB)" for binary blobs
    QString EditText() const;     // as offered for editing: "1234,50" with all decimals

    void SetValue(const fb::Value& value);  // converted to the field's type
    void SetAsString(const QString& text);  // parsed with the regional formats
    void SetAsInteger(std::int64_t value);
    void SetAsUnits(std::int64_t units, int digits);
    void SetAsFloat(double value);
    void SetAsDate(const QDate& date);
    void SetAsDateTime(const QDateTime& value);
    void Clear();  // null

    // Any record by its position in the current order, cursor untouched.
    bool IsNullAt(int row) const;
    fb::Value ValueAt(int row) const;
    QString AsStringAt(int row) const;
    std::int64_t AsIntegerAt(int row) const;
    std::int64_t AsUnitsAt(int row, int digits) const;
    // The units of the records from `first` on, one per element of `units`: AsUnitsAt
    // of each, exact numbers read straight from the cache (for sums over every record).
    void AsUnitsAt(int first, std::span<std::int64_t> units, int digits) const;
    double AsFloatAt(int row) const;
    QDate AsDateAt(int row) const;
    QDateTime AsDateTimeAt(int row) const;
    QString DisplayTextAt(int row) const;
    QString EditTextAt(int row) const;
    // The Latin-1 bytes of a text as the cache keeps them, for scans that would
    // otherwise build a QString per record. Nothing for a null, for a text beyond
    // Latin-1, for another type and for the record being edited: read AsStringAt.
    // The bytes are valid until the data set changes.
    std::optional<std::string_view> Latin1At(int row) const;
    // The texts of AsStringAt and EditTextAt appended to `latin1` as Latin-1 bytes, for
    // writers of bytes walking many records: a cached text or number makes no QString.
    // False, with nothing appended, when the text holds a character beyond Latin-1.
    bool AppendStringAt(int row, QByteArray& latin1) const;
    bool AppendEditTextAt(int row, QByteArray& latin1) const;

private:
    friend class ClientDataSet;
    Field(ClientDataSet* dataSet, int index, const fb::Column& column);

    int currentRow() const;
    fb::Value converted(const fb::Value& value) const;  // to the one value type of the field's type
    fb::Value parsed(const QString& text) const;
    QString textOf(const fb::Value& value, bool allDecimals) const;
    std::int64_t unitsOf(const fb::Value& value, int digits) const;
    bool appendText(int row, bool edit, QByteArray& latin1) const;
    [[noreturn]] void invalidText(const QString& text) const;
    [[noreturn]] void incompatible() const;

    ClientDataSet* dataSet_;
    int index_;
    QString name_;
    FieldType type_;
    int size_ = 0;
    int digits_ = 0;
    bool required_ = false;
    int width_ = 0;  // bytes of an integer or scaled number as stored
    QString editMask_;
    bool currency_ = false;
    int displayWidth_ = 0;
};

} // namespace dataset
