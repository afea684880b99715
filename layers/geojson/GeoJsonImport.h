// New user layers from a GeoJSON file: one per geometry kind found, in the order points,
// lines, polygons (Polygon and MultiPolygon together), each with the feature properties
// joined as an in-memory CSV table ("UserID" and the property keys), row i belonging to the
// object with id i + 1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/Messages.h"
#include "formats/geojson/GeoJsonReader.h"

class Gen;

// The layers for data read from the file titled title (the file name without folder and
// extension): "<title>_point.gen" with the table "<title>_point_1.csv", "_line", "_polygon";
// bare names, new and unsaved. Polygons get their label points. An empty list when data
// holds nothing, or after the memory message.
std::vector<std::unique_ptr<Gen>> BuildGeoJsonLayers(formats::geojson::GeoJsonData&& data,
                                                      const std::string& title);

// Reads the file at path: kResultSuccess with data; kResultNoData for an empty file;
// kResultCannotOpen; kResultBadFormat for a file that is no FeatureCollection;
// kResultNoMemory.
ResultCode ReadGeoJsonFile(const std::string& path, formats::geojson::GeoJsonData& data);
