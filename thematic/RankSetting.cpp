/*
 * Fills a class record's defaults, turns the texts of its class values into numbers, and finds the
 * range class of a number. PrepareKeyValues has to run again after a key's field, the class values
 * or count change, since nothing here refreshes the numeric arrays otherwise.
 */
#include "thematic/RankSetting.h"

#include <span>

#include "common/ColorRamp.h"
#include "common/Numbers.h"

namespace {

// The attribute-table fields that hold integers (the object number and the style values)
// and measures, by layer geometry.
bool IsIntegerField(int field, bool polygon) {
  if (field == 0 || field == 10 || field == 11) return true;
  return polygon && (field == 12 || field == 13);
}

bool IsRealField(int field, bool polygon) {
  return polygon ? (field == 14 || field == 15) : field == 12;
}

}  // namespace

RankSetting::RankSetting() {
  MakeColorRamp(kRampFirst, kRampLast, std::span<std::uint32_t>(colors.data(), kDefaultCount));
}

void RankSetting::SetDefaults(bool polygon) {
  *this = RankSetting{};
  if (polygon) style = 0;
}

void RankSetting::PrepareKeyValues(int key, bool polygon) {
  const int field = key == 1 ? item1 : item2;
  std::int32_t& kind = key == 1 ? keyKind1 : keyKind2;
  const std::array<std::string, kMaxUniqueClasses>& values = key == 1 ? values1 : values2;
  kind = IsIntegerField(field, polygon) ? kKeyInteger : IsRealField(field, polygon) ? kKeyReal : kKeyText;
  // count can be set freely, so it is held to the array size before it limits the loop.
  const int n = count < 0 ? 0 : count > kMaxUniqueClasses ? kMaxUniqueClasses : count;
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<std::size_t>(i);
    if (kind == kKeyInteger) {
      (key == 1 ? valueInts1 : valueInts2)[c] = ClampToInt(ReadLeadingInteger(values[c]));
    } else if (kind == kKeyReal) {
      (key == 1 ? valueReals1 : valueReals2)[c] = ReadDouble(values[c]);
    }
  }
}

int RankSetting::RangeClassOf(double value) const {
  if (count < 1 || count > kMaxRangeClasses || value == kNoNumber) return -1;
  // Goes from the lowest boundary up, so the first one above value is the top of its class. With
  // bounds 10, 5, 0 and count 2, 5 gives class 0 and 4 gives class 1; NaN fails every comparison
  // and ends at -1.
  for (int i = count; i >= 0; --i) {
    if (bounds[static_cast<std::size_t>(i)] > value) return i == count ? -1 : i;
  }
  return value == bounds[0] ? 0 : -1;
}

void RankSetting::SpreadRangeStyles() {
  const int n = count < 0 ? 0 : count > kMaxRangeClasses ? kMaxRangeClasses : count;
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<std::size_t>(i);
    styles[c] = style;
    colors2[c] = color2;
    styles2[c] = style2;
  }
}
