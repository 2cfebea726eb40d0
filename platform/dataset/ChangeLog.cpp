/*
 * Finds a pending change by its cached row with a linear search, and erases one by its address,
 * which holds only until the log next changes size.
 */
#include "dataset/ChangeLog.h"

#include <algorithm>

namespace dataset {

PendingChange* ChangeLog::of(std::uint32_t row)
{
    const auto it
        = std::find_if(changes_.begin(), changes_.end(), [&](const PendingChange& p) { return p.row == row; });
    return it == changes_.end() ? nullptr : &*it;
}

const PendingChange* ChangeLog::of(std::uint32_t row) const
{
    return const_cast<ChangeLog*>(this)->of(row);
}

void ChangeLog::erase(const PendingChange* change)
{
    changes_.erase(changes_.begin() + (change - changes_.data()));
}

}  // namespace dataset
