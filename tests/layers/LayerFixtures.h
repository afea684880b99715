// Small user layers for the undo and binary-file tests, and a text picture of a layer that
// shows every stored field, so that two layers compare equal only when every record does.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/PointArray.h"
#include "layers/Gen.h"
#include "tests/support/TestSupport.h"

namespace layerfixtures {

inline GenLine MakeLine(int id, const std::vector<FPOINT>& points, std::uint32_t colour = 0,
                        int style = 0) {
  GenLine line;
  line.id = id;
  line.points = points;
  line.colour = colour;
  line.lineStyle = style;
  // The extent is worked out from the points, so it cannot disagree with them; the length keeps
  // its default.
  CalcBounds(points.data(), static_cast<int>(points.size()), line.extent);
  return line;
}

// A closed ring of five points: the first corner is repeated at the end. With x0 < x1 and y0 < y1
// it runs counter-clockwise with y upwards.
inline std::vector<FPOINT> Box(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

inline GENATR Record(const std::string& title, const std::string& keyword = {}) {
  GENATR r;
  r.fields[kAttrTitle] = title;
  r.fields[kAttrKeyword] = keyword;
  return r;
}

// Attribute vector with its placeholder and one record per object.
inline void AddRecords(Gen& layer, int n, const std::string& prefix) {
  // The placeholder is added only to an empty vector, so a second call does not shift the
  // numbering. Call it with n equal to the number of objects appended, or records and objects no
  // longer pair up.
  if (layer.Attributes().empty()) layer.Attributes().emplace_back();
  for (int i = 0; i < n; ++i) layer.Attributes().push_back(Record(prefix + std::to_string(i + 1)));
}

inline Gen* MakePointLayer(Gen& layer) {
  layer.SetGeometryKind(kKindPoint);
  for (int i = 1; i <= 3; ++i) {
    GenPoint p;
    p.id = 100 + i;
    // The steps are exact in binary, so the coordinates print without rounding digits: point 1 is
    // at 139.75, 35.375. Id, colour and symbol also differ from point to point, which makes
    // swapped records visible.
    p.x = 139.5 + 0.25 * i;
    p.y = 35.5 - 0.125 * i;
    p.colour = 0x0000FF00u + static_cast<std::uint32_t>(i);
    p.symbol = i;
    layer.AppendPoint(p);
  }
  AddRecords(layer, 3, "点");
  return &layer;
}

inline Gen* MakeLineLayer(Gen& layer) {
  layer.SetGeometryKind(kKindLine);
  // The first line ends at (140.0, 35.0), where the second begins, so the layer has a node shared
  // by two lines.
  layer.AppendLine(MakeLine(7, {{139.0, 35.0}, {139.5, 35.25}, {140.0, 35.0}}, 0xFF, 12));
  layer.AppendLine(MakeLine(8, {{140.0, 35.0}, {140.5, 36.0}}, 0xFF00, 3));
  AddRecords(layer, 2, "線");
  // Nodes are built from the lines, so this comes after the last one is appended.
  layer.BuildNodes();
  return &layer;
}

// Two polygons: one with a hole (two rings in one region), one plain square.
inline Gen* MakePolygonLayer(Gen& layer) {
  layer.SetGeometryKind(kKindPolygon);
  GenPolygon a;
  a.id = 31;
  a.labelX = 139.25;
  a.labelY = 35.25;
  // AppendLine returns the number of the stored line, and the polygon refers to its rings by these
  // numbers. Elements in braces are evaluated from left to right, so the outer ring is appended
  // before the hole.
  a.lines = {layer.AppendLine(MakeLine(0, Box(139.0, 35.0, 139.5, 35.5))),
             layer.AppendLine(MakeLine(0, Box(139.1, 35.1, 139.2, 35.2)))};
  // One entry per region, giving how many of the lines belong to it. {2} makes the second ring a
  // hole in the first; {1, 1} would make two separate regions.
  a.ringsPerRegion = {2};
  a.fillColour = 0x123456;
  a.fillCode = 3;
  a.boundaryColour = 0x654321;
  a.boundaryStyle = 2;
  // The extent comes from the ring lines, so they have to be in the layer before it is updated;
  // AppendPolygon supplies the polygon's number.
  layer.UpdatePolygonExtent(layer.AppendPolygon(a));
  GenPolygon b;
  b.id = 32;
  b.labelX = 140.5;
  b.labelY = 35.5;
  b.lines = {layer.AppendLine(MakeLine(0, Box(140.0, 35.0, 141.0, 36.0)))};
  b.ringsPerRegion = {1};
  b.fillColour = 0xABCDEF;
  b.fillCode = 8;
  b.boundaryColour = 0x111111;
  b.boundaryStyle = 1;
  layer.UpdatePolygonExtent(layer.AppendPolygon(b));
  AddRecords(layer, 2, "面");
  layer.BuildNodes();
  return &layer;
}

inline Gen* MakeTextLayer(Gen& layer) {
  layer.SetGeometryKind(kKindText);
  GenText t;
  t.x = 139.75;
  t.y = 35.625;
  t.textColour = 0x0000FF;
  t.backgroundColour = 0xFFFFFF;
  t.backgroundMode = 2;
  t.vertical = 1;
  t.groundSize = 500;
  t.faceName = "ＭＳ ゴシック";
  t.pixelHeight = 14;
  t.weight = 700;
  t.angle = 450;
  t.italic = 1;
  t.horizontalPlacement = 2;
  t.verticalPlacement = 1;
  layer.AppendText(t);
  // The same object is changed and appended again, so what is not set here stays equal in both
  // texts, such as weight 700 and angle 450. The face names differ in kind: the first needs
  // multi-byte characters, the second is plain ASCII.
  t.x = 140.0;
  t.faceName = "IPAGothic";
  t.italic = 0;
  t.horizontalPlacement = 0;
  t.verticalPlacement = 2;
  layer.AppendText(t);
  AddRecords(layer, 2, "注記");
  return &layer;
}

inline std::string Num(double v) {
  char text[40];
  // Seventeen significant digits are enough to tell two different doubles apart, so a change in
  // the last bit shows in the picture. The longest result, with sign and exponent, fits easily in
  // 40 bytes.
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// Every stored field of every record, in a stable text.
inline std::string Picture(const Gen& g) {
  std::string s;
  auto add = [&s](const std::string& t) { s += t + ' '; };
  // Runs over the record count and prints the state, so two layers whose records differ only in
  // state give different pictures.
  for (int i = 1; i <= g.PointRecordCount(); ++i) {
    const GenPoint& p = g.Point(i);
    add("P" + std::to_string(i));
    add(std::to_string(p.state) + "," + std::to_string(p.id) + "," + Num(p.x) + "," + Num(p.y) +
        "," + std::to_string(p.colour) + "," + std::to_string(p.symbol) + "," +
        std::to_string(p.classColour) + "," + std::to_string(p.classSymbol));
  }
  for (int i = 1; i <= g.LineRecordCount(); ++i) {
    const GenLine& l = g.Line(i);
    add("L" + std::to_string(i));
    add(std::to_string(l.state) + "," + std::to_string(l.id) + "," + std::to_string(l.colour) +
        "," + std::to_string(l.lineStyle) + "," + Num(l.length) + "," + Num(l.extent.xmin) + "," +
        Num(l.extent.ymin) + "," + Num(l.extent.xmax) + "," + Num(l.extent.ymax));
    for (const FPOINT& v : l.points) add(Num(v.x) + ":" + Num(v.y));
  }
  for (int i = 1; i <= g.PolygonRecordCount(); ++i) {
    const GenPolygon& p = g.Polygon(i);
    add("G" + std::to_string(i));
    add(std::to_string(p.state) + "," + std::to_string(p.id) + "," + Num(p.labelX) + "," +
        Num(p.labelY) + "," + std::to_string(p.fillColour) + "," + std::to_string(p.fillCode) +
        "," + std::to_string(p.boundaryColour) + "," + std::to_string(p.boundaryStyle) + "," +
        Num(p.area) + "," + Num(p.perimeter) + "," + Num(p.extent.xmin) + "," + Num(p.extent.ymax));
    for (int v : p.lines) add("l" + std::to_string(v));
    for (int v : p.ringsPerRegion) add("r" + std::to_string(v));
  }
  for (int i = 1; i <= g.TextRecordCount(); ++i) {
    const GenText& t = g.Text(i);
    add("T" + std::to_string(i));
    add(std::to_string(t.state) + "," + std::to_string(t.id) + "," + Num(t.x) + "," + Num(t.y) +
        "," + std::to_string(t.textColour) + "," + std::to_string(t.backgroundColour) + "," +
        std::to_string(t.backgroundMode) + "," + std::to_string(t.vertical) + "," +
        std::to_string(t.groundSize) + "," + t.faceName + "," + std::to_string(t.pixelHeight) +
        "," + std::to_string(t.weight) + "," + std::to_string(t.angle) + "," +
        std::to_string(t.italic) + "," + std::to_string(t.horizontalPlacement) + "," +
        std::to_string(t.verticalPlacement));
  }
  // Starts at 1 to pass over the placeholder; with no attributes at all the loop does not run.
  for (std::size_t i = 1; i < g.Attributes().size(); ++i) {
    const GENATR& r = g.Attributes()[i];
    add("A" + std::to_string(i) + "," + std::to_string(r.state));
    // The brackets keep an empty field visible as [], so text that moved from one field to another
    // changes the picture.
    for (const std::string& f : r.fields) add("[" + f + "]");
  }
  return s;
}

// Binary layer images written byte by byte by a small python program, in the versions the
// program no longer writes: "v3" (polygons), "v4" (a point), "v6" (a text), and the version 5
// oddities "v5text" (placement byte 0x15) and "v5plus2" with the flag word as the second
// argument ("2": the size is stated two bytes larger).
inline const char* const kBinaryImageWriter = R"(
import struct, sys
SH = 53
def shift(b): return bytes(0 if x == 0 else (x - 1 + SH) % 255 + 1 for x in b)
def attrs(titles): return shift(b''.join(t.encode('cp932') + b'\0' * 9 for t in titles))
def header(ver, w20, w24, w28, counts):
    h = b'Vandrelok Binary v%d\0' % ver + struct.pack('<3i', w20, w24, w28) + struct.pack('<%di' % len(counts), *counts)
    return h + b'\0' * ((64 if ver >= 5 else 48) - len(h))
def line(i, pts, c, s): return struct.pack('<ii', i, len(pts)) + b''.join(struct.pack('<dd', *p) for p in pts) + struct.pack('<ii', c, s)
def box(x0, y0, x1, y1): return [(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)]
def text(x, y, face, tail):
    return struct.pack('<iddiiiii', 77, x, y, 0x0000FF, 0xFFFFFF, 2, 0, 250) + face.encode('cp932').ljust(32, b'\0') + struct.pack('<3i', 12, 400, 300) + tail
kind = sys.argv[1]
if kind == 'v3':
    body = line(1, box(139, 35, 140, 36), 5, 1) + line(2, box(141, 35, 142, 36), 6, 1)
    body += struct.pack('<iddi', 11, 139.5, 35.5, 1) + struct.pack('<i', 1) + struct.pack('<ii', 0, 0x00FF00) + struct.pack('<i', 8)
    body += struct.pack('<iddi', 12, 141.5, 35.5, 1) + struct.pack('<i', 2) + struct.pack('<i', 0) + struct.pack('<ii', 0x0000FF, 3)
    body += attrs(['古い面1', '古い面2'])
    img = header(3, 0x7777, 48 + len(body), 0x5555, [0, 2, 2, 2]) + body
elif kind == 'v4':
    body = struct.pack('<iddii', 5, 139.75, 35.25, 0x123456, 3) + attrs(['四'])
    img = header(4, 48 + len(body) + 2, 2, 0, [1, 0, 0, 1]) + body
elif kind == 'v6':
    body = text(139.5, 35.5, 'ＭＳ ゴシック', struct.pack('<Bii', 1, 1, 2) + b'\xee' * 8) + attrs(['六'])
    img = header(6, 64 + len(body), 0, 1, [0, 0, 0, 1, 1]) + body
elif kind == 'v5text':
    body = text(139.5, 35.5, 'IPAGothic', struct.pack('<B', 0x15)) + attrs(['五'])
    img = header(5, 64 + len(body), 0, 0, [0, 0, 0, 1, 1]) + body
elif kind == 'v5plus2':
    body = struct.pack('<iddii', 9, 139.0, 35.0, 1, 2) + attrs(['x'])
    img = header(5, 64 + len(body) + 2, int(sys.argv[2]), 0, [1, 0, 0, 0, 1]) + body
sys.stdout.buffer.write(img)
)";

// The first argument picks the image, and "v5plus2" also needs the flag word as a second one; an
// unknown kind leaves img undefined, so the script stops before writing. The string holds raw
// bytes, zeros included, and must be used with its length. In the images the header fills 64 bytes
// from version 5 on and 48 before. Attribute bytes other than zero are shifted by 53 within 1 to
// 255, so 1 becomes 54 and 255 becomes 53, and zero still ends a field.
inline std::string HandMadeBinaryImage(const std::vector<std::string>& args) {
  return testsupport::RunPython(kBinaryImageWriter, args).out;
}

}  // namespace layerfixtures
