/*
 * Writes a list window's state as one comma-separated line and reads such values back. The column
 * count is taken from the widths and fixes the position of everything behind them, so writer and
 * reader must keep the same sequence. The reader takes each later part only when enough values are
 * there.
 */
#include "attributes/ListWindowLine.h"

#include <cstdio>

#include "common/CsvFields.h"
#include "common/Numbers.h"

namespace {

// Values before the widths: visible, the rectangle and the column count.
constexpr int kHeadValues = 6;
constexpr int kCountValue = 5;

int Int(const std::string& text) { return static_cast<int>(ReadLeadingInteger(text)); }

void AppendInt(std::string& out, const char* format, int v) {
  char text[24];
  std::snprintf(text, sizeof text, format, v);
  out += text;
}

}  // namespace

std::string FormatListWindowLine(std::string_view key, const ListWindowLine& line) {
  std::string out(key);
  char head[96];
  std::snprintf(head, sizeof head, "=%d,%d,%d,%d,%d,", line.visible, line.left, line.top,
                line.right, line.bottom);
  out += head;
  AppendInt(out, "%d,", static_cast<int>(line.widths.size()));
  for (int width : line.widths) AppendInt(out, "%d,", width);
  char tail[64];
  std::snprintf(tail, sizeof tail, "%d,%d,%d,%d", line.sortColumn, line.ascending,
                line.check1021, line.check1022);
  out += tail;
  // Needs one entry per width: with fewer, the reader finds the line too short and drops the
  // order.
  for (int index : line.order) AppendInt(out, ",%d", index);
  out += '\n';
  return out;
}

bool ReadListWindowLine(std::string_view values, int maxValues, int minValuesAbove,
                        ListWindowLine& line) {
  std::vector<std::string> v;
  const int count = SplitCsvLine(values, maxValues, v);
  if (count <= minValuesAbove || count < kHeadValues) return false;
  const long long n = ReadLeadingInteger(v[kCountValue]);
  // A count that the values cannot hold is refused before anything is sized by it.
  if (n < 0 || n + kHeadValues > count) return false;
  const int columns = static_cast<int>(n);
  // Filled aside and moved into line at the end, so a refused line changes nothing for the caller.
  ListWindowLine read;
  read.visible = Int(v[0]);
  read.left = Int(v[1]);
  read.top = Int(v[2]);
  read.right = Int(v[3]);
  read.bottom = Int(v[4]);
  for (int k = 0; k < columns; ++k) read.widths.push_back(Int(v[kHeadValues + k]));
  // With three columns, 11 values reach the sort pair (indexes 9 and 10), 13 the check boxes and
  // 16 the order. Parts not reached keep their defaults.
  if (count >= columns + 8) {
    read.hasSort = true;
    read.sortColumn = Int(v[columns + 6]);
    read.ascending = Int(v[columns + 7]);
  }
  if (count >= columns + 10) {
    read.hasChecks = true;
    read.check1021 = Int(v[columns + 8]);
    read.check1022 = Int(v[columns + 9]);
  }
  if (count >= 2 * columns + 10) {
    for (int k = 0; k < columns; ++k) read.order.push_back(Int(v[columns + 10 + k]));
  }
  line = std::move(read);
  return true;
}
