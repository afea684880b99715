// The shapefile's main file (".shp") and index (".shx") on bytes: the header test, the
// reader that turns the records into points, vertex lists and polygons of rings, and the
// writer of Point, PolyLine and Polygon files with their index.
//
// Reading takes only x and y of every vertex; Z and M values are skipped. Every count,
// length and offset of the bytes is checked against what is there before it is used: the
// index offsets and content lengths against the main file (a damaged index falls back to
// walking the main file), part and point counts against the record's content length, part
// starts against the point count. A record that does not pass refuses the whole file
// (result 14, the record number in the report); nothing is read outside the bytes.
//
// Record arrays are numbered from 1 (slot 0 stays empty); the id of every object is the
// number of the shapefile record it came from, which is also its ".dbf" record number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"

// The file layout.
inline constexpr std::size_t kShpHeaderBytes = 100;
inline constexpr std::int32_t kShpHeaderWords = 50;
inline constexpr std::int32_t kShpFileCode = 9994;
inline constexpr std::int32_t kShpVersion = 1000;
inline constexpr std::size_t kShpRecordHeaderBytes = 8;
inline constexpr std::size_t kShxEntryBytes = 8;
// The file length is an int32 count of 16-bit words.
inline constexpr std::uint64_t kShpMaxFileBytes = std::uint64_t{0x7FFFFFFF} * 2;

// Content lengths (in 16-bit words) that decide between a real record and a Null one.
inline constexpr std::int32_t kShpNullWords = 2;
inline constexpr std::int32_t kShpPointMinWords = 10;      // above 9: type, x, y
inline constexpr std::int32_t kShpMultiPointMinWords = 20;  // type, box, count
inline constexpr std::int32_t kShpPolyMinWords = 22;        // above 21: type, box, counts

// Shape types.
inline constexpr int kShpNull = 0;
inline constexpr int kShpPoint = 1;
inline constexpr int kShpPolyLine = 3;
inline constexpr int kShpPolygon = 5;
inline constexpr int kShpMultiPoint = 8;
inline constexpr int kShpPointZ = 11;
inline constexpr int kShpPolyLineZ = 13;
inline constexpr int kShpPolygonZ = 15;
inline constexpr int kShpMultiPointZ = 18;
inline constexpr int kShpPointM = 21;
inline constexpr int kShpPolyLineM = 23;
inline constexpr int kShpPolygonM = 25;
inline constexpr int kShpMultiPointM = 28;
inline constexpr int kShpMultiPatch = 31;

// The type families by which records are read.
enum class ShpFamily { kNone, kPoint, kMultiPoint, kPolyLine, kPolygon, kMultiPatch };
ShpFamily ShpFamilyOf(int shapeType);
// The geometry kind of a type: 1 point, 2 line, 3 polygon; 0 for a type not read.
int ShpGeometryKindOf(int shapeType);
// The name shown to the user; empty for a type not in the table.
const char* ShpShapeTypeName(int shapeType);
// Point, PolyLine and Polygon with their Z and M variants.
bool ShpIsConvertibleType(int shapeType);
// The plain type written for a Z or M type (11, 21 -> 1; 13, 23 -> 3; 15, 25 -> 5); the
// type itself otherwise.
int ShpPlainType(int shapeType);

// One point (of a Point or a MultiPoint record).
struct ShpPoint {
  std::int32_t state = 0;
  std::int32_t id = 0;
  double x = 0.0;
  double y = 0.0;
};

// One vertex list: a polyline part or a polygon ring.
struct ShpPart {
  std::int32_t state = 0;
  std::int32_t id = 0;
  // 1 for a polyline part; rings leave it 0, which writing treats as 1.
  std::int32_t partCount = 0;
  // Part start indices, present only when partCount is above 1.
  std::vector<std::int32_t> partStarts;
  std::vector<FPOINT> points;
  FRECT box{};

  int PointCount() const { return static_cast<int>(points.size()); }
  // The box of the points (left as it is for a list without points).
  void ComputeExtent();
};

