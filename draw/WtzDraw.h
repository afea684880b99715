// WtzDraw: the frames of candidate files that the view shows while the user picks
// background files by dragging an area: a red frame with a red diagonal cross-hatch per
// file. It builds the frames from file paths (each file's extent from its georeference, its
// name or its header), from the meshes of an open elevation background, or from quarter-sheet
// names; draws them first among the overlays; and names the files whose frames overlap a
// rectangle.
//
// Frames are held in the map's coordinates: in Web Mercator mode (set once, at start-up)
// every extent and corner is converted when the frame is added. While there are frames,
// their union is part of the document's data extent.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/VcCoord.h"
#include "platform/Dc.h"

struct FileFrame {
  std::string path;
  FRECT extent{};
  // South-west, north-west, north-east, south-east for sheet names; none when the
  // producer gives only an extent.
  std::optional<std::array<FPOINT, 4>> corners;
};

// One mesh of an elevation background, as the background keeps it (map coordinates).
struct MeshFrameSource {
  std::string path;
  FRECT extent{};
  std::optional<std::array<FPOINT, 4>> corners;
};

// The file kinds of WtzDraw::SetFramesFromFiles.
enum FrameSourceKind {
  kFrameGeoImage = 1,       // georeferenced images
  kFrameTileImage = 2,      // saved map tiles named .../<layer>/<zoom>/<x>/<y>.<ext>
  kFrameGmlDem = 3,         // elevation files of the fundamental geospatial data
  kFrameQuarterSheet = 4,   // 1:1000 quarter sheets of the 1:2500 base map
  kFrameSheet = 5,          // 1:2500 base-map sheets
  kFrameSheetAlt = 6,       // as 5
  kFrameSheetHeader = 7,    // elevation files that begin with a sheet header
  kFrameDxfQuarter = 8,     // as 4
};

// The extent (degrees) of an elevation file of the fundamental geospatial data from its
// name: "FG-GML-<first-order>-<2 digits>[-<2 digits>]-DEM...", a third-, second- or
// first-order mesh; false for any other name.
bool GmlMeshExtent(const std::string& path, FRECT& out);
// The extent (degrees) of an image for its frame: from a map-viewer name or own raster
// file, a world file in degrees, or GeoTIFF tags; false when none gives one.
bool ImageFrameExtent(const std::string& path, FRECT& out);
// The extent (degrees) of a saved map tile of the layers "std", "pale" or "seamlessphoto"
// from its path .../<layer>/<zoom>/<x>/<y>.<extension>; false for other paths.
bool TileImageExtent(const std::string& path, FRECT& out);
// The extent (degrees) of a digital-map 50 m, 250 m or 1 km mesh file from the sheet its
// head names; false when the file cannot be read or its head names no sheet.
bool SheetHeaderExtent(const std::string& path, FRECT& out);

class WtzDraw : public VcCoord {
 public:
  WtzDraw();
  ~WtzDraw() override;

  void SetMercator() { mercator_ = true; }
  bool IsMercator() const { return mercator_; }

  // Copies the frame, converting it to Web Mercator in Mercator mode (extent and corners
  // in degrees); the last frame added decides whether the list is drawn by corners.
  void AddFrame(const std::string& path, const FRECT& extent,
                const std::array<FPOINT, 4>* corners);
  // Rebuilds the list from paths of one kind (FrameSourceKind). True when a frame was made,
  // or when the paths are those of the list already (compared without case, in any order).
  bool SetFramesFromFiles(const std::vector<std::string>& paths, int kind);
  // Rebuilds the list from the meshes of an elevation background (map coordinates).
  bool SetFramesFromDem(const std::vector<MeshFrameSource>& meshes);
  bool SetFramesFromQuarterSheets(const std::vector<std::string>& paths);
  void Clear();

  const std::vector<FileFrame>& Frames() const { return frames_; }
  // The union of the frames in the map's coordinates.
  const FRECT& UnionExtent() const { return union_; }
  bool ByCorners() const { return byCorners_; }

  // Appends the path of every frame that overlaps rect (map coordinates; touching is not
  // overlapping).
  void GetFilesInRect(const FRECT& rect, std::vector<std::string>& out) const;

  void Draw(platform::Dc& dc, const VcTransform& transform, const RECT& paint);

 private:
  // Grows the union (degrees) by e: the first frame with a width sets it.
  static void Grow(FRECT& unionDegrees, const FRECT& e);
  bool Finish(const FRECT& unionDegrees);

  bool mercator_ = false;
  bool byCorners_ = false;
  FRECT union_{};
  std::vector<FileFrame> frames_;
};
