// GsiDemMesh: one elevation grid read from one source file (or one record of an own
// elevation file .vle), with its extent, its shade angles, its coloured image and links to
// its four neighbours. It always belongs to one elevation background (GsiDem), whose kind
// and water value it follows.
//
// Grid values are int16, row 0 in the north: whole metres, or tenths of a metre for the
// tenths kinds and for floating-point GeoTIFF data. kNoData is no data, the owner's water
// value (-9999, or -999 for the 50 m, 250 m and 1 km meshes) sea and inland water; a stored
// value below kWrapBelow stands for the value plus 65536 (DecodeElevation), so tenths reach
// 4553.5 m. Extents are in the map's coordinates: degrees, or Web Mercator metres after
// ToWebMercator.
//
// Every reader takes the file's bytes and fills an empty mesh; the path wrappers read the
// file first. Sizes read from the bytes are checked against what is there and against the
// limits below before any memory is taken. Readers report their failures themselves
// (ShowWarning / ShowFileError) as noted per reader and return kResultDecoderFailed (0) then;
// kResultNoData (17) means the file holds no elevation grid and was skipped silently.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"
#include "raster/CDib.h"
#include "raster/TiffInfo.h"

class DemHandler;
class GsiDem;
struct ReliefSetting;
struct IntervalReliefSetting;

inline constexpr int kDemNoData = -10000;
inline constexpr int kDemWrapBelow = -20000;

// A stored grid value as elevation units (metres or tenths): values below -20000 wrapped.
inline int DecodeElevation(int stored) { return stored < kDemWrapBelow ? stored + 65536 : stored; }

// One of the 15 x 15 parts of an ASTER GDEM tile, drawn separately so that only the visible
// parts are blitted. Row 0 is in the south, column 0 in the west.
struct AsterSubTile {
  FRECT rect{};
  double pixelsPerUnitX = 0.0;
  double pixelsPerUnitY = 0.0;
  CDib image;
};

// The head of a digital-map 50 m, 250 m or 1 km mesh file (the first 1,011 bytes of it, or
// fewer): its grid-size code (80, 320 or 200) with the extent of its sheet in degrees, or 0
// when the head is short, ends no line at byte 1,009 or 1,010, names no mesh code of Japan,
// gives another size or a sheet the tables do not hold.
int ReadSheetHeader(std::span<const std::uint8_t> head, FRECT& extent);
// The same for the head of the file at path; 0 when it cannot be read.
int ReadSheetHeader(const std::string& path, FRECT& extent);

class GsiDemMesh {
 public:
  static constexpr int kAsterCells = 3600;
  static constexpr int kAsterFileCells = 3601;
  static constexpr int kAsterSplit = 15;
  static constexpr int kAsterSubCells = kAsterCells / kAsterSplit;  // 240
  // The largest grid any reader takes: far above every real source (a 1:1000 laser sheet is
  // 2000 x 1500, a GeoTIFF of a whole prefecture at 10 m some 20000 x 20000), far below
  // what the 24-bit image, the grid and the shade angles (7 bytes a cell) could not hold.
  static constexpr std::int64_t kMaxCells = std::int64_t{1} << 28;
  static constexpr int kMaxSide = 1 << 16;
  static constexpr std::size_t kNameBytes = 64;

  explicit GsiDemMesh(const GsiDem& owner);
  virtual ~GsiDemMesh();
  GsiDemMesh(const GsiDemMesh&) = delete;
  GsiDemMesh& operator=(const GsiDemMesh&) = delete;

