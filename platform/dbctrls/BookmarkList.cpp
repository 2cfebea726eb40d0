/*
 * Keeps the selection twice: a vector holds the order of adding, and a hash set of the bookmarks'
 * 64 bits answers whether a record is selected. Each change must reach both, or lookups and walks
 * would disagree. The current record is asked of the model's data set at each call, and without
 * one the bookmark is empty and marking does nothing.
 */
#include "dbctrls/BookmarkList.h"

#include "dbctrls/DataSetModel.h"

#include <algorithm>
#include <bit>
#include <type_traits>

namespace dbctrls {

namespace {

// A bookmark is a small value naming one record; its bytes serve as the lookup key.
static_assert(sizeof(dataset::Bookmark) == sizeof(std::uint64_t)
              && std::is_trivially_copyable_v<dataset::Bookmark>);

std::uint64_t keyOf(const dataset::Bookmark& bookmark)
{
    return std::bit_cast<std::uint64_t>(bookmark);
}

} // namespace

void BookmarkList::Clear()
{
    bookmarks_.clear();
    keys_.clear();
}

bool BookmarkList::CurrentRowSelected() const
{
    const dataset::Bookmark bookmark = current();
    return !bookmark.IsEmpty() && keys_.count(keyOf(bookmark)) > 0;
}

void BookmarkList::SetCurrentRowSelected(bool selected)
{
    const dataset::Bookmark bookmark = current();
    // Leaving when the state already matches keeps duplicates out of the vector, and guarantees
    // that the find below succeeds, as erasing end() would be undefined.
    if (bookmark.IsEmpty() || CurrentRowSelected() == selected)
        return;
    if (selected) {
        bookmarks_.push_back(bookmark);
        keys_.insert(keyOf(bookmark));
    } else {
        bookmarks_.erase(std::find(bookmarks_.begin(), bookmarks_.end(), bookmark));
        keys_.erase(keyOf(bookmark));
    }
}

void BookmarkList::SelectAll()
{
    Clear();
    const dataset::ClientDataSet* dataSet = model_.dataSet();
    if (!dataSet)
        return;
    const int count = dataSet->RecordCount();
    bookmarks_.reserve(std::size_t(count));
    keys_.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row) {
        bookmarks_.push_back(dataSet->BookmarkAt(row));
        keys_.insert(keyOf(bookmarks_.back()));
    }
}

std::vector<int> BookmarkList::Positions() const
{
    const dataset::ClientDataSet* dataSet = model_.dataSet();
    // The result has one entry per bookmark even without a data set.
    if (!dataSet)
        return std::vector<int>(bookmarks_.size(), -1);
    return dataSet->PositionsOf(bookmarks_);
}

dataset::Bookmark BookmarkList::current() const
{
    const dataset::ClientDataSet* dataSet = model_.dataSet();
    return dataSet ? dataSet->GetBookmark() : dataset::Bookmark();
}

} // namespace dbctrls
