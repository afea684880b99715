// The two records that say how elevation grids are coloured: ReliefSetting (colour classes
// by boundaries, combined with hill shading) held by every elevation background and by the
// Digital Map 25000 drawer, and IntervalReliefSetting (equal-interval classes counted down
// from a highest elevation) held by the 0.5 m laser background as its second method.
//
// Both are plain values of fixed capacity (kReliefCapacity classes), copied and compared
// whole: editors keep a copy to put back on Cancel and detect a change by comparing records.
// Colours are COLORREF values (0x00BBGGRR). Boundaries descend: class k holds the values v
// with classValues[k + 1] <= v < classValues[k]; classValues[0] is the exclusive top.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kReliefCapacity = 24;
// A stored class count has room for its count + 1 boundaries.
inline constexpr int kReliefMaxClasses = kReliefCapacity - 1;

// The legend window of a relief as a work-file line carries it: state 0 no window, 1 shown
// (or minimised), 2 hidden; the rectangle in client coordinates of the main window, all 0
// without a window or when minimised.
struct DemLegendPlace {
  static constexpr int kNone = 0;
  static constexpr int kShown = 1;
  static constexpr int kHidden = 2;
  int state = kNone;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const DemLegendPlace&, const DemLegendPlace&) = default;
};

struct ReliefSetting {
  // valueMode: the unit of classValues.
  static constexpr int kWholeMetres = 0;
  static constexpr int kTenths = 1;
  // sourceKind: the data the setting colours.
  static constexpr int kSourceMesh = 0;
  static constexpr int kSourceDigitalMap25000 = 1;
  static constexpr int kSourceAsterOrGeoTiff = 3;

  static constexpr int kDefaultShadeFactor = 5;
  static constexpr int kDefaultShadeScale = 6;
  static constexpr int kDefaultClassCount = 10;
  static constexpr int kOpaque = 255;
  static constexpr std::uint32_t kDefaultWaterColor = 0xFFC896;        // RGB(150,200,255)
  static constexpr std::uint32_t kDefaultInlandWaterColor = 0xFFDCB4;  // RGB(180,220,255)
  static constexpr std::uint32_t kDefaultNo5AColor = 0x8000FF;         // RGB(255,0,128)
  // The ten default class colours, highest class first.
  static const std::array<std::uint32_t, 10> kDefaultClassColors;

  int shadeFactor = kDefaultShadeFactor;
  int shadeScale = kDefaultShadeScale;
  // Set when a new setting replaced the held one with another shadeScale: the next shading
  // pass computes the shade angles of every mesh again.
  bool shadePrepStale = false;
  int classCount = kDefaultClassCount;
  int alpha = kOpaque;
  int valueMode = kWholeMetres;
  int sourceKind = kSourceMesh;
  bool multi = false;
  bool quad = false;
  bool kaisui = true;
  bool naisui = true;
  std::uint32_t waterColor = kDefaultWaterColor;
  std::uint32_t inlandWaterColor = kDefaultInlandWaterColor;
  std::uint32_t no5AColor = kDefaultNo5AColor;
  std::array<std::uint32_t, kReliefCapacity> classColors{};
  std::array<std::int32_t, kReliefCapacity> classValues{};

  ReliefSetting() { SetDefaults(); }
  friend bool operator==(const ReliefSetting&, const ReliefSetting&) = default;

  // The defaults of every field except valueMode and sourceKind.
  void SetDefaults();
  // SetDefaults, then the unit of the values and the kind of data coloured.
  void Init(int mode, int source);
  // Shading is applied only when both the factor and the scale are above 0.
  bool IsShadingOn() const { return shadeFactor > 0 && shadeScale > 0; }

  // classValues[k] as text: "%d", or tenths as "%0.1f"; empty for k outside 0-23.
  std::string FormatClassValue(int k) const;
  // Stores text into classValues[k] in the unit of valueMode (tenths: the decimal number
  // times 10, rounded half away from zero); false for k outside 0-23.
  bool ParseClassValue(int k, const std::string& text);

  // Equal-count class boundaries from a histogram of counts (bin b holds the value
  // b - offset; total: the sum of the counts): the lowest value present becomes the bottom
  // boundary classValues[classCount], one above the highest present the top classValues[0].
  // Returns the number of classes formed, which is below classCount when the values present
  // span fewer bins than classes (every occupied bin then starts its own class); classCount
  // itself is left to the caller. A total of 0 changes nothing and returns classCount.
  int DivideByHistogram(std::span<const std::int64_t> counts, int offset, std::int64_t total);

  // The short work-file line "key=n,alpha,colours,boundaries,water,shadeFactor,shadeScale\n".
  std::string PrintWorkLine(const char* key) const;
  // Reads the short line's values (split at the commas). False when the class count is
  // outside 1-23 or the line is shorter than the count requires; classCount and alpha are
  // then already changed, which the caller's temporary record absorbs.
  bool ParseWorkLine(std::span<const std::string> fields);
  // The long line "key=..." up to no5AColor, without a line end: the owner appends the
  // legend text styles.
  std::string PrintLongWorkLine(const char* key, const DemLegendPlace& legend) const;
  // Reads the long line's relief part (legend state, rectangle and styles are the owner's).
  bool ParseLongWorkLine(std::span<const std::string> fields);
};

struct IntervalReliefSetting {
  static constexpr int kDefaultElev = 100;  // 10.0 m, in tenths
  static constexpr int kDefaultInter = 10;  // 1.0 m

  int elev = kDefaultElev;
  int inter = kDefaultInter;
  int classCount = ReliefSetting::kDefaultClassCount;
  int alpha = ReliefSetting::kOpaque;
  bool multi = false;
  bool quad = false;
  std::uint32_t waterColor = ReliefSetting::kDefaultWaterColor;
  std::array<std::uint32_t, kReliefCapacity> classColors{};
  std::array<std::int32_t, kReliefCapacity> classValues{};

  IntervalReliefSetting() { SetDefaults(); }
  friend bool operator==(const IntervalReliefSetting&, const IntervalReliefSetting&) = default;

  void SetDefaults();
  // classValues[k] = elev - k * inter for k = 0 .. classCount.
  void FillValues();
  // classValues[k] in metres with "%0.1f"; empty for k outside 0-23.
  std::string FormatValue(int k) const;

  // "key=legend state,rectangle,elev,inter,n,alpha,multi,quad,water,0,0,0,0,colours,
  // boundaries\n"; the legend place is the owner's (all 0 while another method is in force).
  std::string PrintWorkLine(const char* key, const DemLegendPlace& legend) const;
  // Reads positions 5 on of the split line; false for a class count outside 1-23 or a line
  // shorter than the count requires.
  bool ParseWorkLine(std::span<const std::string> fields);
};

// Splits the value of a work-file line at its commas into at most maxFields fields.
std::vector<std::string> SplitReliefFields(std::string_view value, int maxFields);
