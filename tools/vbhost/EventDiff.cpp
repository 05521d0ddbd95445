// SPDX-License-Identifier: MIT
#include "EventDiff.h"

#include <algorithm>

// Fills a table of longest common lengths for the tails of both lists, then walks both lists from
// the front. Each step passes a matching pair, names the log's event as missing or names the new
// event as extra, and the walk ends when both lists are used up. If one list is empty, each event
// of the other becomes a difference.
std::vector<EventDifference> EventDiff::Compare(const std::vector<int>& logged, const std::vector<int>& got)
{
    const size_t rows = logged.size();
    const size_t columns = got.size();
    // common[row][column]: the longest common sequence of the two tails.
    std::vector<std::vector<size_t>> common(rows + 1, std::vector<size_t>(columns + 1, 0));
    // Backwards, since a cell needs those below and to the right of it.
    for (size_t row = rows; row-- > 0;) {
        for (size_t column = columns; column-- > 0;) {
            common[row][column] = logged[row] == got[column]
                ? common[row + 1][column + 1] + 1
                : std::max(common[row + 1][column], common[row][column + 1]);
        }
    }
    std::vector<EventDifference> differences;
    size_t row = 0;
    size_t column = 0;
    bool loggedBeforeMissing = false;
    bool gotBeforeExtra = false;
    // A repeat of the event before it, which leaving out loses nothing.
    auto loggedRepeat = [&] {
        // With logged 1,1,2,1,3 and got 1,1,3, index 1 can be dropped and two more events still
        // match, so the loss is named there and not at index 3.
        return row > 0 && row < rows && !loggedBeforeMissing && logged[row] == logged[row - 1]
            && common[row + 1][column] == common[row][column];
    };
    auto gotRepeat = [&] {
        return column > 0 && column < columns && !gotBeforeExtra && got[column] == got[column - 1]
            && common[row][column + 1] == common[row][column];
    };
    while (row < rows || column < columns) {
        const bool same = row < rows && column < columns && logged[row] == got[column];
        // A matching pair is still held back when either side is a repeat that can be dropped.
        if (same && !loggedRepeat() && !gotRepeat()) {
            ++row;
            ++column;
            loggedBeforeMissing = gotBeforeExtra = false;
        } else if (row < rows
            && (column == columns || loggedRepeat()
                || (!gotRepeat() && common[row + 1][column] >= common[row][column + 1]))) {
            EventDifference difference;
            difference.missing = true;
            difference.logged = row;
            difference.type = logged[row];
            differences.push_back(difference);
            ++row;
            loggedBeforeMissing = true;
        } else {
            EventDifference difference;
            difference.logged = row;
            difference.got = column;
            difference.type = got[column];
            differences.push_back(difference);
            ++column;
            gotBeforeExtra = true;
        }
    }
    return differences;
}
