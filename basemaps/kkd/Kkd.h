// Kkd: one category of a Digital Map 2500 folder set (one folder per municipality, one
// subfolder per kind of feature) as a read-only background layer: its arcs, polygons built
// from arcs, points, their attribute records and the names of the attribute columns.
//
// Coordinates are read as metres of the plane rectangular zone the file headers give
// (x easting, y northing); the opener converts the layer to degrees and, while the map is
// shown so, to Web Mercator. Tables are sorted by id after reading, so that binding and
// polygon building use binary search. Arc, polygon and point indexes are 1-based, as the
// polygons' signed arc references are (+i: arc i forwards, -i: arc i backwards).
//
// Every reader takes a file's bytes: a missing or refused header, a record line without its
// record letter, or a file that cannot be loaded fails the category; a file that holds more
// records than its header states is read whole (the tables grow with what is there).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"
#include "layers/KivData.h"

// The category numbers of a folder set.
enum KkdCategory : int {
  kKkdMunicipalities = 0,
  kKkdTowns = 1,
  kKkdBlocks = 2,
  kKkdRoads = 3,
  kKkdOthers = 4,
  kKkdWater = 5,
  kKkdControlPoints = 6,
  kKkdPublicBuildings = 7,
};
inline constexpr int kKkdCategoryCount = 8;

// No label placed yet (both coordinates).
inline constexpr double kKkdNoLabel = -9999.0;

struct KkdArc {
  std::int32_t id = 0;
  std::int32_t classCode = 0;
  std::int32_t arcType = 0;
  std::vector<FPOINT> points;
  FRECT extent{};
  std::int32_t attribute = -1;  // index into the line attributes, -1 none
  FPOINT label{kKkdNoLabel, kKkdNoLabel};

  int PointCount() const { return static_cast<int>(points.size()); }
};

struct KkdPolygon {
  std::int32_t id = 0;
  std::int32_t classCode = 0;
  std::vector<std::int32_t> arcs;  // signed 1-based arc indexes, never 0
  FRECT extent{};
  std::int32_t attribute = -1;  // index into the polygon attributes, -1 none
  FPOINT label{kKkdNoLabel, kKkdNoLabel};
};

struct KkdPoint {
  std::int32_t id = 0;
  std::int32_t classCode = 0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  std::int32_t attribute = -1;  // index into the point attributes, -1 none
};

struct KkdAttribute {
  std::int32_t classCode = 0;
  std::int32_t id = 0;
  std::vector<std::string> texts;  // UTF-8
};

// The attribute kinds of FindColumn and GetAttributeText.
inline constexpr int kKkdPointKind = 1;
inline constexpr int kKkdLineKind = 2;
inline constexpr int kKkdPolygonKind = 3;

class Kkd : public KivData {
 public:
  // Gives the bytes of a data file by its name in the category's folder ("gyousei.arc");
  // kResultSuccess, or the code of the failure (kResultCannotOpen, kResultNoMemory) with
  // the path it tried in path.
  using FileSource = std::function<ResultCode(const std::string& name, std::string& bytes, std::string& path)>;

  // Longest line a data or list file holds; the rest of a longer line is passed over.
  static constexpr std::size_t kLineLimit = 999;
  // Most fields of a record line.
  static constexpr int kMaxFields = 40;
  // Most lines a list file is scanned for.
  static constexpr int kListLines = 100;
  // Most arc lines of one polygon record.
  static constexpr int kMaxPolygonArcs = 100000;

  Kkd();
  ~Kkd() override;

  // Loads the category of the folder set that path names (its list file, or the set's
  // folder itself): kResultSuccess, kResultCannotOpen (10) when neither the folder of path
  // nor path itself holds "gyousei", kResultReported when a file could not be loaded (it
  // was reported with ShowFileError), 0 when a file was refused (not reported).
  int Load(const std::string& path, int category);
  // The layer's one-argument load stays as the base class has it.
  using KivData::Load;
  // The category's reads from files that source gives, with the names and the settings
  // Load makes; true on success. Load runs it with the files of the folder.
  bool LoadCategory(int category, const FileSource& source);