  // --- Readers -------------------------------------------------------------------------
  // National elevation-model XML (fundamental-data 5 m, 10 m ...). Failures of the parse
  // are reported; a metadata document and a file without tuples give kResultNoData (the
  // latter after "%s\nVandrelokで読み込めるデータがありませんでした。").
  ResultCode ReadGsiXml(const std::string& path);
  ResultCode ReadGsiXml(std::span<const std::uint8_t> bytes, const std::string& path);
  // Digital-map 50 m, 250 m and 1 km mesh files (.mem, .sem, .tem). A malformed head or
  // record gives 0 without a message.
  ResultCode ReadMeshFile(const std::string& path);
  ResultCode ReadMeshFile(std::span<const std::uint8_t> bytes, const std::string& path);
  // Sheet-coded 5 m, 2 m and 0.5 m files (.lem) of width x height cells; quarterSheet: the
  // sheet is a 1:1000 quarter (named by GetSheetCorners1000), else a 1:2500 sheet.
  ResultCode ReadSheetMeshFile(const std::string& path, int width, int height, bool quarterSheet);
  ResultCode ReadSheetMeshFile(std::span<const std::uint8_t> bytes, const std::string& path,
                               int width, int height, bool quarterSheet);
  // ASTER GDEM tiles (3601 x 3601 16-bit GeoTIFF), moved by the offset (degrees).
  ResultCode ReadAsterGdem(const std::string& path, double offsetX, double offsetY);
  ResultCode ReadAsterGdem(std::span<const std::uint8_t> bytes, const std::string& path,
                           double offsetX, double offsetY);
  // Single-band GeoTIFF in degrees: 16-bit whole metres, 32- or 64-bit floating point
  // read as tenths.
  ResultCode ReadGeoTiff(const std::string& path);
  ResultCode ReadGeoTiff(std::span<const std::uint8_t> bytes, const std::string& path);

  // One record of an own elevation file at the start of bytes (plane owners: 256-byte head,
  // else 128); consumed receives its size. kResultBadFormat when the record does not fit
  // the bytes or its size is out of range; the memory message on a failed allocation.
  ResultCode ReadVleRecord(std::span<const std::uint8_t> bytes, const std::string& vlePath,
                           std::size_t& consumed);
  // Appends the record; the mesh's source path becomes vlePath. Extent and corners go out
  // in degrees, converted from copies when the mesh is in Web Mercator.
  void WriteVleRecord(std::string& out, const std::string& vlePath);
  std::uint64_t GetVleRecordSize() const;

  // --- Looking up ------------------------------------------------------------------------
  // The raw grid value at a point of the extent (callers pass only such points); kDemNoData
  // when there is none. GetValuePlane projects into the plane zone first and answers
  // kDemNoData outside the sheet's four corners.
  int GetValue(const FPOINT& point) const;
  int GetValuePlane(const FPOINT& point) const;

  // The owner's meshes east, north, west and south of this one (by its centre and size).
  void FindNeighbours();
  // Extent, corners and sub-images into Web Mercator metres.
  void ToWebMercator();
  // ASTER tiles only: the extent becomes the tile's own extent moved by (dx, dy) degrees.
  void SetAsterOffset(double dx, double dy);

  // --- Shading and colouring (GsiDemShading.cpp) ----------------------------------------
  void ComputeShadeAngles(const ReliefSetting& settings);
  // One cell's angle (hundredths of a degree between light and slope): north, middle and
  // south rows of columns + 2 values (position j + 1 is the cell).
  int ShadeAngle(const std::int16_t* north, const std::int16_t* middle, const std::int16_t* south,
                 int j) const;
  // Row r with the neighbours' edge cells at positions 0 and columns + 1 (see the .cpp).
  void GetRowWithBorders(int r, std::int16_t* buffer) const;
  // The HSV value (0-1) of a class colour brightened or darkened by a cell's shade angle.
  double AdjustShadeValue(int angle, double value) const;
  // The image coloured by classes, shaded when the settings say so. colourTable: hue,
  // saturation and value of the class colours.
  struct HsvEntry {
    double hue = 0.0;
    double saturation = 0.0;
    double value = 0.0;
  };
  void ColourWithShading(const ReliefSetting& settings, std::span<const HsvEntry> colourTable);
  void ColourIntervalRelief(const IntervalReliefSetting& record);

