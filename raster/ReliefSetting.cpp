/*
 * Fills the colour classes of a relief with defaults, derives their boundary values and carries
 * them to and from comma-separated work-file lines. n classes have n colours and n + 1 values;
 * DivideByHistogram and, for a positive step, FillValues put the highest value at index 0 and the
 * lowest at index n. SplitReliefFields cuts a line into fields, which the parsers pick by
 * position, so a parser and its print method must change together.
 */
#include "raster/ReliefSetting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/Numbers.h"

// Red is in the low byte: 0x105985 is blue 0x10, green 0x59, red 0x85.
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

// Leaves valueMode and sourceKind alone; Init sets them.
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

// In tenths mode a stored 125 gives 12.5; otherwise the integer is shown as it is. An index
// outside the array gives an empty text.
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
    // Clamped before rounding so that the result fits 32 bits; the text 12.34 is stored as 123.
    slot = RoundHalfAway(std::clamp(ReadDouble(text) * 10.0, -2147483648.0, 2147483647.0));
  } else {
    // Text that does not start with a number gives 0 and still counts as parsed.
    slot = static_cast<std::int32_t>(std::clamp(std::strtoll(text.c_str(), nullptr, 10),
                                                -2147483648LL, 2147483647LL));
  }
  return true;
}

// Splits the occupied bins, from the lowest up, into classes of roughly equal counts; bin b stands
// for the value b - offset. A bin that carries the running sum past target starts the next class,
// and target moves on by an even share of what is left. Counts 4, 3, 2, 1 with total 10, offset 0
// and three classes start with target 3: bin 1 (sum 7) starts a class and sets target 8, bin 2
// (sum 9) starts the last, giving classValues 4, 2, 1, 0. Returns the classes formed and leaves
// classCount unchanged.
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
  // One less than the capacity, because the lowest boundary is written at index classes.
  const int classes = std::clamp(classCount, 1, kReliefCapacity - 1);
  classValues[static_cast<std::size_t>(classes)] = first - offset;
  std::int64_t cumulative = counts[static_cast<std::size_t>(first)];
  std::int64_t target = total / classes;
  // When the range has no more bins than classes, an occupied bin starts its own class whatever
  // the target.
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
  // The top boundary is exclusive, one above the highest occupied bin; the others are the first
  // value of their class.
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

// Steps down from elev by inter, in the tenths FormatValue shows: elev 1000 and inter 50 give
// 1000, 950, 900, shown as 100.0, 95.0, 90.0.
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

// --- Work-file lines ----------------------------------------------------------------------

