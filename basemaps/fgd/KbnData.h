// KbnData: one sheet of the national fundamental geospatial data (one GML file of the basic
// items, one feature type per file) held in memory as a read-only background layer.
//
// A sheet keeps records of one family only: points, or arcs (line features), or polygons
// together with the arcs that are their rings. The three record arrays are 1-based: slot 0
// of each holds an empty record and is never used, so that polygon arc numbers, the drawing
// loops and the converted file address records by their numbers directly.
//
// Coordinates are longitude (x) and latitude (y) in degrees on JGD2011, or Web Mercator
// metres after ToWebMercator. The points of all arcs live in one point store of the sheet;
// an arc views its points there, or, for a sheet read from a converted file, in the mapped
// file itself, which the store then keeps mapped while the sheet lives (the conversions
// copy such points into the store first, as the mapping is read-only). A sheet is filled once, by the GML reader (Read, Load) or by
// the converted file, then only converted between degrees and Web Mercator.
//
// Operations that follow stored numbers (a polygon's arc numbers, a patch's ring count)
// skip numbers outside the arrays instead of reading beyond them, since the converted file
// hands them in from disk.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basemaps/fgd/KbnFeatureType.h"
#include "basemaps/fgd/KbnPointStore.h"
#include "common/FPoint.h"
#include "layers/KivData.h"

class ByteReader;

namespace platform {
class ByteSource;
}

// A line feature, or a ring of a polygon (class 0, type index 0, no name).
struct KbnArc {
  std::int32_t drawClass = 0;  // index within the feature type's class styles
  std::int32_t typeIndex = 0;  // index of the type text in the type-name table
  std::string name;            // empty: none; always none for contours and rings
  std::int32_t altitude = 0;   // contours only: whole metres
  std::span<const FPOINT> points;  // in the sheet's point store
  FRECT extent{};

  int PointCount() const { return static_cast<int>(points.size()); }
  // The bounding box of the points (unchanged for an arc without points).
  void UpdateExtent();
};

struct KbnPoint {
  std::int32_t drawClass = 0;
  std::int32_t typeIndex = 0;
  std::int32_t admCode = 0;   // AdmPt and CommPt, else 0
  std::string text;           // the name (AdmPt, CommPt) or the block number (SBAPt)
  std::int32_t altitude = 0;  // ElevPt and GCP: millimetres
  double x = 0.0;
  double y = 0.0;
};

struct KbnPolygon {
  std::int32_t drawClass = 0;  // the type index
  std::string name;
  std::int32_t admCode = 0;
  // 0 for a polygon of one ring (then arcNumbers holds that one ring); otherwise the number
  // of patches, with ringsPerPatch[i] = 1 + the interior rings of patch i.
  std::int32_t patchCount = 0;
  std::vector<std::int32_t> ringsPerPatch;
  // The rings, patch after patch, each patch's exterior first, then its interiors.
  std::vector<std::int32_t> arcNumbers;
  FRECT extent{};
  FPOINT labelPoint{};

  int ArcCount() const { return static_cast<int>(arcNumbers.size()); }
};

// The progress window a load shows. The sheet does not make it: the caller that owns the
// window installs one with SetLoadProgress (without one nothing is shown).
class KbnLoadProgress {
 public:
  virtual ~KbnLoadProgress() = default;
  // Before parsing: the window's title, its text (the file name) and the range 0..range.
  virtual void Begin(const std::string& title, const std::string& text, int range) = 0;
  // Lets pending window messages through, then moves the bar.
  virtual void SetPos(int pos) = 0;
  // After parsing, on every path.
  virtual void End() = 0;
};

class KbnData : public KivData {
 public:
  // The sniff reads a file's head up to its first feature element, and no further than
  // this many bytes.
  static constexpr std::size_t kSniffHeadBytes = 64 * 1024;
  // SniffHead's answer for a metadata file.
  static constexpr int kSniffMetadata = -1;

  // An empty sheet: no records, datum JGD2011, geographic, degrees.
  KbnData();
  ~KbnData() override;

  // --- Reading the GML file ---------------------------------------------------------
  // The feature type named by a feature element in head (at most kSniffHeadBytes
  // are looked at; the text ends at a NUL byte); kSniffMetadata for a metadata file, 0 when
  // no known feature element is there.
  static int SniffHead(std::span<const std::uint8_t> head);
  // Reads the head of the file and sets the sheet's feature type from it. 0, after a
  // message, when the file cannot be opened or holds no known feature in its head; 0
  // without a message for a metadata file; else the feature type.
  int SniffFeatureType(const std::string& path);
  // Reads the GML file at path: 1 read; 0 failed (a message was shown, or the file is a
  // metadata file); 17 the parse met metadata. The sheet is filled completely or left
  // empty.
  ResultCode Load(const std::string& path) override;
  // The same from a byte source or from bytes; path is the sheet's path and names the
  // file in messages.
  ResultCode Read(platform::ByteSource& source, const std::string& path);
  ResultCode ReadBytes(std::span<const std::uint8_t> bytes, const std::string& path);
  // The progress window of the next loads (not owned; nullptr for none).
  void SetLoadProgress(KbnLoadProgress* progress) { progress_ = progress; }

  // --- Records ----------------------------------------------------------------------
  int FeatureType() const { return featureType_; }
  void SetFeatureType(int type) { featureType_ = type; }
  int GetLineCount() const override { return static_cast<int>(arcs_.size()) - 1; }
  int GetPointCount() const override { return static_cast<int>(points_.size()) - 1; }
  int GetPolygonCount() const override { return static_cast<int>(polygons_.size()) - 1; }
  // The largest point count of any arc (sizes the device-point buffers of drawing).
  int LongestArc() const { return longestArc_; }
  void SetLongestArc(int count) { longestArc_ = count; }

