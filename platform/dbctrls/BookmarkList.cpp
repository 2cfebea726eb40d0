/*
 * Keeps the listed records twice: bookmarks_ holds them in the order they were added, marks_ holds
 * one bit for each, so asking whether a record is listed needs no walk through the list. A change
 * has to reach both, or the two would disagree. The data set is fetched from the model on each
 * call that needs it, and null is handled there.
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

// The record's number in the cache and the generation of the records it names.
std::uint32_t rowOf(const dataset::Bookmark& bookmark)
{
    // The narrowing keeps the low half: a key of 0x0000000200000005 gives row 5 here and
    // generation 2 below.
    return std::uint32_t(std::bit_cast<std::uint64_t>(bookmark));
}
std::uint32_t generationOf(const dataset::Bookmark& bookmark)
{
    return std::uint32_t(std::bit_cast<std::uint64_t>(bookmark) >> 32);
}

} // namespace

bool BookmarkList::listed(const dataset::Bookmark& bookmark) const
{
    // Unlike operator[], find adds no entry for an unknown generation; a row beyond the stored
    // words counts as not listed.
    const auto it = marks_.find(generationOf(bookmark));
    const std::uint32_t row = rowOf(bookmark);
    return it != marks_.end() && row / 64 < it->second.size() && (it->second[row / 64] >> (row % 64) & 1);
}

void BookmarkList::mark(const dataset::Bookmark& bookmark, bool listed)
{
    std::vector<std::uint64_t>& bits = marks_[generationOf(bookmark)];
    const std::uint32_t row = rowOf(bookmark);
    // Row 130 is bit 2 of word 2, so the vector must hold three words before the bit is written.
    if (row / 64 >= bits.size())
        bits.resize(row / 64 + 1, 0);
    const std::uint64_t bit = std::uint64_t(1) << (row % 64);
    bits[row / 64] = listed ? bits[row / 64] | bit : bits[row / 64] & ~bit;
}

void BookmarkList::Clear()
{
    bookmarks_.clear();
    marks_.clear();
}

bool BookmarkList::CurrentRowSelected() const
{
    const dataset::Bookmark bookmark = current();
    return !bookmark.IsEmpty() && listed(bookmark);
}

void BookmarkList::SetCurrentRowSelected(bool selected)
{
    const dataset::Bookmark bookmark = current();
    // Leaving when nothing would change keeps duplicates out and ensures that the erase below
    // finds its bookmark, since erasing at end() is undefined.
    if (bookmark.IsEmpty() || CurrentRowSelected() == selected)
        return;
    if (selected) {
        bookmarks_.push_back(bookmark);
    } else {
        bookmarks_.erase(std::find(bookmarks_.begin(), bookmarks_.end(), bookmark));
    }
    mark(bookmark, selected);
}

void BookmarkList::SelectAll()
{
    Clear();
    const dataset::ClientDataSet* dataSet = model_.dataSet();
    if (!dataSet)
        return;
    const int count = dataSet->RecordCount();
    bookmarks_.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row) {
        bookmarks_.push_back(dataSet->BookmarkAt(row));
        mark(bookmarks_.back(), true);
    }
}

std::vector<int> BookmarkList::Positions() const
{
    const dataset::ClientDataSet* dataSet = model_.dataSet();
    // One -1 per bookmark keeps the result as long as the list.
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
