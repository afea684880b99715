// ExifInfo: the Exif record of one photo, read from the Exif block of a JPEG file and written
// back into photos.
//
// Reading finds the first APP1 segment that carries "Exif" before the scan data (an XMP or
// other APP1 ahead of it is passed over), checks that every IFD, entry table and out-of-line
// value of the block lies inside the block (a block that points outside itself is refused as
// no Exif data), and turns the tags the system knows into typed fields. Latitude and
// longitude are kept as magnitudes; the hemisphere is only in the reference texts. Texts are
// code page 932 in the file and UTF-8 here; counts and in-place limits are in file bytes.
//
// Writing: a new little-endian block with a GPS position (CreateGeotaggedJpeg, ReplaceApp1),
// a full rewrite of an existing block keeping its byte order and every tag it does not
// change (RewriteJpeg), and an in-place update of single values that fit (UpdateInPlace).
// Every write builds the whole new file in memory and puts it over the output path through
// a temporary file in the same folder renamed into place, so a failure leaves the old file.
// Every Exif APP1 of the source is dropped, so the new block is the only one; other APP1
// segments (XMP) are kept.
//
// A record lives for one photo operation: construct, ReadJpeg, change fields and set change
// flags, at most one write. The writes that work on an existing block rely on the offsets a
// read of the same source left in the record and check them against the source again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/Messages.h"

// One tag the system knows: its number, its Exif name and its Japanese name.
struct ExifTagInfo {
  std::uint16_t tag;
  const char* name;
  const char* japaneseName;
};

// The tag tables of the four IFDs a reader walks.
std::span<const ExifTagInfo> ExifIfd0Tags();
std::span<const ExifTagInfo> ExifExifIfdTags();
std::span<const ExifTagInfo> ExifGpsTags();
std::span<const ExifTagInfo> ExifIfd1Tags();

// Appends the 21 Exif item names offered for transfer to attributes ("タイトル" ...
// "GPS日付(UTC)"); they are the column names of the photo table.
void GetExifItemNames(std::vector<std::string>& names);

// One entry of an IFD as a rewrite holds it. value holds the four bytes of the entry's
// value field as they stand in the block's byte order: the data itself when it takes at most
// four bytes, else its offset from the TIFF header.
struct IfdEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::array<std::uint8_t, 4> value{};
};
using IfdMap = std::map<std::uint16_t, IfdEntry>;

// TIFF type numbers used by the writers.
inline constexpr std::uint16_t kTiffByte = 1;
inline constexpr std::uint16_t kTiffAscii = 2;
inline constexpr std::uint16_t kTiffShort = 3;
inline constexpr std::uint16_t kTiffLong = 4;
inline constexpr std::uint16_t kTiffRational = 5;
inline constexpr std::uint16_t kTiffUndefined = 7;

// Bytes of one value of a TIFF type (by its low four bits); 0 for unknown types.
std::uint32_t TiffTypeSize(std::uint16_t type);

// The maker and software texts of new and rewritten blocks.
inline constexpr const char* kExifMaker = "Orlenmark";
inline constexpr const char* kExifSoftware = "Vandrelok";

// The largest APP1 payload a JPEG segment length can describe: a rewritten block that does
// not fit is refused with kResultBadFormat.
inline constexpr std::size_t kMaxApp1Payload = 65533;

// The largest photo the writers read into memory.
inline constexpr std::uint64_t kMaxPhotoBytes = std::uint64_t{1} << 30;

class ExifInfo {
 public:
  // The fields that an in-place update can write, in the order of their value positions
  // and change flags.
  enum InPlaceField {
    kTitle, kModel, kCopyright, kOriginalDateTime, kLatitudeRef, kLatitude, kLongitudeRef,
    kLongitude, kAltitude, kDirectionRef, kDirection, kInPlaceFieldCount
  };
  // The texts whose stored byte count is kept.
  enum CountedText { kTitleCount, kModelCount, kCopyrightCount, kCountedTextCount };

