// The rules of the mark selector and the my-page editor: where a code stands in the
// selector's pages, how the mark lists word their items, and how the editor's own copy of
// the my-page list changes.
#pragma once

#include <string>
#include <vector>

#include "draw/MarkTables.h"

class MarkManager;

// A page of the selector (0-16 the strips, kMyPageIndex the my-page list) and the item of
// a code on it, -1 when no item is to be selected.
struct MarkListPosition {
  int page = 0;
  int item = -1;
  friend bool operator==(const MarkListPosition&, const MarkListPosition&) = default;
};

// Where the selector opens for code: the my-page list when the code stands in it (its
// first place there), else the code's page and cell; an unlisted code gives page 0 and no
// item.
MarkListPosition FindMarkInSelector(const MarkManager& marks, int code);

// The text of a mark list item: "%02d" below 100, "%03d" from 100 to 999, and "%d %s" with
// the name from 1000.
std::string MarkListItemText(const MarkRow& row);

// Removes the first row that holds code; false when none does.
bool RemoveFirstMarkRow(std::vector<MarkRow>& rows, int code);
