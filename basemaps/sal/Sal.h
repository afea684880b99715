// Sal: one theme of a Digital Map 25000 data set held as a read-only background layer (data
// kind 14) in geographic degrees: curves (roads, railways, boundaries, rivers, water-area
// boundaries) with their attribute rows and attached names, named point features, or the
// mesh elevation grid with its shading values and cell colours.
//
// A data set is one folder per map sheet: "<sheet>.slm" (frame and counts), "<sheet>.slp"
// (points), "<sheet>MH.slp" (mesh points) and one "<sheet>XX.sal" record file per feature
// kind. Coordinates in the files are integers of 1/36,000,000 degree. Record files are
// code page 932 text; the layer holds UTF-8.
//
// Tables are numbered from 1 (slot 0 empty). Every point reference and every id read from
// a record is checked against the table or field it names: a reference outside the point
// table or an id longer than its field refuses the file with a message.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ColorRamp.h"
#include "layers/KivData.h"

struct ReliefSetting;

// The themes (the number Sal::Load takes).
inline constexpr int kSalThemeRoads = 1;
inline constexpr int kSalThemeRailways = 2;
inline constexpr int kSalThemeBoundaries = 3;
inline constexpr int kSalThemeRivers = 4;
inline constexpr int kSalThemePlaceNames = 5;
inline constexpr int kSalThemeKj = 12;
inline constexpr int kSalThemeFacilities = 14;
inline constexpr int kSalThemeMesh = 16;
inline constexpr int kSalThemeWaterAreas = 17;

// Curve kinds.
inline constexpr int kSalCurveRoad = 1;
inline constexpr int kSalCurveRailway = 2;
inline constexpr int kSalCurveBoundary = 3;
inline constexpr int kSalCurveWater = 4;
// Point-feature kinds.
inline constexpr int kSalPointFacility = 14;
inline constexpr int kSalPointPlaceName = 5;
inline constexpr int kSalPointAdministrative = 9;

// Curve flags: the record carried the tag.
inline constexpr int kSalFlagEr = 1;
inline constexpr int kSalFlagTr = 2;
inline constexpr int kSalFlagHr = 4;
inline constexpr int kSalFlagYr = 8;

// A cell without elevation; a cell that is not drawn.
inline constexpr std::int16_t kSalNoElevation = -10000;
inline constexpr std::int32_t kSalNoColour = -1;
// A label position that was not placed.
inline constexpr double kSalNoLabel = -9999.0;
// Record and point-reference ids hold at most this many characters.
inline constexpr std::size_t kSalIdChars = 15;

struct SalCurve {
  int kind = 0;
  int classCode = 0;
  std::vector<FPOINT> points;
  FRECT extent{};
  std::string id;
  int flags = 0;
  std::optional<std::string> names;  // from the name files, joined by commas
  int row = 0;                        // attribute row
  int widthMarker = 0;                // 2 for the road widths "1A" and "1B"
  FPOINT label{kSalNoLabel, kSalNoLabel};
};

struct SalPoint {
  int kind = 0;
  double x = 0.0;
  double y = 0.0;
  std::string id;
  std::string pointRef;
  std::string classCode;  // two characters
  std::optional<std::string> name;
  std::optional<std::string> second;  // facilities: JS
  std::optional<std::string> third;   // theme 12: HK
};

// One item of a record (Sal::ParseItem).
struct SalItem {
  int tag = -1;
  std::string value;              // CP932 bytes as read
  std::vector<long long> points;  // PT and CV: the point references
};

// The bytes of the data set's files by the suffix that follows the base path (".slm",
// ".slp", "MH.slp", "DK.sal" ...): kResultSuccess with the bytes, or the load failure.
using SalFileSource = std::function<ResultCode(const std::string& suffix, std::vector<std::uint8_t>& bytes)>;

class Sal : public KivData {
 public:
  // Cells a grid may hold; a mesh file asking for more is refused like memory running out.
  static constexpr std::int64_t kMaxCells = 4096LL * 4096LL;

  Sal();

  // Loads theme of the data set at path (any of the set's files, or its folder form
  // "<dir>/<sheet>/<sheet>"): 1 success, 10 data set not found, kResultReported when a
  // failure was reported (a file missing, a bad reference), 0 for a file refused without a
  // message of its own (the opener reports the set).
  int Load(const std::string& path, int theme);
  // The layer's one-argument load stays as the base class has it.
  using KivData::Load;
  // The same with the files from source; base names the layer.
  int LoadFrom(const std::string& base, int theme, const SalFileSource& source);

  // The themes in the order the opener loads them.
  static void ListThemes(std::vector<int>& out);
  // The display text of a theme ("道路" ...); empty for others.
  static std::string ThemeText(int theme);

