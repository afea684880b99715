/*
 * Turns a GeoJSON file into user layers in two steps: ReadGeoJsonFile parses the bytes into a
 * GeoJsonData, and BuildGeoJsonLayers then uses that up. Since a layer has one geometry kind,
 * points, lines and polygons go to separate layers, each joined to the table of its features'
 * properties.
 */
#include "layers/geojson/GeoJsonImport.h"

#include <limits>
#include <new>

#include "formats/FileBytes.h"
#include "layers/Gen.h"

namespace geojson = formats::geojson;

namespace {

std::unique_ptr<Gen> StartLayer(int kind) {
  auto layer = std::make_unique<Gen>();
  layer->SetGeometryKind(kind);
  return layer;
}

void Join(Gen& layer, const std::string& csvName, geojson::PropertyTable&& table) {
  // Features without properties give nothing to join; a table of the key column alone
  // would be written and then refused by every reader of joined tables.
  if (table.columns.empty()) return;
  std::vector<std::string> header;
  header.reserve(table.columns.size() + 1);
  // The key column goes in front, so two property columns make a header of three.
  header.emplace_back("UserID");
  for (std::string& column : table.columns) header.push_back(std::move(column));
  layer.JoinCsvTable(csvName, std::move(header), std::move(table.rows));
}

}  // namespace

// A title "roads" gives roads_point.gen with the table roads_point_1.csv. Kinds without objects
// give no layer. If one build fails, the layers already made are dropped too and the result is
// empty.
std::vector<std::unique_ptr<Gen>> BuildGeoJsonLayers(geojson::GeoJsonData&& data, const std::string& title) {
  std::vector<std::unique_ptr<Gen>> layers;
  try {
    if (!data.points.empty()) {
      auto layer = StartLayer(kKindPoint);
      if (!layer->BuildPoints(title + "_point.gen", data.points)) return {};
      Join(*layer, title + "_point_1.csv", std::move(data.pointTable));
      layers.push_back(std::move(layer));
    }
    if (!data.lines.empty()) {
      auto layer = StartLayer(kKindLine);
      if (!layer->BuildLines(title + "_line.gen", data.lines)) return {};
      Join(*layer, title + "_line_1.csv", std::move(data.lineTable));
      layers.push_back(std::move(layer));
    }
    if (!data.polygons.empty()) {
      auto layer = StartLayer(kKindPolygon);
      if (!layer->BuildPolygons(title + "_polygon.gen", data.polygons, true)) return {};
      Join(*layer, title + "_polygon_1.csv", std::move(data.polygonTable));
      layers.push_back(std::move(layer));
    }
  } catch (const std::bad_alloc&) {
    ShowMemoryError(0);
    return {};
  }
  return layers;
}

ResultCode ReadGeoJsonFile(const std::string& path, geojson::GeoJsonData& data) {
  FileBuffer buffer;
  // The largest value as the limit means that no file is refused for its size.
  if (const ResultCode rc = LoadFileBuffer(path, buffer, std::numeric_limits<std::uint64_t>::max());
      rc != kResultSuccess) {
    return rc;
  }
  if (buffer.Bytes().empty()) return kResultNoData;
  return geojson::Read(buffer.Bytes(), data);
}
