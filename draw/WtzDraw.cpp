/*
 * Builds and draws the frames of candidate files. Each SetFrames method clears the list, finds an
 * extent or four corners per source, passes them to AddFrame in degrees, widens a local union with
 * Grow and ends in Finish, which stores that union. AddFrame and Finish are where degrees become
 * Web Mercator, so everything handed to them must still be in degrees. Draw and GetFilesInRect
 * then work on the stored map coordinates alone. The free functions at the top derive extents from
 * names, paths or file contents and report failure by returning false.
 */
#include "draw/WtzDraw.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "common/MeshCode.h"
#include "common/PathUtil.h"
#include "common/PointArray.h"
#include "common/SheetCorners.h"
#include "common/WebMercator.h"
#include "raster/ImageOpeners.h"
#include "raster/ImagePositions.h"
#include "raster/GsiDemMesh.h"
#include "raster/ImgNrm.h"
#include "raster/TiffGeoInfo.h"

namespace {

constexpr platform::Colour kFrameColour = platform::Rgb(255, 0, 0);
constexpr int kPrintMarginWidth = 2;
// "FG-GML-" and the positions in a title of the fundamental-data elevation names.
constexpr std::string_view kGmlPrefix = "FG-GML-";
constexpr std::size_t kGmlMinTitle = 27;
constexpr std::size_t kGmlFirstOrderAt = 7;
constexpr std::size_t kGmlSecondAt = 12;
constexpr std::size_t kGmlThirdAt = 15;
constexpr std::size_t kGmlDem3At = 18;
constexpr std::size_t kGmlDem2At = 15;
constexpr std::size_t kGmlDem1At = 12;
// Tile folders whose saved tiles carry their place in their path.
constexpr std::string_view kTileLayers[] = {"std", "pale", "seamlessphoto"};

// Accepts digits only, so signs and blanks fail although from_chars would take a minus. Leading
// zeros are fine ("05" is 5), and a number too large for int fails.
bool ParseDigits(std::string_view text, int& out) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The comparisons are strict, so a rectangle covering 0 to 1 does not pick up the neighbour
// covering 1 to 2.
bool Overlaps(const FRECT& a, const FRECT& b) {
  return a.xmax > b.xmin && b.xmax > a.xmin && a.ymax > b.ymin && b.ymax > a.ymin;
}

}  // namespace

// The position of "DEM" tells how many digit groups precede it, and so the mesh order.
// Upper-casing first lets names in any case match.
bool GmlMeshExtent(const std::string& path, FRECT& out) {
  std::string title = GetFileTitlePart(path);
  for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The minimum length keeps every fixed position below inside the title; the furthest read ends
  // at character 21.
  if (title.size() < kGmlMinTitle || title.compare(0, kGmlPrefix.size(), kGmlPrefix) != 0) {
    return false;
  }
  const std::string_view t(title);
  int first = 0;
  if (!ParseDigits(t.substr(kGmlFirstOrderAt, 4), first)) return false;
  double lat = 0.0;
  double lon = 0.0;
  double width = 0.0;
  double height = 0.0;
  int second = 0;
  int third = 0;
  if (t.substr(kGmlDem3At, 3) == "DEM") {
    if (!ParseDigits(t.substr(kGmlSecondAt, 2), second) || !ParseDigits(t.substr(kGmlThirdAt, 2), third) ||
        !Mesh3ToLatLon(first * 10000 + second * 100 + third, lat, lon)) {
      return false;
    }
    // A third-order mesh is 45 seconds wide and 30 seconds high, a tenth of the second-order mesh
    // each way; that one is 7.5 by 5 minutes, an eighth of the first-order mesh of 1 degree by 40
    // minutes.
    width = 0.0125;
    height = 1.0 / 120.0;
  } else if (t.substr(kGmlDem2At, 3) == "DEM") {
    if (!ParseDigits(t.substr(kGmlSecondAt, 2), second) || !Mesh2ToLatLon(first * 100 + second, lat, lon)) {
      return false;
    }
    width = 0.125;
    height = 1.0 / 12.0;
  } else if (t.substr(kGmlDem1At, 3) == "DEM") {
    if (!Mesh1ToLatLon(first, lat, lon)) return false;
    width = 1.0;
    height = 2.0 / 3.0;
  } else {
    return false;
  }
  out = {lon, lat, lon + width, lat + height};
  return true;
}

bool ImageFrameExtent(const std::string& path, FRECT& out) {
  // The name first (map-viewer sheets and own raster files), then a world file in degrees,
  // then the GeoTIFF tags.
  if (GetWatchizuImageExtent(path, out)) return true;
  int width = 0;
  int height = 0;
  // The pixel size is needed to turn a world file into corners. A failure here ends the search,
  // before the GeoTIFF tags are tried.
  if (Ras::ReadImageInfo(path, &width, &height, nullptr, nullptr) != kResultSuccess) return false;
  ImgNrm probe;
  // A world file in projected units fails the corner test and falls through to the tags.
  if (probe.ReadWorldFile(path, width, height) == kResultSuccess && AreGeographicCorners(probe.Corners())) {
    CalcBounds(probe.Corners().data(), 4, out);
    return true;
  }
  TiffGeoInfo info;
  if (info.Read(path) != kResultSuccess) return false;
  CalcBounds(info.corners.data(), 4, out);
  return true;
}

