/*
 * Turns the rows of a search dialog into a condition set and tests objects against it.
 * ReadConditionRows fills and checks the rows; MatchesConditionSet then runs per object, fetching
 * the field of each used row through the getter, reducing it to true or false with one of the
 * three row tests and handing the joined 1s and 0s to Calculator. The kind and matchCase of the
 * set must be in place before the rows are read, because they decide whether row texts are
 * lower-cased. The tests lower-case just the object's value, so changing matchCase afterwards
 * would compare unlike texts.
 */
#include "layers/SearchConditionSet.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "common/Calculator.h"
#include "common/Numbers.h"

namespace {

// Writes at most three bytes, so c must lie below 0x10000; LowerSearchText keeps to that by
// copying four-byte characters unchanged. U+0430 becomes D0 B0.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The leading decimal number of a text: optional blanks and sign, digits, one point.
// Thousands commas are not read: the number ends at the first comma. 0 without one.
double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::size_t end = i;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  }
  double value = 0.0;
  // std::from_chars accepts no leading plus, which is why the sign is consumed beforehand. For a
  // lone "." it fails and value stays 0.
  if (end > i) std::from_chars(text.data() + i, text.data() + end, value, std::chars_format::fixed);
  return negative ? -value : value;
}

bool Compare(int op, double field, double value) {
  switch (op) {
    case kOpEqual: return field == value;
    case kOpNotEqual: return field != value;
    case kOpLess: return field < value;
    case kOpGreater: return field > value;
    case kOpLessEqual: return field <= value;
    case kOpGreaterEqual: return field >= value;
    default: return false;
  }
}

}  // namespace

std::string LowerSearchText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A character cut off by the end of the text is copied byte by byte, which keeps the reads of
    // text[i + 1] and text[i + 2] inside the text.
    if (i + length > text.size()) length = 1;
    char32_t c = b;
    if (length == 2) c = ((b & 0x1F) << 6) | (text[i + 1] & 0x3F);
    if (length == 3)
      c = ((b & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
    char32_t lower = c;
    if (length == 1 && c >= 'A' && c <= 'Z') lower = c + 32;
    if (c >= 0xFF21 && c <= 0xFF3A) lower = c + 0x20;  // Ａ-Ｚ
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) lower = c + 0x20;  // Α-Ω
    if (c >= 0x0410 && c <= 0x042F) lower = c + 0x20;  // А-Я
    if (c == 0x0401) lower = 0x0451;                   // Ё
    if (lower == c || length == 4)
      out.append(text.substr(i, length));
    else
      AppendUtf8(lower, out);
    i += length;
  }
  return out;
}

bool TestStringRow(const SearchConditionRow& row, std::string_view value, bool matchCase) {
  // Decided before the match kind is looked at, so all kinds answer alike for an empty value.
  if (value.empty()) return row.text == "\"\"";
  const std::string lowered = matchCase ? std::string() : LowerSearchText(value);
  // v may point into lowered, which therefore has to live as long as v.
  const std::string_view v = matchCase ? value : std::string_view(lowered);
  // UTF-8 matches only on whole characters, so a byte search never splits one.
  switch (row.match) {
    case kMatchStartsWith: return v.starts_with(row.text);
    case kMatchContains: return v.find(row.text) != std::string_view::npos;
    case kMatchEquals: return v == row.text;
    default: return false;
  }
}

bool TestNumericTextRow(const SearchConditionRow& row, std::string_view value) {
  if (value.empty() || IsNumberText(value) != 1) return row.match == kOpNotEqual;
  return Compare(row.match, LeadingNumber(value), LeadingNumber(row.text));
}

bool TestNumericRow(const SearchConditionRow& row, double value) {
  return Compare(row.match, value, LeadingNumber(row.text));
}

bool MatchesConditionSet(const SearchConditionSet& set, const SearchFieldGetter& getter) {
  std::string text;
  int used = 0;
  for (const SearchConditionRow& row : set.rows) {
    if (!row.Used()) continue;
    const std::optional<SearchFieldValue> value = getter(row.item);
    if (!value) continue;
    bool t = false;
    if (set.kind == 1)
      t = TestStringRow(row, value->text, set.matchCase != 0);
    else if (value->isNumber)
      t = TestNumericRow(row, value->number);
    else
      t = TestNumericTextRow(row, value->text);
    const char* word = row.connector == 1 ? "OR" : "AND";
    // From the third term on, everything so far is bracketed first. Results 1, 0, 0 joined by OR,
    // then AND grow as "1", "1 OR 0", "(1 OR 0) AND 0" and give 0; with AND binding first they
    // would give 1.
    if (used >= 2) {
      text.insert(0, 1, '(');
      text.append(")");
    }
    if (used >= 1) {
      text.append(" ");
      text.append(word);
      text.append(" ");
    }
    text.append(t ? "1" : "0");
    // Counts tested rows, not positions: if the first row is skipped, the next tested one opens
    // the expression and its connector is ignored.
    ++used;
  }
  if (used == 0) return false;
  Calculator calc;
  // An expression the evaluator rejects counts as no match.
  return calc.Evaluate(text) && calc.Result() != 0;
}

std::string ReadConditionRows(const std::array<SearchRowInput, kSearchRows>& rows,
                              SearchConditionSet& set) {
  const bool stringSearch = set.kind == 1;
  bool earlierText = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SearchRowInput& in = rows[i];
    SearchConditionRow& row = set.rows[i];
    row.connector = in.connector < 0 ? 0 : in.connector;
    row.item = in.item;
    row.match = in.match;
    row.text = stringSearch && set.matchCase == 0 ? LowerSearchText(in.text) : in.text;
    // A row without text is stored but needs no selections, since Used() is false for it.
    if (in.text.empty()) continue;
    if (in.item < 0) return "検索項目を選択して下さい。";
    if (in.match < 0) return stringSearch ? "一致条件を選択して下さい。" : "演算子を選択して下さい。";
    // The first row with text has nothing before it to join, so a missing connector is accepted
    // there and stays 0.
    if (i > 0 && in.connector < 0 && earlierText) return "AND か OR を選択して下さい。";
    earlierText = true;
  }
  if (!earlierText)
    return stringSearch ? "検索する文字列を入力して下さい。" : "検索する数値を入力して下さい。";
  return {};
}
