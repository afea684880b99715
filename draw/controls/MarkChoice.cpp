/*
 * Looks codes up for the mark selector, words list items and edits a list of mark rows, with no
 * state of its own.
 */
#include "draw/controls/MarkChoice.h"

#include <cstdio>

#include "draw/MarkManager.h"

MarkListPosition FindMarkInSelector(const MarkManager& marks, int code) {
  // The my-page list is asked first, so a code in both places opens there.
  const int mine = marks.FindMyPageCode(code);
  if (mine >= 0) return {kMyPageIndex, mine};
  int cell = -1;
  const int page = marks.FindMark(code, &cell);
  if (page < 0) return {0, -1};
  return {page, cell};
}

std::string MarkListItemText(const MarkRow& row) {
  char text[32];
  if (row.code < 100) {
    std::snprintf(text, sizeof text, "%02d", row.code);
  } else if (row.code < 1000) {
    std::snprintf(text, sizeof text, "%03d", row.code);
  } else {
    // A name can be longer than the fixed buffer, so this text is built as a string.
    return std::to_string(row.code) + " " + (row.name != nullptr ? row.name : "");
  }
  return text;
}

bool RemoveFirstMarkRow(std::vector<MarkRow>& rows, int code) {
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    if (it->code == code) {
      rows.erase(it);
      return true;
    }
  }
  return false;
}
