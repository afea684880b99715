// Sorting the rows of the attribute list and the search result list by one column.
//
// Every sort is a complete ordering: rows with equal keys are ordered by object index (in
// the road-route layout first by the route-number identifier), and a descending sort
// reverses the key comparisons and the tie-breaks alike, so that the same column sorted
// twice in the same direction always gives the same order.
//
// Keys that need parsing (numbers, dates, route numbers, comma-separated values, CP932
// bytes of texts) are computed once per row into a key array before the sort and compared
// from there; the context that holds them lives only for one sort.
#pragma once

#include <vector>

#include "attributes/AttrListLayout.h"

class Gen;

// Sorts rows by column of the layer's list (the numbering of AttrListColumns) in the
// direction given. Nothing happens for a column outside the layer's columns, and for the
// attribute layouts 2 and 3.
void SortListRows(const Gen& layer, std::vector<AttrListEntry>& rows, int column, bool ascending);

// The sorts of each layout; the column is that of the list.
void SortAttrRows(const Gen& layer, std::vector<AttrListEntry>& rows, int column, bool ascending);
void SortRoadRows(const Gen& layer, std::vector<AttrListEntry>& rows, int column, bool ascending);
// A text-field column (2 to 10) of the standard layout: numerically when every non-empty
// value of the field in the layer is a number and one is (an empty value counts as 1e-12,
// so it sorts after zero and negative values and before positive ones); otherwise the
// registration and update dates as YYYYMMDD; otherwise the texts' CP932 bytes compared as
// unsigned values, a prefix first.
void SortAttrRowsByText(const Gen& layer, std::vector<AttrListEntry>& rows, int column,
                        bool ascending);
