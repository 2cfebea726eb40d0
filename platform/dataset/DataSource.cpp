/*
 * Fans one data set's notifications out to a list of links and to optional program handlers. The
 * data set calls the relays once this source is attached; links enter and leave the list through
 * DataLink::SetDataSource and the link's destructor. Nothing here is owned: source, links and data
 * set hold plain pointers, so each destructor must unhook its object from the others.
 */
#include "dataset/DataSource.h"

#include "dataset/DataLink.h"

#include <algorithm>

namespace dataset {

DataSource::DataSource(ClientDataSet* dataSet) { SetDataSet(dataSet); }

DataSource::~DataSource()
{
    if (dataSet_)
        dataSet_->detach(this);
    // The links get no OnActiveChanged here; a null source keeps their own destructors from
    // calling removeLink on a dead object.
    for (DataLink* link : links_)
        link->source_ = nullptr;
}

void DataSource::SetDataSet(ClientDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->detach(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->attach(this);
    // Comes last, so handlers that ask for DataSet() already get the new one.
    activeChanged();
}

DataSetState DataSource::State() const { return dataSet_ ? dataSet_->State() : DataSetState::Inactive; }

void DataSource::SetOnStateChange(std::function<void()> handler) { onStateChange_ = std::move(handler); }
void DataSource::SetOnDataChange(std::function<void(Field*)> handler) { onDataChange_ = std::move(handler); }
void DataSource::SetOnUpdateData(std::function<void()> handler) { onUpdateData_ = std::move(handler); }

// Each relay walks a copy of the links, skipping those a handler unbound
// meanwhile (a handler may create or destroy widgets).
template <typename Handler, typename... Args>
static void tellLinks(const std::vector<DataLink*>& links, Handler DataLink::*handler, Args... args)
{
    for (DataLink* link : std::vector<DataLink*>(links))
        if (std::find(links.begin(), links.end(), link) != links.end() && link->*handler)
            (link->*handler)(args...);
}

void DataSource::activeChanged() { tellLinks(links_, &DataLink::OnActiveChanged); }

void DataSource::dataSetChanged() { tellLinks(links_, &DataLink::OnDataSetChanged); }

void DataSource::stateChanged()
{
    tellLinks(links_, &DataLink::OnStateChanged);
    if (onStateChange_)
        onStateChange_();
}

void DataSource::dataChanged(Field* field)
{
    tellLinks(links_, &DataLink::OnDataChanged, field);
    if (onDataChange_)
        onDataChange_(field);
}

void DataSource::updateData()
{
    tellLinks(links_, &DataLink::OnUpdateData);
    if (onUpdateData_)
        onUpdateData_();
}

void DataSource::dataSetDestroyed()
{
    // Cleared before the links are told, and without detach, since the data set is already going
    // away.
    dataSet_ = nullptr;
    activeChanged();
}

void DataSource::addLink(DataLink* link) { links_.push_back(link); }

void DataSource::removeLink(DataLink* link) { links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end()); }

} // namespace dataset
