// The work-file lines of the list windows of a user layer, "AtrListWnd" (attribute list)
// and "CsvListWnd" (joined-table list): where the window stood, whether it was shown, its
// column widths, sort column and direction, the two shared check boxes and the column
// order.
//
// FormatListWindowLine gives the whole line with its line feed; ReadListWindowLine takes
// the values after the equals sign and says which parts were there. A line is used as far
// as its values go: too few for the widths and it is refused, too few for the sort, the
// check boxes or the order and those parts stay unread. The rectangle is in client
// coordinates of the main window; the caller converts and clamps it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kAtrListWndKey = "AtrListWnd";
inline constexpr const char* kCsvListWndKey = "CsvListWnd";
// Values looked at, and the count a line must pass to be read at all. An attribute list
// line of eleven values (three columns with their sort) is the shortest one taken.
inline constexpr int kAtrListWndMaxValues = 80;
inline constexpr int kAtrListWndMinValuesAbove = 10;
// Joined tables can be wide.
inline constexpr int kCsvListWndMaxValues = 4096;
inline constexpr int kCsvListWndMinValuesAbove = 5;

struct ListWindowLine {
  int visible = 0;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  std::vector<int> widths;  // one per column, in column index order
  bool hasSort = false;
  int sortColumn = 0;
  int ascending = 1;
  bool hasChecks = false;
  int check1021 = 0;  // "情報ウィンドウの表示"
  int check1022 = 0;  // "選択データを画面中央に表示"
  std::vector<int> order;  // column indexes in display order; empty when absent
};

// "key=visible,left,top,right,bottom,n,w1,...,wn,sort,ascending,1021,1022,o1,...,on\n"
// (2n + 10 values; the sort, check and order parts are always written).
std::string FormatListWindowLine(std::string_view key, const ListWindowLine& line);

// Reads values (split like a CSV record, at most maxValues of them, each a decimal
// integer). False, leaving line alone, when there are not more than minValuesAbove values,
// when the column count is negative or its widths are not all there.
bool ReadListWindowLine(std::string_view values, int maxValues, int minValuesAbove,
                        ListWindowLine& line);