bool TileImageExtent(const std::string& path, FRECT& out) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  // The parts are views into p, which must stay unchanged while they are used.
  std::vector<std::string_view> parts;
  std::string_view rest(p);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    parts.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (parts.size() < 4) return false;
  const std::string_view name = parts.back();
  const std::size_t dot = name.rfind('.');
  int zoom = 0;
  int x = 0;
  int y = 0;
  // Counted from the end, so any folders may come before the layer: ".../std/15/x/y.png" has the
  // layer fourth from last. Case is ignored.
  const std::string layer = Lower(parts[parts.size() - 4]);
  if (std::find(std::begin(kTileLayers), std::end(kTileLayers), layer) == std::end(kTileLayers)) {
    return false;
  }
  // The zoom limit is tested before the shifts that use it, which bounds their shift count.
  // Digits-only parsing already rules out negative x and y.
  if (dot == std::string_view::npos || !ParseDigits(name.substr(0, dot), y) ||
      !ParseDigits(parts[parts.size() - 2], x) || !ParseDigits(parts[parts.size() - 3], zoom) ||
      zoom > kMaxTileZoom || x >= (1 << zoom) || y >= (1 << zoom)) {
    return false;
  }
  // Tile rows count downwards from the north, so the southern edge is the top of row y + 1. Zoom
  // 1, x 1, y 0 gives longitude 0 to 180 and latitude 0 to about 85.05.
  out = {TileXToLon(x, zoom), TileYToLat(y + 1, zoom), TileXToLon(x + 1, zoom), TileYToLat(y, zoom)};
  return true;
}

bool SheetHeaderExtent(const std::string& path, FRECT& out) { return ReadSheetHeader(path, out) > 0; }

WtzDraw::WtzDraw() = default;
WtzDraw::~WtzDraw() = default;

// Leaves the union alone; the SetFrames methods collect it themselves and store it through Finish.
void WtzDraw::AddFrame(const std::string& path, const FRECT& extent,
                       const std::array<FPOINT, 4>* corners) {
  FileFrame frame;
  frame.path = path;
  frame.extent = extent;
  if (corners != nullptr) frame.corners = *corners;
  if (mercator_) {
    LonLatRectToMercator(frame.extent, frame.extent);
    if (frame.corners) LonLatArrayToMercator(frame.corners->data(), 4);
  }
  frames_.push_back(std::move(frame));
  byCorners_ = corners != nullptr;
}

// The Mercator mode is kept, since it belongs to the map and not to the list.
void WtzDraw::Clear() {
  frames_.clear();
  union_ = FRECT{};
  byCorners_ = false;
}

void WtzDraw::Grow(FRECT& u, const FRECT& e) {
  // Zero width stands for "nothing yet". Starting from all zeros, {139, 35, 140, 36} is taken as
  // it is, and {141, 34, 142, 35} then widens it to {139, 34, 142, 36}; without the test the union
  // would stretch to the origin.
  if (u.xmax - u.xmin == 0.0) {
    u = e;
    return;
  }
  u = {std::min(u.xmin, e.xmin), std::min(u.ymin, e.ymin), std::max(u.xmax, e.xmax),
       std::max(u.ymax, e.ymax)};
}

bool WtzDraw::Finish(const FRECT& unionDegrees) {
  if (frames_.empty()) {
    union_ = FRECT{};
    return false;
  }
  union_ = unionDegrees;
  // Converted once here, because the union was grown from extents in degrees while the frames were
  // converted one by one.
  if (mercator_) LonLatRectToMercator(union_, union_);
  return true;
}

bool WtzDraw::SetFramesFromFiles(const std::vector<std::string>& paths, int kind) {
  if (!frames_.empty() && paths.size() == frames_.size()) {
    bool same = true;
    for (const std::string& path : paths) {
      const std::string lower = Lower(path);
      same = std::any_of(frames_.begin(), frames_.end(),
                         [&](const FileFrame& f) { return Lower(f.path) == lower; });
      if (!same) break;
    }
    if (same) return true;
  }
  Clear();
  FRECT u{};
  for (const std::string& path : paths) {
    FRECT extent{};
    std::array<FPOINT, 4> corners{};
    bool withCorners = false;
    bool ok = false;
    switch (kind) {
      case kFrameGeoImage: ok = ImageFrameExtent(path, extent); break;
      case kFrameTileImage: ok = TileImageExtent(path, extent); break;
      case kFrameGmlDem: ok = GmlMeshExtent(path, extent); break;
      case kFrameQuarterSheet:
      case kFrameDxfQuarter:
        ok = GetSheetCorners1000(path, corners) != 0;
        withCorners = ok;
        break;
      case kFrameSheet:
      case kFrameSheetAlt:
        ok = GetSheetCorners2500(path, corners) != 0;
        withCorners = ok;
        break;
      case kFrameSheetHeader: ok = SheetHeaderExtent(path, extent); break;
      default: break;
    }
    // A file that yields no place is left out and the others still get frames. An unknown kind
    // leaves out every file, so the result is false.
    if (!ok) continue;
    // The sheet kinds deliver only corners; their bounding box serves for culling, overlap tests
    // and the union.
    if (withCorners) CalcBounds(corners.data(), 4, extent);
    AddFrame(path, extent, withCorners ? &corners : nullptr);
    Grow(u, extent);
  }
  return Finish(u);
}

