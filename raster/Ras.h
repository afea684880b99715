// Ras: the raster image layer. A KivData that owns one device-independent bitmap (CDib)
// together with where it lies on the map (four corners, pixels per world unit) and how it
// is shown (ImageDispSetting). It is also the plain image holder wherever the system reads
// or writes an image file.
//
// The bitmap's colours always carry the current lightening level and colour change; the
// colour table of a 2- or 256-colour image as loaded is kept aside (savedPalette) so that
// the colour change can be undone. Corners are in display coordinates (degrees, or Web
// Mercator metres once converted), in the order lower-left, upper-left, upper-right,
// lower-right. A Ras draws nothing itself; the drawing of the family is in draw/.
//
// TIFF: ReadTiff decodes every kind of TIFF libtiff reads (bilevel, palette and grey images
// of 1 to 8 bits keep their depth and table; RGB of 8 bits per sample is read straight into
// 24 bits; everything else through libtiff's RGBA conversion into 24 bits). Sizes, and the
// strip or tile lists, are checked against the file and against a pixel cap before any
// pixel memory is taken, so a damaged file gives a result code and leaves the old image.
// WriteTiff writes the 24-bit bitmap, as a GeoTIFF in JGD2011 degrees when the layer has a
// geographic extent.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"
#include "layers/KivData.h"
#include "raster/CDib.h"
#include "raster/ImageDispSetting.h"

// Corner indices.
inline constexpr int kCornerLowerLeft = 0;
inline constexpr int kCornerUpperLeft = 1;
inline constexpr int kCornerUpperRight = 2;
inline constexpr int kCornerLowerRight = 3;

// The most pixels a TIFF may have (width x height), whatever its depth: decoding needs at
// least one 32-bit word per pixel on the RGBA path, and no image may need a block of 2 GiB.
inline constexpr std::uint64_t kMaxTiffPixels = std::uint64_t{1} << 29;

// Compressions of WriteTiff.
inline constexpr int kTiffCompressionNone = 0;
inline constexpr int kTiffCompressionLzw = 1;
inline constexpr int kTiffCompressionDeflate = 2;

class Ras : public KivData {
 public:
  static constexpr int kSavedPaletteEntries = 256;
  static constexpr std::size_t kResolutionBytes = 20;

  Ras();
  ~Ras() override;

  // --- Display ----------------------------------------------------------------------
  const ImageDispSetting& Display() const { return display_; }
  // Makes setting current: recolours a 1- or 8-bit bitmap when the colour change or its
  // colour changed (the lightening then starts again from 0) and steps the lightening to
  // setting.tone. An image without a saved table keeps its own before it is first
  // recoloured, so that turning the change off restores it. False, changing nothing, when
  // setting equals the current record.
  bool ApplyDispSettings(const ImageDispSetting& setting);
  // Brings the bitmap's colours to lightening level 0-2 step by step; true when a step was
  // taken. Nothing without a bitmap.
  bool SetLightenLevel(int level);
  int ToneApplied() const { return toneApplied_; }
  // One step lighter: c becomes c + (255 - c) / 2 for the colour table's blue, green and
  // red when the bitmap has one, else for every byte of the pixel rows (padding included).
  void LightenStep();
  // The reverse on the same bytes: 127 becomes 0, c becomes 2c - 255 otherwise. Meant only
  // for bytes a lighten step made (127 and above).
  void DarkenStep();
  // For a colour table of exactly 2 or 256 entries: keeps the table in savedPalette and
  // makes the ink colour the display colour (2 entries: entry 1 when entry 0 is pure white,
  // else entry 0; 256: entry 255 when entry 0 is the brighter by red + green + blue, else
  // entry 0). Nothing for other tables.
  void SaveOriginalPalette();
  // 2 entries: the entry that is not pure white takes colour; 256 entries: a ramp from
  // colour (entry 0) to white (entry 255). Other tables are left alone.
  void RecolorPalette(std::uint32_t colour);
  const std::array<RgbQuad, kSavedPaletteEntries>& SavedPalette() const { return savedPalette_; }