  ExifInfo() = default;

  // --- Reading ----------------------------------------------------------------------------
  // Fills this fresh record from the photo's Exif block: kResultSuccess (a latitude and a
  // longitude are there), kResultCannotOpen, kResultNoExif, kResultNoGps, kResultNoLatLon.
  // The record is filled as far as the block gives it in every case but the first two.
  ResultCode ReadJpeg(const std::string& path);
  // The same from the bytes of a JPEG file; the photo path stays as it was.
  ResultCode ReadJpegBytes(std::span<const std::uint8_t> jpeg);

  // --- Writing (output path and source path; they may be the same file) --------------------
  // A new JPEG with a new Exif block from the record's position and title: a JPEG source
  // keeps its compressed data (ReplaceApp1), any other image the raster reader takes is
  // encoded at quality 90. kResultSuccess, kResultCannotOpen, kResultBadFormat (the source
  // is no image this system reads), kResultNoMemory, kResultWriteFailed.
  ResultCode CreateGeotaggedJpeg(const std::string& outputPath, const std::string& sourcePath);
  // The JPEG with the new block in place of its APP0 segments and Exif blocks.
  ResultCode ReplaceApp1(const std::string& outputPath, const std::string& sourcePath);
  // The JPEG with its Exif block rewritten from the record: kResultNoExif without one,
  // kResultBadFormat when the rewritten block does not fit in a segment.
  ResultCode RewriteJpeg(const std::string& outputPath, const std::string& sourcePath);
  // The source (copied when the paths differ) with each flagged value overwritten in place.
  // A flagged value that has no place of its own in the block (its tag is absent, or the new
  // text is longer than the old) cannot be written in place: the block is rewritten in full
  // instead. kResultNoExif when the source's block no longer is the one that was read.
  ResultCode UpdateInPlace(const std::string& outputPath, const std::string& sourcePath);

  // The byte forms of the writes, for tests and the fuzz target. The source is a whole
  // JPEG file; out receives the whole new file. kResultDecoderFailed for a marker chain that
  // ends before the scan data.
  ResultCode ReplaceApp1Bytes(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& out) const;
  ResultCode RewriteBytes(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& out);
  // bytes: the source, changed in place; kResultNoExif as UpdateInPlace. When a flagged
  // value has no place, rewrites into out instead and sets rewritten.
  ResultCode UpdateInPlaceBytes(std::vector<std::uint8_t>& bytes, bool& rewritten);
  // SOI and the new little-endian APP1 segment.
  void WriteApp1(std::vector<std::uint8_t>& out) const;

  // True when every flagged value fits in the place the read found for it.
  bool FlaggedValuesFitInPlace() const;

  // Degrees as three rationals (degrees/1, minutes/1, seconds×10000/10000) with seconds that
  // round to 60 carried into the minutes and 60 minutes into the degrees; the magnitude of
  // value is written.
  static std::array<std::uint32_t, 6> DmsRationals(double value);
  // The two-part copyright value (code page 932 bytes with their zero bytes): photographer,
  // zero, editor, zero; only a photographer: it and a zero; only an editor: a blank, a zero,
  // the editor and a zero; neither: empty.
  static std::string BuildCopyrightValue(const std::string& photographer, const std::string& editor);

  // The moment the writers stamp into DateTime (tests fix it); now by default.
  void SetWriteTime(TimeValue t) { writeTime_ = t; hasWriteTime_ = true; }

