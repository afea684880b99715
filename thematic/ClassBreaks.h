// Class breaks: the boundaries of the colour classes of one numeric field, computed from the
// field's values alone, so that a dialog, a settings reader and a test all get the same
// numbers.
//
// Boundaries are listed largest first, classCount + 1 of them, as the classification record
// keeps them: boundary 0 is the top of class 0 and boundary classCount the bottom of the
// last class.
#pragma once

#include <span>
#include <vector>

// The most classes a classification by value ranges holds.
inline constexpr int kMaxRangeClasses = 20;

// Equal intervals between the smallest value rounded down and the largest rounded up to
// whole numbers: boundary i is max - (i / n)·(max - min), the first exactly max and the last
// exactly min. Values that are not finite are left out; with none left both ends are 0. A
// class count outside 1 to kMaxRangeClasses gives no boundaries.
std::vector<double> EqualIntervalBreaks(std::span<const double> values, int classCount);
