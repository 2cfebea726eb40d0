#pragma once

#include <functional>

namespace dataset {

class ClientDataSet;
class DataSource;
class Field;

// A bound widget's connection to a DataSource. The widget sets the handlers it
// needs; the link detaches itself when destroyed, and forgets a data source
// that is destroyed first.
class DataLink {
public:
    DataLink() = default;
    ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    // Also calls OnActiveChanged, so the widget shows the new source at once.
    void SetDataSource(DataSource* source);
    DataSource* GetDataSource() const { return source_; }
    ClientDataSet* DataSet() const;  // null without a source or data set

    // The data set opened or closed, or the source or its data set was
    // replaced: every Field pointer held so far is void.
    std::function<void()> OnActiveChanged;
    // Records were added, removed, reordered or read again (row count and
    // positions may differ); a data change for the current record follows.
    std::function<void()> OnDataSetChanged;
    std::function<void()> OnStateChanged;
    // Field null: the current record is another one or changed as a whole;
    // otherwise that field's value was written.
    std::function<void(Field* field)> OnDataChanged;
    // The record is about to be stored: put any pending editor text into the
    // field now (throw to refuse, e.g. an incomplete mask).
    std::function<void()> OnUpdateData;

private:
    friend class DataSource;
    DataSource* source_ = nullptr;
};

} // namespace dataset
