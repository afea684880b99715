// The object records of a user layer (Gen): points, lines, polygons, texts and the nodes
// derived from line ends, with the object states they share.
//
// Records live in 1-based arrays and never move: an object keeps its index for the life
// of its layer, and a deleted object keeps its record with state kStateDeleted. Colours
// are COLORREF values (0x00BBGGRR). A new record is all zero, as the editing tools expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/PointArray.h"
#include "layers/GenIndexList.h"

// Object states. A marked record was just deselected: the quick redraw repaints it and
// ClearMarks then makes it normal.
inline constexpr std::int32_t kStateNormal = 0;
inline constexpr std::int32_t kStateMarked = 1;
inline constexpr std::int32_t kStateSelected = 2;
inline constexpr std::int32_t kStateExcluded = 4;  // left out of hit tests and inversion
inline constexpr std::int32_t kStateDeleted = 8;

// Geometry kinds of layers and queries.
inline constexpr int kKindPoint = 1;
inline constexpr int kKindLine = 2;
inline constexpr int kKindPolygon = 3;
inline constexpr int kKindNode = 4;  // queries only; no layer holds nodes as its kind
inline constexpr int kKindText = 5;

struct GenPoint {
  std::int32_t state = kStateNormal;
  std::int32_t id = 0;  // the user id
  double x = 0.0;
  double y = 0.0;
  std::uint32_t colour = 0;
  std::int32_t symbol = 0;  // point-mark code
  std::int32_t classColour = 0;  // from the shown colour classes; -1 in no class
  std::int32_t classSymbol = 0;
};

struct GenLine {
  std::int32_t state = kStateNormal;
  std::int32_t id = 0;
  std::vector<FPOINT> points;
  FRECT extent{};  // bounding box of the points
  std::uint32_t colour = 0;
  std::int32_t lineStyle = 0;  // line-style code; above 1000 with an arrowhead
  std::int32_t classColour = 0;  // -1 in no class
  std::int32_t classLineStyle = 0;
  double length = 0.0;  // metres (Gen::UpdateMeasures)

  int VertexCount() const { return static_cast<int>(points.size()); }
  // The extent taken again from the points; a line without points gets an empty box.
  void RenewExtent() {
    if (points.empty()) {
      extent = FRECT{};
    } else {
      CalcBounds(points.data(), VertexCount(), extent);
    }
  }
};

struct GenPolygon {
  std::int32_t state = kStateNormal;
  std::int32_t id = 0;
  FRECT extent{};  // union of the boundary lines' extents
  double labelX = 0.0;  // where the label and the id sit
  double labelY = 0.0;
  // Line indexes of the boundary rings, region by region once Gen::MakeRegion has run:
  // each region's outer ring first, then its holes. (Short lists: a polygon of one ring
  // holds its index without a heap block.)
  GenIndexList lines;
  // Rings of each region (1 outer ring + its holes); empty until Gen::MakeRegion has run.
  GenIndexList ringsPerRegion;
  std::uint32_t fillColour = 0;
  std::int32_t fillCode = 0;  // brush code
  std::uint32_t boundaryColour = 0;
  std::int32_t boundaryStyle = 0;  // line-style code
  std::int32_t classFillColour = 0;  // -1 in no class
  std::int32_t classFillCode = 0;
  std::uint32_t classBoundaryColour = 0;
  std::int32_t classBoundaryStyle = 0;
  double area = 0.0;  // square metres; -1 when it cannot be measured
  double perimeter = 0.0;  // metres, all rings

  int LineCount() const { return static_cast<int>(lines.size()); }
  int RegionCount() const { return static_cast<int>(ringsPerRegion.size()); }
};

// A polygon whose data stored no boundary (old binary files, short attribute CSV rows,
// Generate text) takes it from its fill code: fill 7 draws the boundary in the fill colour,
// fill 8 (an outline) in the fill colour with line style 2, every other fill in grey.
inline constexpr std::int32_t kFillBoundaryInColour = 7;
inline constexpr std::int32_t kFillOutline = 8;
inline constexpr std::uint32_t kDefaultBoundaryColour = 0xA0A0A0;

inline void SetBoundaryFromFill(GenPolygon& polygon) {
  const bool inColour = polygon.fillCode == kFillBoundaryInColour || polygon.fillCode == kFillOutline;
  polygon.boundaryColour = inColour ? polygon.fillColour : kDefaultBoundaryColour;
  polygon.boundaryStyle = polygon.fillCode == kFillOutline ? 2 : 1;
}

// The text itself is field 0 of the object's attribute record.
struct GenText {
  std::int32_t state = kStateNormal;
  std::int32_t id = 0;
  double x = 0.0;  // anchor
  double y = 0.0;
  std::uint32_t textColour = 0;
  std::uint32_t backgroundColour = 0;
  std::int32_t backgroundMode = 0;  // 1 transparent, 2 opaque
  std::int32_t vertical = 0;  // non-zero: vertical writing
  std::int32_t groundSize = 0;  // centimetres on the ground; 0 or less: pixelHeight holds
  std::string faceName;  // at most 31 CP932 bytes
  std::int32_t pixelHeight = 0;
  std::int32_t weight = 0;
  std::int32_t angle = 0;  // tenths of a degree
  std::uint8_t italic = 0;
  std::int32_t horizontalPlacement = 0;  // 0-2
  std::int32_t verticalPlacement = 0;  // 0-2
};

// A point where line ends meet exactly.
struct GenNode {
  std::int32_t state = kStateNormal;
  double x = 0.0;
  double y = 0.0;
  // +i: line i starts here; -i: line i ends here. In line order, a start before an end.
  std::vector<std::int32_t> lines;

  int LineCount() const { return static_cast<int>(lines.size()); }
};
