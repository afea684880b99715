// GsiDem: the elevation background of one elevation kind (DemKind 1 to 12). It owns the
// grids of that kind the user opened (GsiDemMesh), kept sorted by display name, prepares
// them for hill shading, builds the elevation classes of its relief setting, colours the
// grids, answers the elevation at a point, and reads and writes the own elevation file
// .vle, which packs all grids of a background with their shade angles into one file.
//
// The document holds twelve, one per kind, for its whole life; closing empties them and
// keeps their settings. The grids of one background follow its water value (-9999, or -999
// for the 50 m, 250 m and 1 km digital-map meshes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basemaps/fgd/Kbn.h"
#include "common/FPoint.h"
#include "common/Messages.h"
#include "raster/GsiDemMesh.h"
#include "raster/ReliefSetting.h"

// The progress window of long loops over files and meshes; none shows nothing.
using DemProgress = KbnOpenProgress;
using DemProgressMaker = std::function<std::unique_ptr<DemProgress>()>;

// The fixed properties of an elevation kind.
struct DemKindInfo {
  int demKind = 0;
  int dataKind = 0;
  const char* name = "";          // the data kind's name, the title of progress windows
  const char* legendTitle1 = "";
  const char* legendTitle2 = "";
  const char* extension = "";     // source files listed by the area opener; empty: chosen files
  bool tenths = false;            // grids hold tenths of a metre
  bool plane = false;             // source grids in a plane zone, warped into place
  int waterValue = -9999;
  int vleVersion = 0;             // 0: not saved as .vle
};

inline constexpr int kDemKindCount = 12;
inline constexpr int kDemKindAster = 11;
inline constexpr int kDemKindGeoTiff = 12;
inline constexpr int kLaserDemKind = 10;

// The row of demKind (1-12); nullptr otherwise.
const DemKindInfo* FindDemKind(int demKind);
int DemKindToDataKind(int demKind);
// 0 for data kinds that are no elevation kind.
int DataKindToDemKind(int dataKind);

// The own elevation file's head: magic, version digit and sizes.
inline constexpr char kVleMagic[] = "Vandrelok Dem v";
inline constexpr std::size_t kVleMagicBytes = 15;
inline constexpr std::size_t kVleHeadBytes = 256;
inline constexpr std::size_t kVleRecordHead = 128;
inline constexpr std::size_t kVlePlaneRecordHead = 256;
// The size field is an int32: a file of this size or more cannot be read back.
inline constexpr std::uint64_t kVleMaxFileBytes = std::uint64_t{1} << 31;

// The DemKind of an own elevation file: kResultSuccess; kResultCannotOpen; kResultReadFailed
// when the head cannot be read; kResultBadFormat when the bytes are shorter than the head,
// the magic differs, the version is above 2, the size field differs from the file's size or
// the kind is not 1 to 12.
ResultCode ReadVleKind(const std::string& path, int& demKind);
ResultCode ReadVleKind(std::span<const std::uint8_t> bytes, int& demKind);

class GsiDem {
 public:
  explicit GsiDem(int demKind);
  virtual ~GsiDem();
  GsiDem(const GsiDem&) = delete;
  GsiDem& operator=(const GsiDem&) = delete;

  const DemKindInfo& Info() const { return *info_; }
  int DemKind() const { return info_->demKind; }
  int DataKind() const { return info_->dataKind; }
  // The data kind's name; titles every progress window of the background.
  std::string GetKindName() const { return info_->name; }
  bool IsDecimetreKind() const { return info_->tenths; }
  bool IsPlane() const { return info_->plane; }
  int WaterValue() const { return waterValue_; }

  // The progress windows of loading and preparing; none by default (tests).
  void SetProgressMaker(DemProgressMaker maker) { progress_ = std::move(maker); }
  // Set once before any grid is loaded when the map is shown in Web Mercator.
  void SetWebMercator(bool on) { webMercator_ = on; }
  bool IsWebMercator() const { return webMercator_; }

  // --- Meshes ----------------------------------------------------------------------------
  const std::vector<std::unique_ptr<GsiDemMesh>>& Meshes() const { return meshes_; }
  bool IsEmpty() const { return meshes_.empty(); }
  const FRECT& Extent() const { return extent_; }

