/*
 * Tests single records, texts and dates against a search request, without touching layers or
 * selections. Unless case matters, both text matchers lower-case the field themselves but expect
 * the search text already lowered, so a caller looping over records prepares it once. The date
 * functions turn typed text into numbers and reject what they cannot read.
 */
#include "layers/SearchCondition.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "common/CsvFields.h"
#include "common/DateTime.h"
#include "layers/SearchConditionSet.h"

namespace {

// Entry k names field bit k, so the order here must follow the bits.
constexpr std::array<const char*, kKeywordBits> kRoadItemNames = {
    "<User ID>\n", "<路線番号ID>\n", "<路線名>\n",   "<通称名>\n",
    "<事務所名>\n", "<住所>\n",       "<重用路線>\n", "<重用通称名>\n"};
constexpr std::array<const char*, kKeywordBits> kStandardItemNames = {
    "<User ID>\n",        "<タイトル>\n",     "<キーワード>\n",
    "<内容>\n",           "<登録者>\n",       "<画像ファイル名>\n",
    "<リンクファイル名>\n", "<備考>\n"};

// Any mode other than kKeywordEquals means contains, and an empty search text is then found in
// every field.
bool KeywordHit(int mode, std::string_view field, bool matchCase, std::string_view search) {
  const std::string lowered = matchCase ? std::string() : LowerSearchText(field);
  const std::string_view value = matchCase ? field : std::string_view(lowered);
  if (mode == kKeywordEquals) return value == search;
  return value.find(search) != std::string_view::npos;
}

}  // namespace

// Bits 5 (binary 101) with layout 0 give the names at positions 0 and 2, the user id and the
// keyword entry.
std::string KeywordItemNames(int bits, int layout) {
  const auto& names = layout == 0 ? kStandardItemNames : kRoadItemNames;
  std::string out;
  for (int bit = 0; bit < kKeywordBits; ++bit) {
    if ((bits & (1 << bit)) != 0) out += names[static_cast<std::size_t>(bit)];
  }
  return out;
}

bool MatchesKeywordText(const SearchCondition& request, const GENATR& record, int layerLayout,
                        std::string_view loweredSearch) {
  // The user id bit alone leaves no text to test, so the answer is false.
  if ((request.target & ~kKeywordUserIdBit) == 0 || layerLayout != request.layout) return false;
  const bool matchCase = request.matchCase != 0;
  const auto hit = [&](std::string_view field) {
    return KeywordHit(request.matchMode, field, matchCase, loweredSearch);
  };
  for (int bit = 1; bit < kKeywordBits; ++bit) {
    if ((request.target & (1 << bit)) == 0) continue;
    if (bit == kKeywordListBit) {
      std::vector<std::string> parts;
      // Each list entry is tested by itself, so in equals mode "b" matches the list "a,b", which
      // the whole field would not.
      SplitCsvToVector(record.fields[static_cast<std::size_t>(bit - 1)], parts);
      if (std::any_of(parts.begin(), parts.end(), hit)) return true;
    } else if (bit == kKeywordPairBit) {
      if (hit(record.fields[6]) || hit(record.fields[7])) return true;
    } else if (hit(record.fields[static_cast<std::size_t>(bit - 1)])) {
      return true;
    }
  }
  return false;
}

bool MatchesTextObject(const SearchCondition& request, std::string_view text,
                       std::string_view loweredSearch) {
  // This must come first: starts_with and find both succeed for an empty search text and would
  // match every object.
  if (loweredSearch.empty()) return text.empty();
  const std::string lowered = request.matchCase != 0 ? std::string() : LowerSearchText(text);
  const std::string_view value = request.matchCase != 0 ? text : std::string_view(lowered);
  switch (request.matchMode) {
    case kMatchStartsWith: return value.starts_with(loweredSearch);
    case kMatchContains: return value.find(loweredSearch) != std::string_view::npos;
    case kMatchEquals: return value == loweredSearch;
    default: return false;
  }
}

bool DateInRange(std::string_view date, std::string_view first, std::string_view second) {
  const int day = DateTextToYmd(date);
  const int a = DateTextToYmd(first);
  const int b = DateTextToYmd(second);
  if (day == 0 || a == 0 || b == 0) return false;
  // Ordering the bounds lets 20240331 and 20240301 still include 20240310.
  return day >= std::min(a, b) && day <= std::max(a, b);
}

bool ReadCalendarStart(std::string_view text, int& year, int& month, int& day) {
  if (text.size() >= kCalendarStartTextBytes) return false;
  int parts[3] = {0, 0, 0};
  std::size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    const std::string_view stops = k < 2 ? "/:-" : " T";
    // Without a further separator the part runs to the end of the text. "2024/3/5 10:00" yields
    // 2024, 3 and 5, and the time is ignored.
    const std::size_t end = std::min(text.find_first_of(stops, pos), text.size());
    const std::string_view part = text.substr(pos, end - pos);
    if (part.empty()) return false;
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), parts[k]);
    // Rejects overflow and trailing characters, such as "3x".
    if (ec != std::errc() || ptr != part.data() + part.size()) return false;
    // A year or month must be followed by a separator; otherwise pos would pass the end and the
    // next substr would throw.
    if (k < 2 && end >= text.size()) return false;
    pos = end + 1;
  }
  // The outputs are set before the range test, so 2024/13/1 answers false yet leaves month at 13.
  year = parts[0];
  month = parts[1];
  day = parts[2];
  constexpr int kLastMonth = 12;
  constexpr int kLastDay = 31;
  return year > 0 && month >= 1 && month <= kLastMonth && day >= 1 && day <= kLastDay;
}