  // The categories whose files the list file names, in the order road, public buildings,
  // municipalities, towns, blocks, others, water; false (after ShowFileError with 10) when
  // the file cannot be opened.
  static bool ScanListFile(const std::string& path, std::vector<int>& categories);
  static void ScanListBytes(std::string_view bytes, std::vector<int>& categories);
  // The name suffix and the subfolder ("" for control points) of a category.
  static const char* CategorySuffix(int category);
  static const char* CategoryFolder(int category);

  const std::string& Folder() const { return folder_; }
  const std::vector<KkdArc>& Arcs() const { return arcs_; }
  const std::vector<KkdPolygon>& Polygons() const { return polygons_; }
  const std::vector<KkdPoint>& Points() const { return points_; }
  const std::vector<KkdAttribute>& LineAttributes() const { return lineAttributes_; }
  const std::vector<KkdAttribute>& PointAttributes() const { return pointAttributes_; }
  const std::vector<KkdAttribute>& PolygonAttributes() const { return polygonAttributes_; }
  const std::vector<std::string>& LineColumns() const { return lineColumns_; }
  const std::vector<std::string>& PointColumns() const { return pointColumns_; }
  const std::vector<std::string>& PolygonColumns() const { return polygonColumns_; }
  // The sheet corners in the order first, third, second, fourth; all zero without corners.
  const std::array<FPOINT, 4>& Corners() const { return corners_; }
  bool HasCorners() const { return corners_[0].x != corners_[2].x; }
  // The longest arc, in points.
  int LongestArc() const;

  // Label positions are the drawer's to write (its label pass).
  std::vector<KkdArc>& MutableArcs() { return arcs_; }
  std::vector<KkdPolygon>& MutablePolygons() { return polygons_; }

  int GetLineCount() const override { return static_cast<int>(arcs_.size()); }
  int GetPolygonCount() const override { return static_cast<int>(polygons_.size()); }
  int GetPointCount() const override { return static_cast<int>(points_.size()); }
  int GetNodeCount() const override { return 0; }

  // kind 1 point, 2 line, 3 polygon: the index of the first column of that name (case
  // ignored), else -1.
  int FindColumn(int kind, std::string_view name) const;
  // The text of the column in record (an index of that kind's attributes, -1 none);
  // nullptr when there is no record, no such column or too few texts.
  const std::string* GetAttributeText(int kind, std::string_view name, std::int32_t record) const;

  void UpdatePolygonExtents();
  // Sum of the point counts of the polygon's arcs (at least the ring's size).
  int CountPolygonPoints(const KkdPolygon& polygon) const;
  // Appends the polygon's ring in device points of coord at out[first...] and returns the
  // new end; first itself when the ring has fewer than 4 points. out holds at least
  // first + CountPolygonPoints(polygon) points.
  int AppendRingPoints(const KkdPolygon& polygon, std::size_t firstArc, const VcCoord& coord, POINT* out,
                       int first) const;

  int SnapToSegment(const FPOINT& point, FPOINT& snapped, double& distanceSq) override;
  int SnapToVertex(const FPOINT& point, FPOINT& snapped, double& distanceSq, int skipObject,
                   int skipVertex) override;

  bool PlaneToGeographic() override;
  bool ToWebMercator() override;

  // The readers of one file each (the bytes of the whole file); false when it fails.
  bool ReadArcs(std::string_view bytes);
  bool ReadUsedArcs(std::string_view polygonBytes, std::string_view arcBytes);
  bool ReadPolygons(std::string_view bytes);
  bool ReadPoints(std::string_view bytes);
  bool ReadAttributes(std::string_view bytes, std::vector<KkdAttribute>& into);
  void LinkLineAttributes();
  void LinkPointAttributes();
  void LinkPolygonAttributes();

 private:
  struct Header;
  bool ReadHeader(class KkdLines& lines, Header& header);
  template <typename Convert>
  void ConvertAll(Convert convert);
  void SetCategoryColumns(int category);

  std::string folder_;
  std::vector<KkdArc> arcs_;
  std::vector<KkdPolygon> polygons_;
  std::vector<KkdPoint> points_;
  std::vector<KkdAttribute> lineAttributes_;
  std::vector<KkdAttribute> pointAttributes_;
  std::vector<KkdAttribute> polygonAttributes_;
  std::vector<std::string> lineColumns_;
  std::vector<std::string> pointColumns_;
  std::vector<std::string> polygonColumns_;
  std::array<FPOINT, 4> corners_{};
  FPOINT origin_{};
};
