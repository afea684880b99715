#include "basemaps/kkd/KkdDispSetting.h"

#include <algorithm>
#include <vector>

#include "common/CsvFields.h"
#include "common/Numbers.h"

namespace {

constexpr int kFirstOffSwitch = KkdDispSetting::kMunicipalityNames;
constexpr int kMaxFields = 40;
// A value needs more fields than this to be read at all.
constexpr int kIgnoredFields = 16;
// The switches a shorter value sets.
constexpr int kShortValueSwitches = 17;

// The name switches whose labels may reach beyond their objects.
constexpr int kLabelSwitches[] = {
    KkdDispSetting::kMunicipalityNames, KkdDispSetting::kTownNames,  KkdDispSetting::kRailwayNames,
    KkdDispSetting::kStationNames,      KkdDispSetting::kRoadNames,  KkdDispSetting::kWaterNames,
    KkdDispSetting::kParkNames,         KkdDispSetting::kPublicBuildingNames,
};

}  // namespace

KkdDispSetting::KkdDispSetting() {
  for (int i = 0; i < kFirstOffSwitch; ++i) values[static_cast<std::size_t>(i)] = 1;
}

bool KkdDispSetting::HasLabels() const {
  return std::any_of(std::begin(kLabelSwitches), std::end(kLabelSwitches), [this](int s) { return On(s); });
}

bool KkdDispSetting::NameSwitchesDiffer(const KkdDispSetting& b) const {
  return std::any_of(std::begin(kLabelSwitches), std::end(kLabelSwitches), [&](int s) {
    return values[static_cast<std::size_t>(s)] != b.values[static_cast<std::size_t>(s)];
  });
}

std::string KkdDispSetting::WriteDispValue() const {
  std::string out;
  for (int i = 0; i < kSwitchCount; ++i) {
    if (i > 0) out += ',';
    out += std::to_string(values[static_cast<std::size_t>(i)]);
  }
  return out;
}

bool KkdDispSetting::ReadDispValue(std::string_view value) {
  std::vector<std::string> f;
  const int n = SplitCsvLine(value, kMaxFields, f);
  if (n <= kIgnoredFields) return false;
  auto toInt = [](const std::string& t) {
    return static_cast<std::int32_t>(std::clamp<long long>(ReadLeadingInteger(t), INT32_MIN, INT32_MAX));
  };
  for (int i = 0; i < kShortValueSwitches; ++i) values[static_cast<std::size_t>(i)] = toInt(f[static_cast<std::size_t>(i)]);
  // Lines of 17 or 18 fields come from before the sheet switches: those keep their state.
  if (n >= kSwitchCount) {
    values[kSheetFrames] = toInt(f[kSheetFrames]);
    values[kSheetNames] = toInt(f[kSheetNames]);
  }
  return true;
}