// One polygon: its rings are vertex lists of the layer, ordered into regions (an outer
// ring followed by its holes).
struct ShpPolygon {
  std::int32_t state = 0;
  std::int32_t id = 0;
  FRECT box{};
  std::vector<std::int32_t> rings;        // numbers of ShpPart records
  std::vector<std::int32_t> regionRings;  // rings per region; empty for one ring

  int RingCount() const { return static_cast<int>(rings.size()); }
  int RegionCount() const { return regionRings.empty() ? 1 : static_cast<int>(regionRings.size()); }
};

// The 100-byte header of a main file or an index.
struct ShpHeader {
  std::int32_t fileLengthWords = 0;
  std::int32_t shapeType = 0;
  FRECT box{};
};

// What a main file holds once read.
struct ShpContents {
  int shapeType = 0;
  FRECT box{};
  int recordCount = 0;     // shapefile records, Null ones included
  int multipartCount = 0;  // PolyLine records of more than one part
  int zeroPartCount = 0;   // PolyLine records without parts
  std::vector<ShpPoint> points{1};
  std::vector<ShpPart> parts{1};
  std::vector<ShpPolygon> polygons{1};
};

// Why a read failed, beyond its result code.
struct ShpReadReport {
  int badRecord = 0;         // the record refused (1-based), 0 when none was
  bool usedIndex = false;    // the offsets came from the index
  bool unsupportedType = false;
  // The main file is shorter than its header (or than a header): the bytes there are and
  // the bytes the header states (100 when not even the header is whole).
  bool truncated = false;
  std::uint64_t fileBytes = 0;
  std::uint64_t declaredBytes = 0;
  // The first polygon whose rebuilt ring list has another number of rings (not expected):
  // its id (0 when none), the new and the old count.
  int ringCountMismatch = 0;
  int mismatchNewRings = 0;
  int mismatchOldRings = 0;
};

namespace formats::shp {

// A cheap test: at least a header, the file code and the version.
bool Identify(std::span<const std::uint8_t> bytes);

// The header: 11 fewer than 100 bytes; 14 a wrong code or version, or a file length below
// 50 words. The type is not judged here.
ResultCode ReadHeader(std::span<const std::uint8_t> bytes, ShpHeader& header);

// The record part of the main file as the header describes it: the file length minus the
// header, or everything after the header when the length says 50 words (a writer that never
// rewrote its header). 11 when the bytes are shorter than the header says.
ResultCode DataBlock(std::span<const std::uint8_t> bytes, const ShpHeader& header,
                     std::span<const std::uint8_t>& data);

// The record offsets (inside the data block) from the index; false when the index is
// missing, damaged, or does not describe the data (an offset or a content length that
// disagrees with the main file).
bool ReadIndexOffsets(std::span<const std::uint8_t> shx, std::span<const std::uint8_t> data,
                      std::vector<std::size_t>& offsets);
// The offsets found by walking the data; false when a record does not fit or has another
// type than the file (a Null record therefore stops the walk).
// walked, when given, receives the number of whole records before the walk stopped.
bool ScanOffsets(std::span<const std::uint8_t> data, int shapeType,
                 std::vector<std::size_t>& offsets, std::size_t* walked = nullptr);

// Reads a whole main file (shx may be empty): 1; 11, 14 as above (11 with
// report.truncated); 14 for an unsupported type (report.unsupportedType) or a refused or
// cut record (report.badRecord); 16 out of memory.
// On failure out is left empty.
ResultCode Read(std::span<const std::uint8_t> shp, std::span<const std::uint8_t> shx,
                ShpContents& out, ShpReadReport& report);

// The main file and index of the live records of type 1, 3 or 5 (the records of the
// type's group; others ignored), with box in both headers. False for another type, or a
// polygon naming a ring that is not there.
bool Write(int shapeType, const FRECT& box, const ShpContents& contents, std::string& shp,
           std::string& shx);

}  // namespace formats::shp
