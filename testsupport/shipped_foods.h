#pragma once
// The foods a data folder is built with, as its food table holds them: what tests of printed words
// feed through report columns, the longest first.
#include <QStringList>

namespace pelmo::test {

// The `count` longest food names of the shipped food table, longest first.
QStringList longestFoodNames(int count);
// The `count` longest units (the first household measure of each food), longest first.
QStringList longestFoodUnits(int count);

} // namespace pelmo::test
