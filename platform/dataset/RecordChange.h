#pragma once

#include "fb/Value.h"

#include <vector>

namespace dataset {

// One pending change of a cached record, as the provider sends it. Values are
// indexed like the columns the records were read with.
struct RecordChange {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Insert;
    std::vector<fb::Value> oldValues;  // as read from the database (Update, Delete)
    std::vector<fb::Value> newValues;  // as they are now (Insert, Update)
};

} // namespace dataset
