#pragma once

#include "dataset/ClientDataSet.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace dbctrls {

class DataSetModel;

// A grid's selected rows: bookmarks of records, kept in the order they were added
// (a walk from the first record adds them in the data set's order). The program
// fills it by marking the current record and reads it back by moving to each one.
class BookmarkList {
public:
    explicit BookmarkList(const DataSetModel& model) : model_(model) {}

    void Clear();
    int Count() const { return int(bookmarks_.size()); }
    const dataset::Bookmark& operator[](int i) const { return bookmarks_.at(std::size_t(i)); }
    auto begin() const { return bookmarks_.begin(); }
    auto end() const { return bookmarks_.end(); }

    // Whether the data set's current record is in the list; setting adds or removes it.
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool selected);
    // Every record of the data set, in its current order, without moving the cursor.
    void SelectAll();
    // The 0-based position of each listed record in the data set's current order, in
    // the list's order (-1 for one no longer there).
    std::vector<int> Positions() const;

private:
    dataset::Bookmark current() const;  // empty without a current record

    bool listed(const dataset::Bookmark& bookmark) const;
    void mark(const dataset::Bookmark& bookmark, bool listed);

    const DataSetModel& model_;
    std::vector<dataset::Bookmark> bookmarks_;
    // The same bookmarks for a quick lookup: per generation of the records, a bit a record.
    std::unordered_map<std::uint32_t, std::vector<std::uint64_t>> marks_;
};

} // namespace dbctrls
