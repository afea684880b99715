// The ASCII DXF drawing as the program reads it: the drawing extents and limits of the
// HEADER section, the LAYER and STYLE tables, and eight entity types of the ENTITIES
// section (LINE, POLYLINE with VERTEX and SEQEND, LWPOLYLINE, 3DFACE, CIRCLE, ARC, TEXT,
// MTEXT) turned into polylines, texts, circles and arcs. Every other section, table and
// entity type is skipped: block references (INSERT) and POINT entities show nothing, and
// bulges become straight segments.
//
// Coordinates, heights and radii are drawing units exactly as read (the layer scales and
// projects them later). Texts and layer names are UTF-8 here: in the file they are UTF-8 from
// $ACADVER AC1021 on, else in the code page $DWGCODEPAGE names (932 when it names none or one
// the system cannot read); \U+XXXX and \M+nXXXX character escapes are decoded in either.
// Nothing else is done to them (inline MTEXT codes stay, except one leading format code);
// the chunks of a long MTEXT are joined. Face records of a polyface mesh are no vertices.
// Binary DXF is not read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"

// A line, polyline, lightweight polyline or 3D face.
struct DxfPolyline {
  std::string layer;  // the entity's layer name
  std::int32_t colour = 0;  // colour index (group 62, else the layer's)
  double elevation = 0.0;
  std::vector<FPOINT> points;
  FRECT box{};  // bounding box of the points; left as it was for no point

  int PointCount() const { return static_cast<int>(points.size()); }
  void ComputeExtent();
};

// A TEXT or MTEXT entity.
struct DxfText {
  std::int32_t colour = 0;
  std::int32_t vertical = 0;  // 1: written top to bottom (its style is vertical)
  double height = 0.0;  // in the layer's units; converted with the coordinates
  double metricHeight = 0.0;  // in drawing units, then metres; never projected
  double rotation = 0.0;  // degrees counter-clockwise
  FPOINT position{};
  std::string text;
};

struct DxfCircle {
  std::int32_t colour = 0;
  double radius = 0.0;
  FPOINT centre{};
  FRECT box{};  // centre minus and plus the radius

  void ComputeExtent();
};

struct DxfArc {
  std::int32_t colour = 0;
  double radius = 0.0;
  FPOINT centre{};
  double startAngle = 0.0;  // degrees counter-clockwise from the x axis
  double endAngle = 0.0;
  FRECT box{};  // of the full circle

  void ComputeExtent();
};

// An entry of the LAYER table; a negative colour (a layer that is off) is kept.
struct DxfLayer {
  std::string name;
  std::int32_t colour = 0;
};

// An entry of the STYLE table.
struct DxfStyle {
  std::string name;
  std::int32_t flags = 0;  // group 70
};

struct DxfContents {
  // HEADER points, 0 until read; shown by the property dialog, never part of the extent.
  FPOINT extMin{};
  FPOINT extMax{};
  FPOINT limMin{};
  FPOINT limMax{};
  std::vector<DxfLayer> layers;
  std::vector<DxfStyle> styles;
  // Entities added, by type (circles and arcs are counted by their lists).
  int lineCount = 0;
  int polylineCount = 0;
  int lwPolylineCount = 0;
  int faceCount = 0;
  int textCount = 0;
  int mtextCount = 0;
  // Records in file order; indices never change.
  std::vector<DxfPolyline> polylines;
  std::vector<DxfText> texts;
  std::vector<DxfCircle> circles;
  std::vector<DxfArc> arcs;
  std::vector<FPOINT> points;  // never filled: POINT entities are not read
};

namespace formats::dxf {

// The reader's line buffer: a longer line arrives as several lines.
inline constexpr std::size_t kLineBytes = 2048;

// True when the first line reads as the group code 0 and the second begins with "SECTION".
bool Identify(std::span<const std::uint8_t> head);

// Reads a whole file's bytes into contents (which should be empty). kResultSuccess;
// kResultNoMemory; 0 when the file does not follow the subset read, after the message
// saying where (the records read before stay in contents).
ResultCode Read(std::span<const std::uint8_t> bytes, DxfContents& contents);

// AutoCAD colour index to COLORREF (0x00BBGGRR): 1 red, 2 yellow, 3 green, 4 cyan, 5 blue,
// 6 magenta, 7 black (the map is white), 9 light grey; every other index (8, 0 BYBLOCK,
// 256 BYLAYER, negative, 10 and above) grey RGB(128,128,128).
std::uint32_t AciToColor(int index);

// The colour index of the first layer named name; 0 when there is none.
std::int32_t FindLayerColor(const DxfContents& contents, const std::string& name);
// 1 when the first style named name is vertical (flags 4 or 68), else 0.
std::int32_t IsVerticalStyle(const DxfContents& contents, const std::string& name);

}  // namespace formats::dxf
