#include "layers/dxf/DxfImport.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "formats/dxf/DxfFile.h"
#include "layers/Gen.h"
#include "layers/dxf/Dxf.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kTransparent = 1;
constexpr const char* kVerticalFace = "@ＭＳ ゴシック";
constexpr const char* kHorizontalFace = "ＭＳ ゴシック";
constexpr std::int32_t kFontHeight = -13;
constexpr std::int32_t kFontWeight = 400;
// Hundredths of a metre: the ground size of a text object.
constexpr double kGroundSizePerMetre = 100.0;

// The layer file beside the drawing: its folder, its title and ending.
std::string BesideDrawing(const std::string& dxfPath, const char* ending) {
  return GetFolderPart(dxfPath) + GetFileTitlePart(dxfPath) + ending;
}

// A value from the file as an int32 field, without overflow (a hostile text height).
std::int32_t ToField(double v) {
  if (!std::isfinite(v)) return 0;
  return RoundToInt(v);
}

// Degrees to tenths, truncated toward zero; a turn too large for the field is taken modulo
// a full turn first.
std::int32_t TenthsOfDegree(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  double tenths = degrees * 10.0;
  if (std::fabs(tenths) >= 2e9) tenths = std::fmod(degrees, 360.0) * 10.0;
  return static_cast<std::int32_t>(tenths);
}

// Takes over what the drawing says of its coordinates.
void CopyDescription(Gen& layer, const Dxf& dxf) {
  layer.SetExtent(dxf.Extent());
  layer.SetDatum(dxf.Datum());
  layer.SetCoordinateKind(dxf.CoordinateKind());
  layer.SetUnit(dxf.Unit());
  layer.SetPlaneZone(dxf.PlaneZone());
  layer.SetNewLayer(true);
  layer.AddEdits(1);
}

}  // namespace

std::string DxfJoinedTablePath(const std::string& linePath) {
  // The layer's own attribute CSV takes "<title>.csv": the joined table must not.
  return GetFolderPart(linePath) + GetFileTitlePart(linePath) + "_1.csv";
}

int BuildDxfLineLayer(Gen& layer, const Dxf& dxf) {
  const std::vector<DxfPolyline>& polylines = dxf.Contents().polylines;
  const int n = static_cast<int>(polylines.size());
  if (n == 0) return 0;
  layer.SetGeometryKind(kKindLine);
  if (!layer.AllocateExactly(kKindLine, n)) return 0;
  layer.Attributes().clear();
  layer.Attributes().reserve(polylines.size() + 1);
  layer.Attributes().emplace_back();
  std::vector<std::vector<std::string>> rows;
  std::vector<std::int32_t> ids;
  rows.reserve(polylines.size());
  for (int i = 0; i < n; ++i) {
    const DxfPolyline& p = polylines[static_cast<std::size_t>(i)];
    // A polyline without points makes no line but keeps its number.
    if (p.points.empty()) continue;
    GenLine line;
    line.id = i + 1;
    line.points = p.points;
    line.extent = p.box;
    line.colour = formats::dxf::AciToColor(p.colour);
    if (layer.AppendLine(std::move(line)) == 0) return 0;
    layer.Attributes().emplace_back();
    char elevation[64];
    std::snprintf(elevation, sizeof elevation, "%.1f", p.elevation);
    rows.push_back({p.layer, std::to_string(p.colour), elevation});
    ids.push_back(i + 1);
  }
  const std::string path = BesideDrawing(dxf.PathName(), "_l.gen");
  layer.SetPathName(path);
  layer.JoinCsvTable(DxfJoinedTablePath(path), {"UserID", "Layer", "Color", "Elevation"}, std::move(rows));
  // The rows are keyed by the polylines' numbers, gaps included.
  JoinedCsvTable& table = layer.JoinedCsv();
  for (int r = 0; r < table.RowCount(); ++r) table.Row(r)->id = ids[static_cast<std::size_t>(r)];
  layer.SortCsvRows();
  CopyDescription(layer, dxf);
  return 1;
}

int BuildDxfTextLayer(Gen& layer, const Dxf& dxf) {
  const std::vector<DxfText>& texts = dxf.Contents().texts;
  if (texts.empty()) return 0;
  layer.SetGeometryKind(kKindText);
  if (!layer.ReserveTexts(static_cast<int>(texts.size()))) return 0;
  layer.Attributes().clear();
  layer.Attributes().reserve(texts.size() + 1);
  layer.Attributes().emplace_back();
  for (const DxfText& t : texts) {
    GenText text;
    text.x = t.position.x;
    text.y = t.position.y;
    text.textColour = formats::dxf::AciToColor(t.colour);
    text.backgroundColour = kWhite;
    text.backgroundMode = kTransparent;
    text.vertical = t.vertical;
    text.groundSize = ToField(t.metricHeight * kGroundSizePerMetre);
    text.faceName = t.vertical != 0 ? kVerticalFace : kHorizontalFace;
    text.pixelHeight = kFontHeight;
    text.weight = kFontWeight;
    text.angle = TenthsOfDegree(t.rotation);
    text.horizontalPlacement = t.vertical != 0 ? 1 : 0;
    text.verticalPlacement = t.vertical != 0 ? 0 : 2;
    if (layer.AppendText(std::move(text)) == 0) return 0;
    GENATR record;
    record.fields[0] = t.text;
    layer.Attributes().push_back(std::move(record));
  }
  layer.SetPathName(BesideDrawing(dxf.PathName(), "_t.gen"));
  CopyDescription(layer, dxf);
  return 1;
}
