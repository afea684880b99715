// Shp: a shapefile held as a layer: the records of one ".shp" (read through ShpFile.h)
// with their attribute table (Dbase) and projection. It is a read-only background drawn by
// its drawer, with snapping to its lines and points, and the carrier through which
// shapefiles are imported, exported and converted. It is never edited: no selection, no
// undo.
//
// Objects are addressed by their array number from 1; the id of an object is the
// shapefile record it came from (several objects share an id when a multipart polyline or
// a multipoint record was split), and the table's record of that number is its attribute
// record. State 8 marks a deleted object; every operation skips it. Coordinates are those
// of the file until a conversion moves them (the layer's coordinate description says
// which they are).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "formats/dbase/Dbase.h"
#include "formats/shp/ShpFile.h"
#include "layers/KivData.h"

class Gen;
class GenEx;
class ProjBase;

namespace formats::shp {
// Field names cut to the ten CP932 bytes a dBase name holds and made distinct: a name that
// meets one already taken ends in "_1", "_2" ... in place of its last bytes.
std::vector<std::string> DistinctFieldNames(const std::vector<std::string>& names);
}  // namespace formats::shp

class Shp : public KivData {
 public:
  Shp() = default;

  // --- Files ---------------------------------------------------------------------------
  // Reads the shapefile at path with its table and projection file. background: only a
  // point layer reads its table (it supplies the labels), so that a broken table does not
  // keep lines and areas from being shown. 1; 10, 11, 14, 16; 18 after a message shown
  // (unsupported type, bad table).
  ResultCode Load(const std::string& path) override { return Load(path, false); }
  ResultCode Load(const std::string& path, bool background);
  // The same from bytes (shx and dbf may be empty: no index, no table); path names the
  // file in messages and becomes the layer's path.
  ResultCode LoadBytes(std::span<const std::uint8_t> shp, std::span<const std::uint8_t> shx,
                       std::span<const std::uint8_t> dbf, bool readTable, const std::string& path);
  // Only the 100-byte header: extent, shape type and geometry kind. 10, 11, 14.
  ResultCode ReadMainHeader(const std::string& path);
  // Writes ".shp", ".shx", ".dbf" and, for plane rectangular zones 1-19, ".prj" beside
  // path (the layer's own path when empty). All files go to temporary files first and are
  // renamed only when every one is complete. Z and M types are written as their plain type
  // after a question; the layer takes the plain type only when the save succeeded.
  ResultCode Save(const std::string& path) override;
  // Writes the layer as Generate text with its attribute CSV at path, through a temporary
  // user layer filled by Gen::CopyFromShapefile (the table goes into its joined table, not
  // into the files). A layer shown in Web Mercator is written in degrees. The user layer's
  // save result; kResultReported when the label-point pass was cancelled.
  ResultCode ExportGenerate(const std::string& path) override { return ExportGenerate(path, {}); }
  ResultCode ExportGenerate(const std::string& path,
                            const std::function<bool(int done, int total)>& progress);
  // The projection file beside path (the layer's path with ".prj" when empty).
  ResultCode ReadPrj(const std::string& path = {});
  int WritePrj(const std::string& path = {}) const;

  // --- Building from user layers (ShpUserLayer.cpp) ----------------------------------
  // An empty layer takes the live objects of a user layer, numbered 1, 2, 3 ... in array
  // order (record n is the n-th live object), polygon rings oriented, and a table generated
  // from the ids, attribute columns, styles and measures (see ShpUserLayer.cpp for the
  // fields). Path, extent, datum, coordinate description and plane zone follow the layer.
  void FromUserLayer(const Gen& layer);
  // The same geometry with copies of the shapefile-backed layer's own records of those
  // objects, in the same order; the UTM zone is taken too.
  void FromShapefileBackedLayer(const GenEx& layer);
  // Outer rings (the first of each region, or the only one) clockwise, holes
  // counter-clockwise, with y pointing up. A ring met twice or never is reported and left.
  void OrientRings();

  // --- Records -------------------------------------------------------------------------
  int ShapeType() const { return contents_.shapeType; }
  const char* GetShapeTypeName() const { return ShpShapeTypeName(contents_.shapeType); }
  bool IsConvertibleType() const { return ShpIsConvertibleType(contents_.shapeType); }
  int MultipartCount() const { return contents_.multipartCount; }
  int RecordCount() const { return contents_.recordCount; }
  // The record refused by the last load, 0 when none was.
  int LastBadRecord() const { return lastBadRecord_; }
  const ShpContents& Contents() const { return contents_; }
  ShpContents& Contents() { return contents_; }
  const Dbase& Table() const { return table_; }
  Dbase& Table() { return table_; }
  // Ids of the live objects of the layer's geometry kind, in array order.
  std::vector<int> CollectRecordIds() const;
  // Greatest vertex count of a vertex list, or of a polygon's rings together.
  int MaxVertexCount() const;

  // --- Counts and extent ---------------------------------------------------------------
  int GetLineCount() const override;
  int GetPolygonCount() const override;
  int GetPointCount() const override;
  // The union of the vertex lists' boxes, else the points' range; deleted objects do not
  // count. A flat extent is widened.
  void CalcExtent() override;
  // The union of the live objects' boxes as CalcExtent finds it, not widened.
  FRECT ObjectExtent() const;
  // Every polygon's box becomes the union of its rings' boxes.
  void ComputePolygonExtents();

  // --- Coordinate conversions ----------------------------------------------------------
  bool GeographicToPlane() override;
  bool ToWebMercator() override;
  // Fails also (after its message) when the converted extent is flat: the file was not in
  // plane coordinates; the coordinates stay converted and the caller drops the layer.
  bool PlaneToGeographic() override;
  bool WebMercatorToGeographic() override;
  bool ConvertTokyoDatum() override;
  bool UtmToGeographic();
  bool GeographicToUtm();
  bool ProjectedToGeographic(const ProjBase& projection);
  bool GeographicToProjected(const ProjBase& projection, int coordinateKind);

  // --- Snapping ------------------------------------------------------------------------
  int SnapToSegment(const FPOINT& point, FPOINT& snapped, double& distanceSq) override;
  int SnapToVertex(const FPOINT& point, FPOINT& snapped, double& distanceSq, int skipObject,
                   int skipVertex) override;
  int FindNearestPoint(const FPOINT& point, FPOINT& position, double& distanceSq) override;

 private:
  // The snap searches' view of the parts: those not deleted whose box meets the hit square.
  PointListOf PartPoints() const;
  template <typename Convert>
  void ConvertAll(Convert convert);

  ShpContents contents_;
  Dbase table_;
  int lastBadRecord_ = 0;
};
