#pragma once

#include "dataset/ClientDataSet.h"

#include <functional>
#include <vector>

namespace dataset {

class DataLink;
class Field;

// Relays a data set's notifications to the program (one handler per event,
// as a window sets them) and to every bound widget (its DataLink). Widgets are
// told first, then the program's handler.
class DataSource {
public:
    explicit DataSource(ClientDataSet* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    void SetDataSet(ClientDataSet* dataSet);
    ClientDataSet* DataSet() const { return dataSet_; }
    DataSetState State() const;  // Inactive without a data set

    // The data set changed state (opened, closed, Edit, Insert, back to Browse).
    void SetOnStateChange(std::function<void()> handler);
    // A data change: field null for a new current record or a change of the
    // whole record (open, scroll, refresh, edit begun, post, cancel, delete);
    // otherwise the field whose value was written.
    void SetOnDataChange(std::function<void(Field* field)> handler);
    // Just before the record being edited is stored.
    void SetOnUpdateData(std::function<void()> handler);

private:
    friend class ClientDataSet;
    friend class DataLink;

    // Sent by the data set.
    void activeChanged();
    void dataSetChanged();
    void stateChanged();
    void dataChanged(Field* field);
    void updateData();
    void dataSetDestroyed();

    void addLink(DataLink* link);
    void removeLink(DataLink* link);

    ClientDataSet* dataSet_ = nullptr;
    std::vector<DataLink*> links_;
    std::function<void()> onStateChange_;
    std::function<void(Field*)> onDataChange_;
    std::function<void()> onUpdateData_;
};

} // namespace dataset
