#include "raster/ReliefSetting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/Numbers.h"

const std::array<std::uint32_t, 10> ReliefSetting::kDefaultClassColors = {
    0x105985,  // RGB(133,89,16)
    0x127098,  // RGB(152,112,18)
    0x1489AB,  // RGB(171,137,20)
    0x12A8C2,  // RGB(194,168,18)
    0x13C8D7,  // RGB(215,200,19)
    0x12C29F,  // RGB(159,194,18)
    0x10AF68,  // RGB(104,175,16)
    0x0E9C3D,  // RGB(61,156,14)
    0x189218,  // RGB(24,146,24)
    0x238312,  // RGB(18,131,35)
};

namespace {

bool IsClassIndex(int k) { return k >= 0 && k < kReliefCapacity; }

void FillDefaultColours(std::array<std::uint32_t, kReliefCapacity>& colours) {
  colours.fill(0);
  for (std::size_t k = 0; k < ReliefSetting::kDefaultClassColors.size(); ++k) {
    colours[k] = ReliefSetting::kDefaultClassColors[k];
  }
}

std::int32_t RoundHalfAway(double v) { return static_cast<std::int32_t>(std::lround(v)); }

}  // namespace

void ReliefSetting::SetDefaults() {
  shadeFactor = kDefaultShadeFactor;
  shadeScale = kDefaultShadeScale;
  shadePrepStale = false;
  classCount = kDefaultClassCount;
  alpha = kOpaque;
  multi = false;
  quad = false;
  kaisui = true;
  naisui = true;
  waterColor = kDefaultWaterColor;
  inlandWaterColor = kDefaultInlandWaterColor;
  no5AColor = kDefaultNo5AColor;
  FillDefaultColours(classColors);
  classValues.fill(0);
}

void ReliefSetting::Init(int mode, int source) {
  SetDefaults();
  valueMode = mode;
  sourceKind = source;
}

std::string ReliefSetting::FormatClassValue(int k) const {
  if (!IsClassIndex(k)) return {};
  char text[32];
  const auto v = classValues[static_cast<std::size_t>(k)];
  if (valueMode == kTenths) {
    std::snprintf(text, sizeof text, "%0.1f", v / 10.0);
  } else {
    std::snprintf(text, sizeof text, "%d", v);
  }
  return text;
}

bool ReliefSetting::ParseClassValue(int k, const std::string& text) {
  if (!IsClassIndex(k)) return false;
  auto& slot = classValues[static_cast<std::size_t>(k)];
  if (valueMode == kTenths) {
    slot = RoundHalfAway(std::clamp(ReadDouble(text) * 10.0, -2147483648.0, 2147483647.0));
  } else {
    slot = static_cast<std::int32_t>(std::clamp(std::strtoll(text.c_str(), nullptr, 10),
                                                -2147483648LL, 2147483647LL));
  }
  return true;
}

int ReliefSetting::DivideByHistogram(std::span<const std::int64_t> counts, int offset,
                                     std::int64_t total) {
  if (total == 0) return classCount;
  const int bins = static_cast<int>(counts.size());
  int first = -1;
  int last = -1;
  for (int b = 0; b < bins; ++b) {
    if (counts[static_cast<std::size_t>(b)] > 0) {
      if (first < 0) first = b;
      last = b;
    }
  }
  if (first < 0) return classCount;
  const int classes = std::clamp(classCount, 1, kReliefCapacity - 1);
  classValues[static_cast<std::size_t>(classes)] = first - offset;
  std::int64_t cumulative = counts[static_cast<std::size_t>(first)];
  std::int64_t target = total / classes;
  const bool few = last - first < classes;
  int formed = 1;
  int remaining = classes - 1;
  int slot = classes - 1;
  for (int b = first + 1; b < bins && slot >= 1; ++b) {
    const std::int64_t count = counts[static_cast<std::size_t>(b)];
    cumulative += count;
    if (count != 0 && (few || cumulative > target)) {
      classValues[static_cast<std::size_t>(slot)] = b - offset;
      ++formed;
      target = remaining > 0 ? cumulative + (total - cumulative) / remaining : cumulative;
      --remaining;
      --slot;
    }
  }
  classValues[0] = last - offset + 1;
  return formed;
}

void IntervalReliefSetting::SetDefaults() {
  elev = kDefaultElev;
  inter = kDefaultInter;
  classCount = ReliefSetting::kDefaultClassCount;
  alpha = ReliefSetting::kOpaque;
  multi = false;
  quad = false;
  waterColor = ReliefSetting::kDefaultWaterColor;
  FillDefaultColours(classColors);
  classValues.fill(0);
}

void IntervalReliefSetting::FillValues() {
  const int count = std::clamp(classCount, 0, kReliefCapacity - 1);
  for (int k = 0; k <= count; ++k) {
    classValues[static_cast<std::size_t>(k)] =
        RoundHalfAway(static_cast<double>(elev) - static_cast<double>(k) * inter);
  }
}

std::string IntervalReliefSetting::FormatValue(int k) const {
  if (!IsClassIndex(k)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%0.1f", classValues[static_cast<std::size_t>(k)] / 10.0);
  return text;
}
