/*
 * Keeps the display switches and the relief shared by the open layers, and turns their elevation
 * grids into cell colours. Settings arrive as defaults, a relief record or a text value and are
 * stored without touching a cell. setSalDemRank fits the class boundaries to the data, and
 * ShadeSalElevation then has the layers shade and colour themselves. The relief's shadePrepStale
 * flag links the two stages: SetReliefSetting raises it when the shade scale changes, and shading
 * values are recomputed only while it is set. The point and rectangle queries read the grids
 * directly and need no earlier colouring.
 */
#include "basemaps/sal/SalBackground.h"

#include <algorithm>
#include <cstdio>

#include "common/CsvFields.h"
#include "common/Messages.h"
#include "common/Numbers.h"

namespace {

// Indexed by the SalDispSetting switch constants: boundaries, railways, roads and water start on,
// the mesh and the name switches start off.
constexpr std::array<std::int32_t, SalDispSetting::kSwitches> kDefaultSwitches = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kDispFields = 40;
constexpr int kReliefFields = 80;
constexpr int kMinReliefFields = 5;
// The histogram of the class boundaries: -100 to 3899 m.
constexpr int kHistogramBins = 4000;
// Added to an elevation to get its bin: -100 m falls in bin 0 and 3899 m in bin 3999, the last
// one.
constexpr int kHistogramOffset = 100;

}  // namespace

void SalDispSetting::SetDefaults() {
  switches = kDefaultSwitches;
  lineColour = 0;
  lineStyle = 1;
  thirdColour = 0xC0C0C0;
  // The unit and the data coloured are fixed for this background; the defaults keep them.
  relief.Init(ReliefSetting::kWholeMetres, ReliefSetting::kSourceDigitalMap25000);
}

bool SalDispSetting::HasLabels() const {
  for (int i : {kFacilityNames, kPlaceNames, kMunicipalityNames, kLineNames, kStationNames, kRoadNames, kRiverNames}) {
    if (On(i)) return true;
  }
  return false;
}

// The defaults print as "1,1,1,1,0,0,0,0,0,0,0,0", twelve fields, which is the least ReadDispValue
// accepts.
std::string SalDispSetting::PrintDispValue() const {
  std::string out;
  for (int i = 0; i < kSwitches; ++i) {
    if (i > 0) out += ',';
    out += std::to_string(switches[static_cast<std::size_t>(i)]);
  }
  return out;
}

bool SalDispSetting::ReadDispValue(std::string_view value) {
  std::vector<std::string> f;
  const int n = SplitCsvLine(value, kDispFields, f);
  // The count is tested before the first assignment, so a short line leaves the old switches
  // whole.
  if (n < kSwitches) return false;
  for (int i = 0; i < kSwitches; ++i) {
    switches[static_cast<std::size_t>(i)] =
        static_cast<std::int32_t>(std::clamp(ReadLeadingInteger(f[static_cast<std::size_t>(i)]), -2147483647LL, 2147483647LL));
  }
  // The transparency is optional: a line of exactly twelve fields keeps the present one. A
  // negative value becomes 0 and one that is too large becomes fully opaque.
  if (n > kSwitches) {
    relief.alpha = static_cast<int>(std::clamp(ReadLeadingInteger(f[kSwitches]), 0LL,
                                               static_cast<long long>(ReliefSetting::kOpaque)));
  }
  return true;
}

SalBackground::SalBackground() = default;

void SalBackground::ResetDisplaySetting() {
  // The relief's own defaults may not match this background's unit and data source, so both are
  // saved here and put back after SetDefaults.
  const int mode = setting_.relief.valueMode;
  const int source = setting_.relief.sourceKind;
  setting_.switches = kDefaultSwitches;
  setting_.lineColour = 0;
  setting_.lineStyle = 1;
  setting_.thirdColour = 0xC0C0C0;
  setting_.relief.SetDefaults();
  setting_.relief.valueMode = mode;
  setting_.relief.sourceKind = source;
  shadingComputed_ = false;
}

bool SalBackground::SetReliefSetting(const ReliefSetting& relief) {
  if (relief.classCount < 1 || relief.classCount > kReliefMaxClasses) return false;
  ReliefSetting& current = setting_.relief;
  // These two are copied before the comparison so that a change in them alone is stored but
  // returns false, sparing the caller a recolouring.
  current.alpha = relief.alpha;
  current.quad = relief.quad;
  if (current == relief) return false;
  // Must be read before the assignment below overwrites the old scale. When only colours or
  // boundaries changed, the stored shading values can be used again.
  const bool scaleChanged = current.shadeScale != relief.shadeScale;
  current = relief;
  current.shadePrepStale = scaleChanged;
  return true;
}