  // --- Fields ----------------------------------------------------------------------------
  const GsiDem& Owner() const { return owner_; }
  bool IsWebMercator() const { return webMercator_; }
  bool IsTiled() const { return tiled_; }
  bool HoldsTenths() const { return tenths_; }
  const std::string& SourcePath() const { return sourcePath_; }
  void SetSourcePath(const std::string& path) { sourcePath_ = path; }
  const std::string& DisplayName() const { return displayName_; }
  const FRECT& Extent() const { return extent_; }
  const FRECT& SecondRect() const { return secondRect_; }
  int Zone() const { return zone_; }
  int WaterValue() const { return waterValue_; }
  double CellSize() const { return cellSize_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  double PixelsPerUnitX() const { return pixelsPerUnitX_; }
  double PixelsPerUnitY() const { return pixelsPerUnitY_; }
  const CDib& Image() const { return image_; }
  CDib& Image() { return image_; }
  std::span<const std::int16_t> Grid() const { return grid_; }
  std::span<const std::int16_t> ShadeAngles() const { return shade_; }
  const std::array<FPOINT, 4>& Corners() const { return corners_; }
  std::vector<AsterSubTile>& SubTiles() { return subTiles_; }
  const std::vector<AsterSubTile>& SubTiles() const { return subTiles_; }
  double CellWidthMetres() const { return cellWidth_; }
  double CellHeightMetres() const { return cellHeight_; }
  GsiDemMesh* East() const { return east_; }
  GsiDemMesh* North() const { return north_; }
  GsiDemMesh* West() const { return west_; }
  GsiDemMesh* South() const { return south_; }

 private:
  // Takes width x height cells (filled with fill) and zeroed shade angles; false with the
  // memory message (naming what) when the size is beyond the limits or memory runs out.
  bool AllocateGrid(int width, int height, int fill, const std::string& what);
  // The coloured image and the pixels per unit; false with the memory message.
  bool FinishImage(const std::string& what);
  void UpdatePixelsPerUnit();
  void MakeSubTiles();
  // Tiled grids: the coloured image cut into the sub-images.
  void CutSubImages();
  void SetDisplayName(const std::string& name);
  bool OwnerIsPlane() const;
  // The grid of a parsed XML document; fileBytes bounds the size a grid may claim.
  ResultCode TakeXmlGrid(DemHandler& handler, const std::string& path, std::uint64_t fileBytes);
  // The head and rows of a digital-map mesh file (0 without a message when malformed).
  ResultCode ReadMeshFileBytes(std::span<const std::uint8_t> bytes, const std::string& path);

  const GsiDem& owner_;
  bool webMercator_ = false;
  bool tiled_ = false;
  bool tenths_ = false;
  std::string sourcePath_;
  std::string displayName_;
  FRECT extent_{};
  FRECT secondRect_{};
  int zone_ = 0;
  int waterValue_ = -9999;
  double cellSize_ = 0.0;
  int width_ = 0;
  int height_ = 0;
  double pixelsPerUnitX_ = 0.0;
  double pixelsPerUnitY_ = 0.0;
  CDib image_;
  std::vector<std::int16_t> grid_;
  GsiDemMesh* east_ = nullptr;
  GsiDemMesh* north_ = nullptr;
  GsiDemMesh* west_ = nullptr;
  GsiDemMesh* south_ = nullptr;
  std::vector<AsterSubTile> subTiles_;
  std::array<FPOINT, 4> corners_{};
  // Shading parameters: height factor, cell size in metres (the light is fixed).
  double heightFactor_ = 3.0;
  double shadeStrength_ = 1.0;
  double cellWidth_ = 0.0;
  double cellHeight_ = 0.0;
  std::vector<std::int16_t> shade_;

  friend class DemHandler;
  friend struct DemMeshTestAccess;
};
