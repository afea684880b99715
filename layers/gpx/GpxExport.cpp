/*
 * Collects the listed objects of a layer as points or lines in degrees, then has them formatted as
 * GPX and written to a file. The layer itself is converted in place for this.
 */
#include "layers/gpx/GpxExport.h"

#include "common/PathUtil.h"
#include "formats/gpx/GpxWriter.h"
#include "layers/Gen.h"

namespace formats::gpx {

namespace {

std::array<std::string, kAttributeItemCount> ItemsOf(const Gen& layer, const AttrListRow& row) {
  std::array<std::string, kAttributeItemCount> items;
  // A record carried by the row wins over the layer's own; with neither, all items stay empty.
  const GENATR* record = row.attributes != nullptr ? row.attributes : layer.GetAttributes(row.objectIndex);
  if (record == nullptr) return items;
  for (int i = 0; i < kAttributeItemCount; ++i) {
    if (const GenAttrTextPtr text = record->GetField(i)) items[static_cast<std::size_t>(i)] = *text;
  }
  return items;
}

}  // namespace

ResultCode ExportGpx(Gen& layer, const std::string& path, const GpxLayerOptions& options,
                     const std::vector<AttrListRow>& rows) {
  // Remembers whether anything was converted, since a layer already in degrees must not be
  // projected on return.
  const bool mercator = layer.WebMercatorToGeographic();
  std::vector<GpxPointObject> points;
  std::vector<GpxLineObject> lines;
  const Gen& in = layer;
  for (const AttrListRow& row : rows) {
    const int i = row.objectIndex;
    if (in.GeometryKind() == kKindPoint && i >= 1 && i <= in.PointRecordCount()) {
      const GenPoint& p = in.Point(i);
      if (p.state == kStateDeleted) continue;
      points.push_back({p.x, p.y, ItemsOf(in, row)});
    } else if (in.GeometryKind() == kKindLine && i >= 1 && i <= in.LineRecordCount()) {
      const GenLine& l = in.Line(i);
      if (l.state == kStateDeleted) continue;
      lines.push_back({l.points, ItemsOf(in, row)});
    }
  }
  // Undone before writing, so a failed write also leaves the layer as it came.
  if (mercator) layer.ToWebMercator();
  const std::string text = WriteLayer(options, GetFileTitlePart(path), points, lines);
  return WriteGpxFile(path, text);
}

}  // namespace formats::gpx