  // --- The record -------------------------------------------------------------------------
  std::string title;
  std::string maker;
  std::string model;
  std::uint32_t orientation = 0;
  std::string fileDateTime;           // "YYYY:MM:DD HH:MM:SS"
  std::string photographerCopyright;
  std::string editorCopyright;
  std::uint32_t exifIfdOffset = 0;    // 0: none
  std::uint32_t gpsIfdOffset = 0;     // 0: none
  std::uint32_t ifd0Offset = 0;
  std::uint32_t ifd1Offset = 0;       // 0: none
  std::string exifVersion;            // four characters
  std::string originalDateTime;       // "YYYY:MM:DD HH:MM:SS"
  bool hasMakerNote = false;
  std::int32_t pixelWidth = -1;       // -1 unknown
  std::int32_t pixelHeight = -1;
  std::string gpsVersion;             // "2.2.0.0"
  std::string latitudeRef;            // "N" or "S"
  double latitude = -1.0;             // degrees; -1 unknown
  std::string longitudeRef;           // "E" or "W"
  double longitude = -1.0;
  double altitude = -1.0;             // metres; -1 unknown
  std::string gpsTime;                // "HH:MM:SS"
  std::string directionRef;           // "T" or "M"
  double direction = -1.0;            // degrees; -1 unknown
  std::string mapDatum;
  std::string gpsDate;                // "YYYY:MM:DD"
  std::uint32_t thumbnailOffset = 0;  // from the TIFF header; 0 none
  std::uint32_t thumbnailLength = 0;
  std::int64_t tiffHeaderPosition = 0;  // file offset of the TIFF header
  // Offset of each in-place field's value from the TIFF header; 0 when the tag is absent.
  std::array<std::uint32_t, kInPlaceFieldCount> valuePositions{};
  std::array<std::uint32_t, kCountedTextCount> valueCounts{};
  std::array<bool, kInPlaceFieldCount> changed{};
  std::string photoPath;               // set by a successful ReadJpeg
  std::string gpsDateTimeUtc;          // "YYYY-MM-DDTHH:MM:SSZ"
  std::string gpsDateTimeJapan;        // "YYYY-MM-DDTHH:MM:SS+09:00"

  // True when the block has the tag of the field (its value position is known).
  bool HasTag(InPlaceField field) const { return valuePositions[field] != 0; }
  bool BigEndian() const { return bigEndian_; }

 private:
  struct Block;
  bool LoadBlock(std::span<const std::uint8_t> tiff);
  ResultCode ReadFromTiff(std::span<const std::uint8_t> tiff);
  void ReadIfd(std::span<const std::uint8_t> tiff, std::uint32_t offset, int ifd);
  void TakeEntry(std::span<const std::uint8_t> tiff, int ifd, std::uint16_t tag, std::uint16_t type,
                 std::uint32_t count, std::uint32_t entryOffset);
  void MakeGpsDateTimes();
  TimeValue WriteTime() const;
  std::vector<std::uint8_t> RewriteTiff(std::span<const std::uint8_t> tiff);
  void LoadIfdEntries(std::span<const std::uint8_t> tiff, std::uint32_t offset, IfdMap& map) const;

  bool bigEndian_ = false;
  // Positions of values the in-place update writes besides the eleven fields.
  std::uint32_t altitudeRefPosition_ = 0;   // GPSAltitudeRef, BYTE 1
  std::uint32_t originalDateTimeCount_ = 0;  // 19 or 20
  std::array<IfdMap, 4> tagMaps_;  // IFD0, IFD1, Exif IFD, GPS IFD: filled by a rewrite
  TimeValue writeTime_ = 0;
  bool hasWriteTime_ = false;
};

// The Exif APP1 segment of a JPEG: where its TIFF data lies. Found scanning the marker chain
// from SOI up to the scan data; APP1 segments that do not begin "Exif" are passed over.
struct ExifApp1 {
  std::size_t segmentStart = 0;  // the segment's marker
  std::size_t tiffStart = 0;     // the TIFF header
  std::size_t tiffSize = 0;
};
// False when the bytes are no JPEG, the chain breaks, or no usable Exif APP1 comes before
// the scan data (an empty block of segment length 22 counts as none).
bool FindExifApp1(std::span<const std::uint8_t> jpeg, ExifApp1& found);
