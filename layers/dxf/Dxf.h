// Dxf: a DXF drawing held as a layer (records read by formats/dxf/DxfFile.h). It serves as a
// read-only background drawn by its drawer (data kind 19) and as the temporary source of
// the DXF import into user layers. It is never edited: every editing, selection and
// attribute operation keeps the layer base's default.
//
// The records keep their file order and their 0-based indices for the life of the layer;
// the hit tests answer those indices. Coordinates are the file's drawing units until the
// conversions move them: ScaleToMetres (centimetres and millimetres to metres),
// PlaneToGeographic (plane rectangular zone to degrees), ConvertTokyoDatum, ToWebMercator.
#pragma once

#include <span>
#include <string>

#include "formats/dxf/DxfFile.h"
#include "layers/KivData.h"

class Dxf : public KivData {
 public:
  // The largest DXF read: the whole file is held in memory while it is read.
  static constexpr std::uint64_t kMaxFileBytes = 4ull << 30;

  Dxf() = default;

  // Reads the file at path: kResultSuccess, with the path and display name set and the
  // extent computed; kResultCannotOpen or kResultNoMemory without a message; 0 after the
  // reader's message when the file does not follow the subset read (the records read
  // before stay until the layer is deleted).
  ResultCode Load(const std::string& path) override;
  // The same from bytes; path becomes the layer's path on success.
  ResultCode LoadBytes(std::span<const std::uint8_t> bytes, const std::string& path);

  const DxfContents& Contents() const { return contents_; }
  DxfContents& Contents() { return contents_; }

  // The unit code the drawing was made in (0-5), kept apart from the coordinate unit,
  // which the scaling changes to metres.
  void SetSourceUnit(int unit) {
    if (unit >= 0 && unit <= 5) sourceUnit_ = unit;
  }
  int SourceUnit() const { return sourceUnit_; }

  // What the background opener and the import do with a drawing in plane rectangular
  // coordinates: datum 1 (Tokyo) or 3 (JGD2011), kind 2, the zone (one outside 1-19 stays
  // unset and is asked for), the unit code (2, 4, 5) as coordinate and drawing unit; then
  // scaled to metres, converted to degrees and, on the Tokyo datum, to JGD2011. False when
  // the conversion to degrees failed (the zone question cancelled).
  bool ConvertFromPlane(int unitCode, bool tokyo, int zone);

  // The largest number of points of one polyline.
  int MaxPointCount() const;

  int GetLineCount() const override { return static_cast<int>(contents_.polylines.size()); }
  int GetPointCount() const override { return static_cast<int>(contents_.points.size()); }
  int GetTextCount() const override { return static_cast<int>(contents_.texts.size()); }
  int GetCircleCount() const override { return static_cast<int>(contents_.circles.size()); }
  int GetArcCount() const override { return static_cast<int>(contents_.arcs.size()); }

  // The union of the polylines' boxes (those with points), the text positions, the points
  // and the boxes of the circles and of the arcs' full circles; left as it was without any
  // record; then a flat extent is widened.
  void CalcExtent() override;

  // Unit 4 (divided by 100) or 5 (by 1000) to metres: coordinates, both text heights,
  // radii; the polylines' elevations stay. False for any other unit.
  bool ScaleToMetres() override;
  // Kind 2 to degrees on the layer's datum; the zone is asked for when unset (false on
  // Cancel). A text height becomes the longitude span of the height measured eastward
  // from the text; a circle or arc radius half the longitude width of its converted box.
  bool PlaneToGeographic() override;
  bool ConvertTokyoDatum() override;
  bool ToWebMercator() override;

  // Nearest polyline segment within 8 pixels: the polyline's index, -1 when none (the
  // distance written is then the tolerance).
  int SnapToSegment(const FPOINT& point, FPOINT& snapped, double& distanceSq) override;
  // Nearest visible polyline vertex within 12 pixels, leaving out vertex skipVertex of
  // polyline skipObject; the polyline's index or -1.
  int SnapToVertex(const FPOINT& point, FPOINT& snapped, double& distanceSq, int skipObject,
                   int skipVertex) override;
  // Nearest point record within 12 pixels; the reader fills none, so always -1.
  int FindNearestPoint(const FPOINT& point, FPOINT& position, double& distanceSq) override;

 private:
  // The snap searches' view of the polylines: those with points and a box meeting the hit square.
  PointListOf PolylinePoints() const;

  DxfContents contents_;
  int sourceUnit_ = 0;
};