bool SalBackground::ReadReliefWorkLine(std::string_view value) {
  std::vector<std::string> f;
  // Too few fields counts as nothing to read, not as a refusal: the relief stays as it is.
  if (SplitCsvLine(value, kReliefFields, f) < kMinReliefFields) return true;
  ReliefSetting read;
  read.Init(ReliefSetting::kWholeMetres, ReliefSetting::kSourceDigitalMap25000);
  if (!read.ParseWorkLine(f)) {
    const long long n = ReadLeadingInteger(f[0]);
    return n >= 1 && n <= kReliefMaxClasses;  // a short line is passed over, a bad count refused
  }
  // The result is dropped because false here can simply mean that the line equals the present
  // relief.
  SetReliefSetting(read);
  return true;
}

// Counts the elevations of all layers in one histogram, so that a class means the same heights on
// every sheet. The result goes to the settings passed in, and no cell is coloured here.
void SalBackground::setSalDemRank(ReliefSetting& settings) const {
  std::vector<std::int64_t> histogram(kHistogramBins, 0);
  std::int64_t n = 0;
  bool reported = false;
  for (const auto& layer : layers_) {
    for (const std::int16_t v : layer->Elevations()) {
      if (v == kSalNoElevation) continue;
      const int bin = v + kHistogramOffset;
      // An elevation outside the bins is left out of both the histogram and the total n. The
      // warning appears once per call, for the first such value, however many layers hold more.
      if (bin < 0 || bin >= kHistogramBins) {
        if (!reported) {
          ShowWarning("setSalDemRank() %s %d", layer->DisplayName().c_str(), static_cast<int>(v));
          reported = true;
        }
        continue;
      }
      ++histogram[static_cast<std::size_t>(bin)];
      ++n;
    }
  }
  const int c = settings.classCount;
  const int m = settings.DivideByHistogram(histogram, kHistogramOffset, n);
  // Fewer classes than asked for came back, with the ones in use at the high end of the arrays, so
  // they are moved down. With c = 5 and m = 3, d is 2: boundaries 3, 4, 5 move to 1, 2, 3 and
  // colours 2, 3, 4 to 0, 1, 2. Boundary 0, the upper limit, stays. Copying upwards is sound
  // because the source index is always ahead of the target.
  if (m < c && m >= 1) {
    settings.classCount = m;
    const int d = c - m;
    for (int k = 1; k <= m; ++k) {
      settings.classValues[static_cast<std::size_t>(k)] = settings.classValues[static_cast<std::size_t>(d + k)];
    }
    for (int k = 0; k < m; ++k) {
      settings.classColors[static_cast<std::size_t>(k)] = settings.classColors[static_cast<std::size_t>(d + k)];
    }
    for (int k = m + 1; k < kReliefCapacity; ++k) settings.classValues[static_cast<std::size_t>(k)] = 0;
  }
}

void SalBackground::ShadeSalElevation(const SalProgressMaker& maker) {
  const ReliefSetting& relief = setting_.relief;
  int count = 0;
  for (const auto& layer : layers_) count += layer->HasCells() ? 1 : 0;
  std::unique_ptr<KbnOpenProgress> progress;
  // Colouring without shading opens no window, even when a maker is given.
  if (maker && relief.IsShadingOn() && count > 0) progress = maker();
  if (progress) progress->Begin(kProgressTitle, count);
  // The class colours are converted to HSV once here rather than for every cell of every layer.
  std::vector<HsvColour> triples;
  const int classes = std::clamp(relief.classCount, 0, kReliefCapacity);
  for (int k = 0; k < classes; ++k) triples.push_back(RgbToHsv(relief.classColors[static_cast<std::size_t>(k)]));
  int i = 0;
  for (const auto& layer : layers_) {
    if (!layer->HasCells()) continue;
    ++i;
    if (progress) {
      char text[64];
      std::snprintf(text, sizeof text, "陰影計算中   %d / %d", i, count);
      progress->SetText(text);
      // Layers not reached after a cancel keep their earlier colours; the window is still closed
      // below.
      if (progress->IsCancelled()) break;
    }
    if (relief.shadePrepStale) layer->ComputeShading(relief);
    // Colouring reads the stored shading values, so it has to follow ComputeShading.
    layer->ColourCells(relief, triples);
    if (progress) progress->SetPos(i);
  }
  if (progress) progress->End();
  shadingComputed_ = true;
}

void SalBackground::UpdateSalRelief(bool workFileLoading, const SalProgressMaker& maker) {
  setSalDemRank(setting_.relief);
  // While a work file is being read only the class boundaries are updated; colouring is left to a
  // later call.
  if (workFileLoading) return;
  setting_.relief.shadePrepStale = false;
  ShadeSalElevation(maker);
}

bool SalBackground::GetElevation(const FPOINT& point, int& elevation) const {
  for (const auto& layer : layers_) {
    // A layer that has no value at the point does not end the search, so an overlapping sheet can
    // still answer. After false, elevation may hold the no-data value.
    if (layer->HasCells() && layer->GetElevation(point, elevation)) return true;
  }
  return false;
}

// True as soon as one grid overlaps or touches the rectangle; it need not be covered completely.
bool SalBackground::CoversRect(const FRECT& rect) const {
  return std::any_of(layers_.begin(), layers_.end(),
                     [&](const std::unique_ptr<Sal>& l) { return l->HasCells() && l->CoversRect(rect); });
}
