#pragma once

#include "dataset/RecordChange.h"
#include "fb/Value.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace dataset {

// A pending change of one cached record.
struct PendingChange {
    std::uint32_t row;
    RecordChange::Kind kind;
    std::vector<fb::Value> oldValues;  // as read from the database
    QString refusal;                   // the server's reason; such a change waits until it is stored again
};

// The record set's changes not yet stored, in the order they were made: at most one
// per cached row (an edit of an inserted record stays its insert).
class ChangeLog {
public:
    using Changes = std::vector<PendingChange>;

    PendingChange* of(std::uint32_t row);
    const PendingChange* of(std::uint32_t row) const;
    bool holds(std::uint32_t row) const { return of(row) != nullptr; }

    void add(PendingChange change) { changes_.push_back(std::move(change)); }
    void erase(const PendingChange* change);
    void clear() { changes_.clear(); }

    bool empty() const { return changes_.empty(); }
    int size() const { return int(changes_.size()); }
    Changes::const_iterator begin() const { return changes_.begin(); }
    Changes::const_iterator end() const { return changes_.end(); }
    Changes::const_reverse_iterator rbegin() const { return changes_.rbegin(); }
    Changes::const_reverse_iterator rend() const { return changes_.rend(); }

private:
    Changes changes_;
};

}  // namespace dataset