  // Records by number, 1 to the count; the spans include the empty slot 0.
  const KbnArc& Arc(int n) const { return arcs_[static_cast<std::size_t>(n)]; }
  const KbnPoint& Point(int n) const { return points_[static_cast<std::size_t>(n)]; }
  const KbnPolygon& Polygon(int n) const { return polygons_[static_cast<std::size_t>(n)]; }
  std::span<const KbnArc> Arcs() const { return arcs_; }
  std::span<const KbnPoint> Points() const { return points_; }
  std::span<const KbnPolygon> Polygons() const { return polygons_; }
  // Replaces every record (slot 0 of each vector is the empty slot and is reset); the arcs'
  // points lie in store, which the sheet keeps. The readers fill a sheet through here, all
  // at once.
  void SetRecords(KbnPointStore store, std::vector<KbnArc> arcs, std::vector<KbnPoint> points,
                  std::vector<KbnPolygon> polygons);

  // --- Types and classes --------------------------------------------------------------
  // The type-name table of the sheet's feature type; empty for RdArea, RdASL, SBBdry and
  // SBAPt; any other number shows "Error getTypeStr" and gives an empty table.
  std::span<const std::string_view> getTypeStr() const;
  // Exact, case-sensitive: the index of the first equal entry of the sheet's table; the
  // last index when none is equal; 0 without a table.
  int FindTypeIndex(std::string_view type) const;
  // The index in the control-point class table; else 5 when the text contains "水準点",
  // 6 when it contains "多角点", else 8.
  static int GcpClassOf(std::string_view gcpClass);
  // The drawing class a record of featureType gets: 0 for AdmPt, CommPt, SBAPt, RdASL and
  // SBBdry; GcpClassOf(gcpClass) for GCP; for contours the type index when the altitude in
  // whole metres is a multiple of 50, else the type index + 4; the type index otherwise.
  static int DrawingClass(int featureType, int typeIndex, std::int32_t altitudeMm,
                          std::string_view gcpClass);

  // --- Extents and label points -------------------------------------------------------
  // The union of the arc extents when there are arcs, else the bounding box of the points,
  // then widened when flat.
  void CalcExtent() override;
  // Each polygon's extent: the union of its arcs' extents (a negative arc number stands
  // for its absolute value, 0 and numbers outside the arcs are skipped).
  void UpdatePolygonExtents();
  // The sum of the point counts of the polygon's arcs.
  int CountPolygonPoints(int polygon) const;
  // Whether point lies inside the patch whose exterior stands at exteriorPosition of the
  // polygon's arc numbers, outside every interior ring of that patch.
  bool IsInsidePatch(const FPOINT& point, int polygon, int exteriorPosition, int patch) const;
  // Places the polygon's label point inside it: samples across the middle of the largest
  // patch, then a search outwards from its centre; when nothing inside is found, the first
  // point of that patch's exterior, with a warning (once per sheet and fill).
  void ComputeLabelPoint(int polygon);

  // --- Coordinate conversions -----------------------------------------------------------
  // Degrees to Web Mercator (only for a geographic sheet in degrees) and back (only for a
  // Web Mercator sheet); false, changing nothing, otherwise.
  bool ToWebMercator() override;
  bool WebMercatorToGeographic() override;

  // --- The converted file (.vlk) ------------------------------------------------------
  // Block sizes in bytes of the sheet as it is in memory, and its whole size with the
  // 128-byte sheet head.
  struct SerializedSize {
    std::uint64_t arcs = 0;
    std::uint64_t points = 0;
    std::uint64_t polygons = 0;
    std::uint64_t total = 0;
  };
  SerializedSize GetSerializedSize() const;
  // Appends the sheet head and its three blocks to out, in degrees: a sheet held in Web
  // Mercator is converted point by point as it is written and stays as it is in memory.
  // The sheet's source path is left alone; the caller sets it once the file is in place.
  void Serialize(std::string& out) const;
  // Reads one sheet of a file of the given version from reader, which stands at the sheet
  // head; the sheet's source path becomes vlkPath. False, with the sheet left empty, when
  // a count or block size disagrees with the bytes (the reader then stands after the
  // blocks as the head gives them, or at the end when they run past it).
  // Points lying inside shared.bytes (which reader's bytes belong to) with the layout
  // and alignment of this machine's points are viewed there, and the sheet keeps
  // shared.owner alive; without an owner every point is copied.
  bool Deserialize(ByteReader& reader, const std::string& vlkPath, int version,
                   const KbnSharedBytes& shared = {});
  // The current class of a class that a file of version stored for a sheet of
  // featureType (files before version 5 kept three feature types' classes in an older
  // order).
  static int RemapLegacyClass(int version, int featureType, int storedClass);

 private:
  ResultCode ReadSniffed(platform::ByteSource& source, std::span<const std::uint8_t> head,
                         std::uint64_t totalBytes, const std::string& path);
  void ClearRecords();
  // Brings the points that arcs view in shared bytes into the sheet's store, so that they
  // can be changed in place, and lets the shared bytes go.
  void CopySharedPoints();

  int featureType_ = kKbnNoType;
  int longestArc_ = 0;
  KbnPointStore pointStore_;
  std::vector<KbnArc> arcs_;
  std::vector<KbnPoint> points_;
  std::vector<KbnPolygon> polygons_;
  KbnLoadProgress* progress_ = nullptr;
  bool labelWarningShown_ = false;
};
