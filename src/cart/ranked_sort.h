#pragma once

#include <QStringList>

#include <vector>

namespace quillon::cart {

// Puts items in the order of the program's Shell sort by their keys: keys[c][i] is the c-th key
// of item i, compared in turn with textCompare. The result is exactly that sort's, ties
// included (it is not stable): each item is ranked once and the gap passes run on the ranks.
void shellSortByKeys(QStringList& items, const std::vector<QStringList>& keys);

} // namespace quillon::cart
