// The condition set of the string and numeric searches: up to six rows, each a test of
// one field against a value, joined by AND or OR strictly from left to right.
//
// The rows of one object are reduced to truth values and the combination is evaluated by
// the numeric evaluator, so ((t1 c2 t2) c3 t3) ... binds AND no tighter than OR.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int kSearchRows = 6;

// Match kinds of the string search and operators of the numeric search.
enum SearchMatch { kMatchStartsWith = 0, kMatchContains = 1, kMatchEquals = 2 };
enum SearchOperator { kOpEqual = 0, kOpNotEqual = 1, kOpLess = 2, kOpGreater = 3,
                      kOpLessEqual = 4, kOpGreaterEqual = 5 };

struct SearchConditionRow {
  int connector = 0;  // 0 AND, 1 OR: joins this row to the rows before it
  int item = -1;      // the field tested; -1 none
  int match = -1;     // SearchMatch or SearchOperator; -1 none
  std::string text;   // the value; lower-cased already in a case-insensitive string search
  bool Used() const { return item >= 0 && match >= 0 && !text.empty(); }
};

struct SearchConditionSet {
  int quiet = 0;
  int kind = 1;  // 1 string search, 0 numeric search
  int matchCase = 0;
  int allLayers = 0;
  std::array<SearchConditionRow, kSearchRows> rows;
};

// The value a row tests for one object: a text (string rows, and numeric rows over
// texts) or a number (numeric values of the object itself); none when the field does not
// exist for the object, which skips the row.
struct SearchFieldValue {
  bool isNumber = false;
  std::string text;
  double number = 0.0;
};
using SearchFieldGetter = std::function<std::optional<SearchFieldValue>(int item)>;

// Lower-cases the letters that have a lower-case form: ASCII, the full-width Latin letters
// and the Greek and Cyrillic capitals of the Japanese character set; UTF-8 in and out.
std::string LowerSearchText(std::string_view text);

// The string row test: an empty value is true only for the row text "" (two double
// quotes); otherwise starts with, contains or equals, after lower-casing the value when
// matchCase is off.
bool TestStringRow(const SearchConditionRow& row, std::string_view value, bool matchCase);

// The numeric row test of a text value: an empty or non-numeric text is true only for
// "≠"; otherwise its leading number, which ends at the first comma.
bool TestNumericTextRow(const SearchConditionRow& row, std::string_view value);
bool TestNumericRow(const SearchConditionRow& row, double value);

// Whether the object whose fields getter returns meets the set (kind decides the row
// test); no row used is no match.
bool MatchesConditionSet(const SearchConditionSet& set, const SearchFieldGetter& getter);

// One row as a search dialog shows it: selections (-1 none) and the typed text.
struct SearchRowInput {
  int connector = -1;
  int item = -1;
  int match = -1;
  std::string text;
};

// Builds the set from the six rows of a search dialog: texts lower-cased in a string
// search without match case, each row with text checked in order. An empty answer means
// the set is ready; otherwise the answer is the message that stops the search.
std::string ReadConditionRows(const std::array<SearchRowInput, kSearchRows>& rows,
                              SearchConditionSet& set);
