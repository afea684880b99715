#include "common/SheetTables.h"

#include <algorithm>

namespace {

// A packed angle is DDD x 1,000,000 + MM x 10,000 + hundredths of seconds. A degree holds
// 360,000 hundredths and a minute 6,000, so taking off the difference for each leaves the
// angle in hundredths of seconds.
constexpr std::int32_t kDegreeUnit = 1000000;
constexpr std::int32_t kMinuteUnit = 10000;
constexpr std::int32_t kDegreeExcess = 640000;
constexpr std::int32_t kMinuteExcess = 4000;
constexpr double kHundredthsPerDegree = 360000.0;

const PackedSheetRecord* FindIn(std::span<const PackedSheetRecord> table, std::int32_t code) {
  auto it = std::find_if(table.begin(), table.end(),
                         [code](const PackedSheetRecord& r) { return r.code == code; });
  return it == table.end() ? nullptr : &*it;
}

// One second-order code and the name of its 1:25,000 sheet, ascending by code.
struct SheetName {
  std::int32_t code;
  const char* name;
};
// No table of the names is publicly reachable, so the program carries none.
constexpr std::span<const SheetName> kSheetNames{};

}  // namespace

std::span<const PackedSheetRecord> SheetTable200000() {
  return {sheet_tables::kSheets200000, static_cast<std::size_t>(sheet_tables::kCount200000)};
}

std::span<const PackedSheetRecord> SheetTable50000() {
  return {sheet_tables::kSheets50000, static_cast<std::size_t>(sheet_tables::kCount50000)};
}

std::span<const PackedSheetRecord> SheetTable25000() {
  return {sheet_tables::kSheets25000, static_cast<std::size_t>(sheet_tables::kCount25000)};
}

const PackedSheetRecord* FindSheet200000(std::int32_t code) { return FindIn(SheetTable200000(), code); }

const PackedSheetRecord* FindSheet25000(std::int32_t code) { return FindIn(SheetTable25000(), code); }

double PackedDmsToDegrees(std::int32_t value) {
  const std::int32_t degrees = value / kDegreeUnit;
  const std::int32_t minutes = value / kMinuteUnit % 100;
  return (value - degrees * kDegreeExcess - minutes * kMinuteExcess) / kHundredthsPerDegree;
}

const char* SheetNameOfMesh(std::int32_t code) {
  auto it = std::lower_bound(kSheetNames.begin(), kSheetNames.end(), code,
                             [](const SheetName& s, std::int32_t c) { return s.code < c; });
  return it != kSheetNames.end() && it->code == code ? it->name : nullptr;
}