bool WtzDraw::SetFramesFromDem(const std::vector<MeshFrameSource>& meshes) {
  Clear();
  FRECT u{};
  for (const MeshFrameSource& mesh : meshes) {
    FRECT extent{};
    if (mesh.corners) {
      std::array<FPOINT, 4> corners = *mesh.corners;
      // Meshes come in map coordinates, but AddFrame and Grow expect degrees, so they are
      // converted back first. Otherwise AddFrame would apply the projection twice.
      if (mercator_) MercatorArrayToLonLat(corners.data(), 4);
      CalcBounds(corners.data(), 4, extent);
      AddFrame(mesh.path, extent, &corners);
    } else {
      extent = mesh.extent;
      if (mercator_) MercatorRectToLonLat(extent, extent);
      AddFrame(mesh.path, extent, nullptr);
    }
    Grow(u, extent);
  }
  return Finish(u);
}

// Makes the same frames as the quarter-sheet kinds of SetFramesFromFiles, but rebuilds the list on
// every call.
bool WtzDraw::SetFramesFromQuarterSheets(const std::vector<std::string>& paths) {
  Clear();
  FRECT u{};
  for (const std::string& path : paths) {
    std::array<FPOINT, 4> corners{};
    if (GetSheetCorners1000(path, corners) == 0) continue;
    FRECT extent;
    CalcBounds(corners.data(), 4, extent);
    AddFrame(path, extent, &corners);
    Grow(u, extent);
  }
  return Finish(u);
}

void WtzDraw::GetFilesInRect(const FRECT& rect, std::vector<std::string>& out) const {
  for (const FileFrame& frame : frames_) {
    if (Overlaps(frame.extent, rect)) out.push_back(frame.path);
  }
}

void WtzDraw::Draw(platform::Dc& dc, const VcTransform& transform, const RECT& paint) {
  // With a zero scale, device positions have no world counterpart.
  if (frames_.empty() || transform.scaleX == 0.0) return;
  SetTransform(transform);
  RECT visible = paint;
  // Widened for printers so that a frame just outside the area, whose line may reach into it, is
  // not skipped. The transform must already be set, as this and the conversion below use it.
  if (transform.outputMode != kOutputScreen) InflateForPrinter(kPrintMarginWidth, visible);
  FRECT extent;
  DeviceRectToWorld(visible, extent);
  // Sets the extent that IsRectOutside tests each frame against in the loop.
  SetViewExtent(extent);
  const bool printing = transform.outputMode == kOutputPrint;

  dc.SaveDC();
  platform::Pen pen;
  pen.style = platform::kPenSolid;
  pen.width = ScaleLineWidth(1);
  pen.colour = kFrameColour;
  dc.SelectPen(pen);
  platform::Brush brush;
  brush.kind = platform::BrushKind::Hatch;
  brush.hatch = platform::kHatchDiagonalCross;
  brush.colour = kFrameColour;
  dc.SelectBrush(brush);
  dc.SetBackgroundOpaque(false);
  for (const FileFrame& frame : frames_) {
    if (IsRectOutside(frame.extent)) continue;
    // Both conditions matter: if the last frame added had no corners, all are drawn as rectangles,
    // and a frame without corners is a rectangle in any case.
    if (byCorners_ && frame.corners) {
      POINT ring[5];
      for (int i = 0; i < 4; ++i) WorldToDevice((*frame.corners)[static_cast<std::size_t>(i)], ring[i]);
      if (printing) {
        for (POINT& p : ring) {
          p.x -= paint.left;
          p.y -= paint.top;
        }
      }
      // Closes the ring after the shift, so that the last point equals the shifted first.
      ring[4] = ring[0];
      dc.Polygon(ring, 5);
    } else {
      RECT r;
      WorldRectToDevice(frame.extent, r);
      // As in GDI, a rectangle's right and bottom lie just outside what is drawn: an edge at 200
      // is passed as 201 so that a one-pixel line falls on 200.
      r.right += 1;
      r.bottom += 1;
      if (printing) {
        r.left -= paint.left;
        r.right -= paint.left;
        r.top -= paint.top;
        r.bottom -= paint.top;
      }
      dc.Rectangle(r.left, r.top, r.right, r.bottom);
    }
  }
  dc.RestoreDC();
}
