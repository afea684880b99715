// The user layers made from a parcel map XML file: the request for one layer (MojLayerSpec),
// the products in the order their layers are built, and the styles of the boundary lines
// by their kind names. Gen::BuildMojMapLayer fills a layer from one request.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/FPoint.h"

class Gen;
struct AttributeMapping;
namespace zmn {
class ZmnHandler;
}

// Product numbers of the layers.
inline constexpr int kMojControlPoints = 1;
inline constexpr int kMojBoundaryPoints = 2;
inline constexpr int kMojBoundaryLines = 3;
inline constexpr int kMojProvisionalLines = 4;
inline constexpr int kMojParcels = 5;
inline constexpr int kMojSheets = 6;

struct MojLayerSpec {
  int product = 0;        // 1-6
  std::string fileName;   // the layer's file name ("筆.gen" ...)
  // x' = a x + c, y' = b y + d: metres of arbitrary coordinates to degrees. Unused for data
  // on a plane zone.
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
};

// One product: its number, geometry kind, layer file name and joined table name (empty:
// none).
struct MojProduct {
  int product;
  int geometryKind;
  const char* fileName;
  const char* tableName;
};

// In the order the layers are built.
extern const std::array<MojProduct, 6> kMojProducts;

// Fills the new layer, whose geometry kind is set, with the product of spec from handler:
// points, lines, or lines and polygons, record n from rows[n - 1] through mapping (record 0
// the empty one). Data on a plane zone is put on JGD2000 and converted to degrees; other
// data is placed by spec's affine coefficients. The layer takes spec's file name as path
// and display name and counts one change. Objects with a coordinate outside degrees once
// converted are left out with their rows and added to *outsideDegrees when given. 1 (the
// layer may then hold nothing); 0 for a product outside 1-6, a failed plane conversion or
// no memory.
int BuildMojMapLayer(Gen& layer, const MojLayerSpec& spec, const zmn::ZmnHandler& handler,
                     const AttributeMapping& mapping, const std::vector<std::vector<std::string>>& rows,
                     int* outsideDegrees = nullptr);

// x' = a x + c, y' = b y + d on every vertex (line boxes renewed), point, text position and
// polygon label point; then degrees (kind 1, unit 1), the polygon boxes and the extent.
void TransformAffine(Gen& layer, double a, double b, double c, double d);

// Colour (COLORREF) and line style of a boundary line by the kind name the file gives it.
struct MojBoundaryLine {
  static void GetParcelBoundaryStyle(const std::string& kindName, std::uint32_t& colour, int& lineStyle);
  static void GetProvisionalBoundaryStyle(const std::string& kindName, std::uint32_t& colour,
                                          int& lineStyle);
};

// The affine coefficients that place arbitrary coordinates (metres) of dataExtent at their
// true size with the extent's centre on (centreLon, centreLat): a and b degrees per metre
// at that latitude. False, leaving spec alone, when the extent has no width or no height:
// such data has no shape to place.
bool PlaceArbitraryExtent(const FRECT& dataExtent, double centreLon, double centreLat, MojLayerSpec& spec);

// The data name of a file: the map name when it has one, else the file title; cut between
// characters to kMojDataNameBytes code page 932 bytes.
inline constexpr std::size_t kMojDataNameBytes = 255;
std::string MojDataName(const std::string& mapName, const std::string& fileTitle);

// The folder proposed for saving the layers: the XML file's folder followed by the data
// name with everything removed that could lead out of that folder or not make a folder
// name (separators "/" and "\", "..", ":" and control characters; leading and trailing
// blanks and dots). The XML file's folder alone when nothing is left of the name.
std::string MojProposedFolder(const std::string& xmlFolder, const std::string& dataName);
