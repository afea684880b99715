// MeshDraw: the overlay of the standard regional mesh: first-order meshes (1 degree by 40
// minutes, the 1:200,000 sheets), the 1:50,000 sheets (two by two second-order meshes),
// second-order meshes (7.5 by 5 minutes, the 1:25,000 sheets) and third-order meshes (45 by
// 30 seconds), each grid with its codes. The map view owns one and draws it over the
// composed map, after the candidate frames and before the graticule.
//
// Only the cells that have a sheet in the built-in sheet tables (SheetTables.h) are drawn, so
// the overlay covers the land and coastal waters of Japan and not the open sea; third-order
// cells are drawn inside the 1:25,000 sheets. Cells are drawn in one of two geodetic systems.
// In the world system (the map's own) a cell is the exact rectangle of its code. In the
// Japanese system a cell is the quadrilateral that the same sheet, laid out on the Tokyo
// datum, covers on the map: the four corners of its table record.
//
// The names of the 1:25,000 sheets are not part of the program (SheetNameOfMesh finds
// none): the names option draws nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/SheetTables.h"
#include "common/VcCoord.h"
#include "platform/Dc.h"

// The mesh overlay settings (work-file keys MeshDisp1, MeshDisp), compared and copied whole.
struct MeshDispSetting {
  std::int32_t datum = 0;  // 0 world geodetic system, 1 Japanese (Tokyo datum) cells
  std::int32_t mesh1 = 0;
  std::int32_t mesh2 = 0;
  std::int32_t mesh3 = 0;
  std::int32_t mesh50k = 0;
  std::int32_t code1 = 0;
  std::int32_t code2 = 0;
  std::int32_t names = 0;  // 1:25,000 sheet names
  std::int32_t code3 = 0;
  std::int32_t code50k = 0;
  std::int32_t clear1 = 0;  // labels on a transparent background instead of white
  std::int32_t clear2 = 0;
  std::int32_t clear3 = 0;
  std::int32_t clear50k = 0;
  std::int32_t last2 = 0;  // only the last two digits of third-order codes
  std::int32_t colour1 = static_cast<std::int32_t>(platform::Rgb(224, 0, 0));
  std::int32_t colour2 = static_cast<std::int32_t>(platform::Rgb(0, 192, 0));
  std::int32_t colour3 = static_cast<std::int32_t>(platform::Rgb(128, 128, 128));
  std::int32_t colour50k = static_cast<std::int32_t>(platform::Rgb(0, 128, 0));
  std::int32_t style1 = 2;
  std::int32_t style2 = 1;
  std::int32_t style3 = 1;
  std::int32_t style50k = 2;

  static void SetDefaults(MeshDispSetting& record) { record = MeshDispSetting{}; }
  friend bool operator==(const MeshDispSetting&, const MeshDispSetting&) = default;
};

class MeshDraw : public VcCoord {
 public:
  // The grids with cells of their own.
  enum Grid { kGrid200000 = 0, kGrid50000 = 1, kGrid25000 = 2 };

  // Scale denominators below which labels and the third-order grid are drawn.
  static constexpr double kCode1Limit = 12000000.0;
  static constexpr double kCode2Limit = 900000.0;
  static constexpr double kCode3Last2Limit = 230000.0;
  static constexpr double kCode3Limit = 70000.0;
  static constexpr double kCode50kLimit = 1800000.0;
  static constexpr double kMesh3Limit = 1800000.0;

  // One cell in the map's coordinates (degrees, or Web Mercator metres); also a sheet record
  // of the tables expanded to degrees.
  struct Cell {
    int code = 0;  // first-order code for kGrid200000, else a second-order code
    FPOINT sw, se, nw, ne;
    FRECT box{};   // the smallest rectangle around the four corners
  };

  MeshDraw();
  ~MeshDraw() override;

  const MeshDispSetting& Setting() const { return setting_; }
  // False, changing nothing, when record equals the held settings; otherwise copies it.
  bool SetSetting(const MeshDispSetting& record);
  // Any grid or code is shown (the View menu item's check); names alone do not count.
  bool IsShown() const;
  // Web Mercator from now on; later calls do nothing.
  void ToMercator() { mercator_ = true; }
  bool IsMercator() const { return mercator_; }

  // Each corner of a packed table in degrees (x longitude, y latitude), with its box.
  static void BuildSheetRecords(std::span<const PackedSheetRecord> table, std::vector<Cell>& out);

  // Size of a grid's cells in degrees.
  static double CellWidth(Grid grid);
  static double CellHeight(Grid grid);
  // The cell of a code in the current geodetic system and coordinates; false for a code
  // that is not one of the grid's, and in the Japanese system for a code without a sheet.
  bool CellOfCode(Grid grid, int code, Cell& out) const;
  // The cells of the grid's sheets that meet the world rectangle r (map coordinates), in
  // ascending code order.
  void CellsInRect(Grid grid, const FRECT& r, std::vector<Cell>& out) const;

  void Draw(platform::Dc& dc, const VcTransform& transform, const RECT& view, const RECT& paint);

 private:
  POINT ToDevice(const FPOINT& p) const;
  void DrawFrames(platform::Dc& dc, Grid grid, int style, std::int32_t colour);
  void DrawThirdOrderGrid(platform::Dc& dc);
  void DrawLabels(platform::Dc& dc, Grid grid);
  void DrawThirdOrderCodes(platform::Dc& dc);
  void SelectLabelStyle(platform::Dc& dc, std::int32_t colour, bool clear);
  void LabelBox(const Cell& cell, RECT& out) const;
  void DrawCellLabel(platform::Dc& dc, int left, int bottom, int right, int top,
                     const std::string& text);
  // The cell of a sheet record in the current geodetic system and coordinates.
  Cell CellOfSheet(Grid grid, const Cell& sheet) const;

  bool mercator_ = false;
  MeshDispSetting setting_;
  RECT clip_{};
  std::vector<Cell> cells_;
  std::vector<Cell> sheets_[3];  // by Grid, in degrees, in table order
};