  // --- Bitmap -----------------------------------------------------------------------
  CDib& Bitmap() { return bitmap_; }
  const CDib& Bitmap() const { return bitmap_; }
  // Frees the pixels and keeps the layer.
  void FreeImage() { bitmap_.Free(); }
  // The largest box of the bitmap's aspect ratio inside maxWidth x maxHeight, in integer
  // arithmetic; the whole box without a bitmap.
  void FitSize(int maxWidth, int maxHeight, int& width, int& height) const;
  // A 24-bit bitmap turned by a quarter (its size swapped); other depths are left alone.
  void RotateQuarter(bool counterClockwise);

  // --- Position ---------------------------------------------------------------------
  // extent := (0, 0, width, height) of the bitmap.
  void CalcExtent() override;
  // corners := points; extent := their bounding box.
  void SetCorners(const std::array<FPOINT, 4>& points);
  const std::array<FPOINT, 4>& Corners() const { return corners_; }
  // extent := (upper-left x, lower-left y, upper-right x, upper-left y).
  void ExtentFromCorners();
  // True when the corners are not an axis-parallel rectangle (exact comparisons).
  bool IsTilted() const;
  // Bitmap pixels per world unit across and up, from the extent; 0 for an empty extent.
  void ComputePixelScale();
  double PixelScaleX() const { return pixelScaleX_; }
  double PixelScaleY() const { return pixelScaleY_; }

  // The tools and the document never pick a hidden image.
  bool IsSelectableNow() const override { return display_.IsShown(); }

  // --- Other members ------------------------------------------------------------------
  int Level() const { return level_; }
  void SetLevel(int level) { level_ = level; }
  const std::string& Resolution() const { return resolution_; }
  // Kept to at most kResolutionBytes bytes.
  void SetResolution(const std::string& text);
  const std::string& PositionPath() const { return positionPath_; }
  void SetPositionPath(const std::string& path) { positionPath_ = path; }

  // --- TIFF ---------------------------------------------------------------------------
  // Decodes the first image of a TIFF into the bitmap. kResultSuccess; kResultCannotOpen;
  // kResultBadFormat (not a TIFF, a size of 0, too few strips or tiles, or the RGBA
  // conversion failed); kResultReadFailed (a strip or tile outside the file, or a row that
  // would not decode); kResultNoMemory; kResultReported after the "too large" message
  // (more than maxPixels pixels, or a block of 2 GiB or more). On failure the old bitmap
  // stays.
  ResultCode ReadTiff(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels = kMaxTiffPixels);
  // The same from a file, read through libtiff strip by strip (never the whole file at once).
  ResultCode ReadTiff(const std::string& path);
  // The bitmap as TIFF bytes: 24 bits only, else the message naming the depth and
  // kResultReported (kResultWriteFailed without a bitmap). compression: kTiffCompression*;
  // resolution in dots per inch, 0 or less for none.
  ResultCode EncodeTiff(std::vector<std::uint8_t>& out, int compression, double resolution) const;
  // Writes them to path through a temporary file renamed into place.
  ResultCode WriteTiff(const std::string& path, int compression, double resolution) const;

 protected:
  ImageDispSetting display_;
  CDib bitmap_;
  int toneApplied_ = 0;
  int level_ = 0;
  std::string resolution_;
  std::array<RgbQuad, kSavedPaletteEntries> savedPalette_{};
  bool paletteSaved_ = false;  // savedPalette_ holds the image's own table
  std::string positionPath_;
  std::array<FPOINT, 4> corners_{};
  double pixelScaleX_ = 0.0;
  double pixelScaleY_ = 0.0;

 private:
  // True when the GeoTIFF keys are written: a positive extent in degrees.
  bool HasGeographicExtent() const;
};