  // Reads source files of the kind (a file whose title equals that of an open grid, case
  // ignored, is skipped; for GeoTIFF elevation only the same file is); deferred: the classes and colours are left to the work file's
  // display lines and the first drawing. A reader failure ends the loop (grids read before
  // stay), a file without elevation data is skipped, a cancel keeps what was read. Returns
  // the number of grids added.
  int LoadFiles(const std::vector<std::string>& paths, bool deferred);
  // Reads an own elevation file; the number of grids added (0 without a message when the
  // head is unreadable or foreign).
  int LoadVle(const std::string& path, bool deferred);
  int LoadVle(std::span<const std::uint8_t> bytes, const std::string& path, bool deferred);
  // The same in two steps, for several files at once: AddVle reads a file's grids without
  // linking and preparing them, FinishAdding links and prepares every grid once after the
  // last file (each link is a search through all grids).
  int AddVle(const std::string& path);
  int AddVle(std::span<const std::uint8_t> bytes, const std::string& path);
  void FinishAdding(bool deferred);
  // Whether a grid was read from path (compared ignoring case).
  bool HoldsSource(std::string_view path) const;
  // kResultSuccess; kResultCannotOpen when the file cannot be made; kResultWriteFailed when
  // it could not be written completely (the old file then stays); kResultReported when the
  // file would reach kVleMaxFileBytes, which its size field cannot hold (refused with a
  // message, nothing written).
  ResultCode SaveVle(const std::string& path);
  // Whether the work file should name one own elevation file instead of the meshes' many
  // sources: asked when the meshes come from more than one file (paths compared ignoring
  // case); true only when the user answers Yes.
  bool AskSaveAsVle() const;
  // The bytes SaveVle writes; false when they would reach kVleMaxFileBytes.
  bool FormatVle(const std::string& vlePath, std::string& out);
  // Size of the file SaveVle would write.
  std::uint64_t VleFileSize() const;

  // The tail after grids were added or removed: extent and neighbours, the shade angles of
  // every grid when not prepared, then (unless deferred) classes and colours.
  void PrepareMeshes(bool deferred);
  // Deletes every grid, appending their extents to rects when given.
  void RemoveAll(std::vector<FRECT>* rects);
  void RemoveMeshes(const std::vector<const GsiDemMesh*>& meshes);
  // Removes the grids whose extent overlaps rect strictly on both axes; their count.
  int RemoveMeshesInRect(const FRECT& rect);
  void GetMeshExtents(std::vector<FRECT>& rects) const;
  // The first grid strictly containing (x, y).
  GsiDemMesh* FindMeshAt(double x, double y) const;

  // The elevation in metres at a map point: the first grid holding the point (west and
  // south edges inclusive, east and north exclusive) with data there. A water cell gives the
  // water value (divided by 10 for tenths), so callers treat results at or below -999 as
  // water.
  bool GetElevation(const FPOINT& point, double& metres) const;
  // True when a grid overlaps rect; cellSize receives that grid's cell size (GeoTIFF only).
  bool CoversRect(const FRECT& rect, double& cellSize) const;
  // A grid holds tenths read from a floating-point GeoTIFF.
  bool HasDecimalValues() const;

  void GetAsterOffset(double& dx, double& dy) const {
    dx = asterOffsetX_;
    dy = asterOffsetY_;
  }
  void SetAsterOffset(double dx, double dy);

  // --- Relief ----------------------------------------------------------------------------
  const ReliefSetting& Relief() const { return relief_; }
  ReliefSetting& Relief() { return relief_; }
  const IntervalReliefSetting& IntervalRelief() const { return interval_; }
  int ReliefMethod() const { return method_; }
  // Equal-interval relief (1) exists for the 0.5 m laser kind only; anything else is 0.
  void SetReliefMethod(int method) { method_ = method == 1 && DemKind() == kLaserDemKind ? 1 : 0; }
  bool IsPrepared() const { return prepared_; }
  bool IsColoured() const { return coloured_; }
  // The images no longer show the settings: the next drawing colours them.
  void InvalidateColours() { coloured_ = false; }
  // Take a setting; true when the grids must be coloured again.
  bool SetReliefSetting(const ReliefSetting& setting);
  bool SetIntervalReliefSetting(const IntervalReliefSetting& record);
  // The classes of the relief setting from the histogram of every grid value.
  void makeDemRank(ReliefSetting& settings);
  // Colours every grid by the relief setting (shade angles first when stale); a cancel in
  // the progress window leaves the rest uncoloured.
  void ShadeAndColour(bool withProgress);
  void ColourIntervalRelief();

 private:
  // True when path names the source of an open grid: the same title for the mesh kinds,
  // the same file for GeoTIFF elevation.
  bool IsSameSource(const std::string& opened, const std::string& path) const;
  void SortMeshes();
  void UpdateExtentAndNeighbours();
  // Converts to Web Mercator when the flag is set and appends.
  void Append(std::unique_ptr<GsiDemMesh> mesh);
  std::unique_ptr<DemProgress> MakeProgress() const;

  const DemKindInfo* info_;
  int waterValue_;
  int method_ = 0;
  bool webMercator_ = false;
  bool prepared_ = false;
  bool coloured_ = false;
  FRECT extent_{};
  double asterOffsetX_ = 0.0;
  double asterOffsetY_ = 0.0;
  ReliefSetting relief_;
  IntervalReliefSetting interval_;
  std::vector<std::unique_ptr<GsiDemMesh>> meshes_;
  DemProgressMaker progress_;
};
