#pragma once

#include <QAbstractListModel>

#include <algorithm>
#include <vector>

// Brings a list model's rows from `current` to `next`, both identified by
// `keyOf`. When the new rows are the old ones with some taken out (a process
// quit, a login item removed), the missing rows are removed one by one and
// the rest are told only when they changed; any other change (a new scan) is
// a reset.
template<typename Row, typename KeyOf, typename RemoveRows, typename ResetRows, typename RowChanged>
void syncRows(std::vector<Row>& current, const std::vector<Row>& next, KeyOf keyOf, RemoveRows removeRows,
              ResetRows resetRows, RowChanged rowChanged)
{
    // Is `next` `current` with rows taken out, in the same order?
    std::vector<bool> kept(current.size(), false);
    std::size_t matched = 0;
    for (std::size_t row = 0; row < current.size() && matched < next.size(); ++row) {
        if (keyOf(current[row]) == keyOf(next[matched])) {
            kept[row] = true;
            ++matched;
        }
    }
    if (matched != next.size()) {
        resetRows([&] { current = next; });
        return;
    }
    for (int row = int(current.size()) - 1; row >= 0; --row) {
        if (!kept[std::size_t(row)])
            removeRows(row, [&] { current.erase(current.begin() + row); });
    }
    for (std::size_t row = 0; row < current.size(); ++row) {
        if (!(current[row] == next[row])) {
            current[row] = next[row];
            rowChanged(int(row));
        }
    }
}