namespace {

std::int32_t FieldInt(std::span<const std::string> f, int i) {
  const long long v = ReadLeadingInteger(f[static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(std::clamp(v, -2147483648LL, 2147483647LL));
}

std::uint32_t FieldColour(std::span<const std::string> f, int i) {
  return static_cast<std::uint32_t>(FieldInt(f, i));
}

// The parsers ask this before n serves as a loop bound over the fixed-size arrays.
bool IsStoredClassCount(int n) { return n >= 1 && n <= kReliefMaxClasses; }

void AppendInt(std::string& out, long long v) {
  out += std::to_string(v);
  out += ',';
}

void AppendColoursAndValues(std::string& out, const std::array<std::uint32_t, kReliefCapacity>& colours,
                            const std::array<std::int32_t, kReliefCapacity>& values, int n) {
  for (int k = 0; k < n; ++k) AppendInt(out, colours[static_cast<std::size_t>(k)]);
  for (int k = 0; k <= n; ++k) AppendInt(out, values[static_cast<std::size_t>(k)]);
}

void ReadColoursAndValues(std::span<const std::string> f, int colourAt, int n,
                          std::array<std::uint32_t, kReliefCapacity>& colours,
                          std::array<std::int32_t, kReliefCapacity>& values) {
  for (int k = 0; k < n; ++k) colours[static_cast<std::size_t>(k)] = FieldColour(f, colourAt + k);
  for (int k = 0; k <= n; ++k) values[static_cast<std::size_t>(k)] = FieldInt(f, colourAt + n + k);
}

int StoredCount(int classCount) { return std::clamp(classCount, 0, kReliefMaxClasses); }

}  // namespace

// Fields past maxFields are dropped, and an empty value gives no fields at all. A trailing comma
// does give an empty last field: "1,2," has three.
std::vector<std::string> SplitReliefFields(std::string_view value, int maxFields) {
  std::vector<std::string> out;
  while (static_cast<int>(out.size()) < maxFields) {
    const std::size_t comma = value.find(',');
    std::string_view field = value.substr(0, comma);
    while (!field.empty() && (field.back() == '\r' || field.back() == '\n')) field.remove_suffix(1);
    out.emplace_back(field);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  if (out.size() == 1 && out[0].empty()) out.clear();
  return out;
}

// Writes 2n + 6 fields. The count written is the clamped n, so it matches the colours and values
// that follow.
std::string ReliefSetting::PrintWorkLine(const char* key) const {
  const int n = StoredCount(classCount);
  std::string out = std::string(key) + "=";
  AppendInt(out, n);
  AppendInt(out, alpha);
  AppendColoursAndValues(out, classColors, classValues, n);
  AppendInt(out, waterColor);
  AppendInt(out, shadeFactor);
  out += std::to_string(shadeScale);
  out += '\n';
  return out;
}

// False does not mean unchanged: a valid count and the alpha are taken even when the colours and
// values are missing.
bool ReliefSetting::ParseWorkLine(std::span<const std::string> f) {
  const int count = static_cast<int>(f.size());
  if (count < 2) return false;
  const int n = FieldInt(f, 0);
  // A count the record has no room for refuses the line before anything is taken.
  if (!IsStoredClassCount(n)) return false;
  classCount = n;
  alpha = std::clamp(FieldInt(f, 1), 0, kOpaque);
  // For n = 2 the colours are fields 2 and 3 and the values 4 to 6, so 7 fields are needed; fields
  // 7 to 9 are taken only when all three are there.
  if (count < 2 * n + 3) return false;
  ReadColoursAndValues(f, 2, n, classColors, classValues);
  if (count >= 2 * n + 6) {
    waterColor = FieldColour(f, 3 + 2 * n);
    shadeFactor = FieldInt(f, 4 + 2 * n);
    shadeScale = FieldInt(f, 5 + 2 * n);
  }
  return true;
}

// Writes 2n + 17 fields and, unlike PrintWorkLine, no line break at the end.
std::string ReliefSetting::PrintLongWorkLine(const char* key, const DemLegendPlace& legend) const {
  const int n = StoredCount(classCount);
  std::string out = std::string(key) + "=";
  AppendInt(out, n);
  AppendInt(out, alpha);
  AppendInt(out, quad ? 1 : 0);
  AppendInt(out, kaisui ? 1 : 0);
  AppendInt(out, naisui ? 1 : 0);
  AppendColoursAndValues(out, classColors, classValues, n);
  AppendInt(out, waterColor);
  AppendInt(out, inlandWaterColor);
  AppendInt(out, shadeFactor);
  AppendInt(out, shadeScale);
  AppendInt(out, legend.state);
  AppendInt(out, legend.left);
  AppendInt(out, legend.top);
  AppendInt(out, legend.right);
  AppendInt(out, legend.bottom);
  AppendInt(out, multi ? 1 : 0);
  out += std::to_string(no5AColor);
  return out;
}

bool ReliefSetting::ParseLongWorkLine(std::span<const std::string> f) {
  const int count = static_cast<int>(f.size());
  if (count < 5) return false;
  const int n = FieldInt(f, 0);
  if (!IsStoredClassCount(n)) return false;
  classCount = n;
  alpha = std::clamp(FieldInt(f, 1), 0, kOpaque);
  quad = FieldInt(f, 2) != 0;
  kaisui = FieldInt(f, 3) != 0;
  naisui = FieldInt(f, 4) != 0;
  if (count < 2 * n + 6) return false;
  ReadColoursAndValues(f, 5, n, classColors, classValues);
  if (count >= 2 * n + 10) {
    waterColor = FieldColour(f, 6 + 2 * n);
    inlandWaterColor = FieldColour(f, 7 + 2 * n);
    shadeFactor = FieldInt(f, 8 + 2 * n);
    shadeScale = FieldInt(f, 9 + 2 * n);
  }
  // Fields 10 + 2n to 14 + 2n hold the legend place and are passed over here. For n = 10, multi is
  // field 35 and no5AColor field 36, each taken only if the line reaches it.
  if (count >= 2 * n + 16) multi = FieldInt(f, 15 + 2 * n) != 0;
  if (count >= 2 * n + 17) no5AColor = FieldColour(f, 16 + 2 * n);
  return true;
}

std::string IntervalReliefSetting::PrintWorkLine(const char* key, const DemLegendPlace& legend) const {
  const int n = StoredCount(classCount);
  std::string out = std::string(key) + "=";
  for (const long long v : {static_cast<long long>(legend.state), static_cast<long long>(legend.left),
                            static_cast<long long>(legend.top), static_cast<long long>(legend.right),
                            static_cast<long long>(legend.bottom), static_cast<long long>(elev),
                            static_cast<long long>(inter), static_cast<long long>(n),
                            static_cast<long long>(alpha), static_cast<long long>(multi ? 1 : 0),
                            static_cast<long long>(quad ? 1 : 0), static_cast<long long>(waterColor), 0LL, 0LL,
                            0LL}) {
    AppendInt(out, v);
  }
  // This sixteenth field has no comma of its own, because each colour and value below brings one
  // in front; so the line ends without a trailing comma.
  out += '0';
  for (int k = 0; k < n; ++k) out += "," + std::to_string(classColors[static_cast<std::size_t>(k)]);
  for (int k = 0; k <= n; ++k) out += "," + std::to_string(classValues[static_cast<std::size_t>(k)]);
  out += '\n';
  return out;
}

// A refused count leaves the record as it was, but a line of 12 or more fields that is too short
// for its colours and values still sets the fields before them and returns false.
bool IntervalReliefSetting::ParseWorkLine(std::span<const std::string> f) {
  const int count = static_cast<int>(f.size());
  if (count < 12) return false;
  const int n = FieldInt(f, 7);
  if (!IsStoredClassCount(n)) return false;
  elev = FieldInt(f, 5);
  inter = FieldInt(f, 6);
  classCount = n;
  alpha = std::clamp(FieldInt(f, 8), 0, ReliefSetting::kOpaque);
  multi = FieldInt(f, 9) != 0;
  quad = FieldInt(f, 10) != 0;
  waterColor = FieldColour(f, 11);
  // For n = 10 the colours are fields 16 to 25 and the values 26 to 36, 37 fields in all.
  if (count < 2 * n + 17) return false;
  ReadColoursAndValues(f, 16, n, classColors, classValues);
  return true;
}