  // One item of a record line at pos (moved past it); false at the end of the items.
  static bool ParseItem(std::string_view line, std::size_t& pos, SalItem& item);
  // The code table's text for the coded columns ("状態", "種別", "種類", "幅員", "料金"),
  // else text itself.
  static std::string DecodeCodeText(const std::string& text, std::string_view column);

  int GetLineCount() const override { return static_cast<int>(curves_.size()) - 1; }
  int GetPointCount() const override { return static_cast<int>(points_.size()) - 1; }
  int GetPolygonCount() const override { return 0; }
  int GetNodeCount() const override { return 0; }
  int GetCellCount() const override { return columns_ * rows_; }
  int SnapToSegment(const FPOINT& point, FPOINT& snapped, double& distanceSq) override;
  int SnapToVertex(const FPOINT& point, FPOINT& snapped, double& distanceSq, int skipObject,
                   int skipVertex) override;
  bool ToWebMercator() override;

  int Theme() const { return theme_; }
  std::uint32_t LineColour() const { return lineColour_; }
  int LineStyle() const { return lineStyle_; }
  const std::vector<SalCurve>& Curves() const { return curves_; }
  std::vector<SalCurve>& Curves() { return curves_; }
  const std::vector<SalPoint>& Points() const { return points_; }
  const std::vector<std::vector<std::string>>& Rows() const { return attrRows_; }
  const std::vector<std::string>& ColumnNames() const { return columnNames_; }
  int LongestCurve() const;

  int FindColumn(int kind, std::string_view column) const;
  // The row's text of column (decoded); none when absent.
  std::optional<std::string> GetAttributeText(int kind, std::string_view column, int row) const;
  // The curve a name record refers to; 0 when none.
  int FindCurveById(const std::string& reference) const;

  // --- Mesh elevation grid ----------------------------------------------------------------
  int Columns() const { return columns_; }
  int GridRows() const { return rows_; }
  bool HasCells() const { return columns_ > 0 && rows_ > 0; }
  const std::vector<std::int16_t>& Elevations() const { return elevations_; }
  const std::vector<std::int16_t>& Shading() const { return shading_; }
  const std::vector<std::int32_t>& CellColours() const { return colours_; }
  int LowestElevation() const { return lowest_; }
  int HighestElevation() const { return highest_; }
  // Degrees, even when the layer was converted to Web Mercator.
  const FRECT& GridExtent() const { return gridExtent_; }
  double CellWidth() const { return cellWidth_; }
  double CellHeight() const { return cellHeight_; }
  // A test grid: columns x rows elevations from the north, over extent.
  void SetGrid(int columns, int rows, std::vector<std::int16_t> elevations, const FRECT& extent);

  // Shading values of every cell with data from the relief's shade scale.
  void ComputeShading(const ReliefSetting& relief);
  // One cell's shading value from the padded rows around it (column j of the grid at
  // position j + 1 of each row).
  std::int16_t ShadeCell(const std::int16_t* above, const std::int16_t* current, const std::int16_t* below,
                         int j) const;
  // Row min(r, rows - 1) into positions 1 .. columns of buffer, the edges repeated.
  void CopyRowPadded(int r, std::int16_t* buffer) const;
  // Colours every cell by the relief's classes, shaded when shading is on; triples: the
  // class colours as HSV. False (nothing coloured) for a class count the relief cannot hold.
  bool ColourCells(const ReliefSetting& relief, const std::vector<HsvColour>& triples);
  // The value v (0-1) of a class colour brightened or darkened for a shading value.
  double AdjustBrightness(int shading, double v) const;

  bool GetElevation(const FPOINT& point, int& elevation) const;
  bool CoversRect(const FRECT& rect) const;

 private:
  struct Reader;
  friend struct Reader;

  int theme_ = 0;
  std::uint32_t lineColour_ = 0;
  int lineStyle_ = 1;
  std::vector<SalCurve> curves_;
  std::vector<SalPoint> points_;
  std::vector<FPOINT> pointTable_;
  std::vector<FPOINT> meshPointTable_;
  std::vector<std::vector<std::string>> attrRows_;
  std::vector<std::string> columnNames_;

  int columns_ = 0;
  int rows_ = 0;
  std::vector<std::int16_t> elevations_;
  std::vector<std::int32_t> colours_;
  std::vector<std::int16_t> shading_;
  int lowest_ = 0;
  int highest_ = 0;
  FRECT gridExtent_{};

  double exaggeration_ = 3.0;
  double referenceAngle_ = 45.0;
  double brightness_ = 1.0;
  double cellWidth_ = 0.0;
  double cellHeight_ = 0.0;
  double l1_ = 0.0;
  double l2_ = 0.0;
  double l3_ = 0.0;
};
