/*
 * Keeps a link's pointer and its source's list in step: the link leaves the old source before
 * joining the new one, and leaves again when destroyed.
 */
#include "dataset/DataLink.h"

#include "dataset/DataSource.h"

namespace dataset {

DataLink::~DataLink()
{
    if (source_)
        source_->removeLink(this);
}

void DataLink::SetDataSource(DataSource* source)
{
    if (source != source_) {
        if (source_)
            source_->removeLink(this);
        source_ = source;
        if (source_)
            source_->addLink(this);
    }
    if (OnActiveChanged)
        OnActiveChanged();
}

ClientDataSet* DataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

} // namespace dataset
