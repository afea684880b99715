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
//
// JPEG, PNG and the own raster form (.vlr, read only): decoders take bytes, with thin path
// wrappers; they check the declared size against a pixel cap before taking any memory for
// pixels, replace the bitmap only after a complete decode and show no message. Grey JPEGs
// become 8-bit images with a grey table, colour ones 24 bits; PNGs keep 1, 4 (2-bit images
// widened) or 8 bits with their palette or a grey ramp, colour ones become 24 bits, and
// transparency is composed over the file's background colour or white. Writers encode to
// bytes and replace the file only after a complete write.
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
#include "raster/TiffInfo.h"

// Corner indices.
inline constexpr int kCornerLowerLeft = 0;
inline constexpr int kCornerUpperLeft = 1;
inline constexpr int kCornerUpperRight = 2;
inline constexpr int kCornerLowerRight = 3;

// The most pixels a TIFF may have (width x height), whatever its depth: decoding needs at
// least one 32-bit word per pixel on the RGBA path, and no image may need a block of 2 GiB.
inline constexpr std::uint64_t kMaxTiffPixels = std::uint64_t{1} << 29;

// The most pixels a JPEG, PNG or .vlr payload may declare; larger images are refused with
// kResultNoMemory before any pixel memory is taken (the packed bitmap of a 24-bit image of
// this size stays below 2 GiB).
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 29;

// Payload formats of .vlr files and LoadImageFromMemory.
inline constexpr int kImageFormatJpeg = 2;
inline constexpr int kImageFormatPng = 3;

// Quality and compression level WriteImageFile uses.
inline constexpr int kWriteJpegQuality = 80;
inline constexpr int kWritePngLevel = 6;

// The header of an own raster file (.vlr).
struct OwnRasterHeader {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  FRECT extent{};  // west, south, east, north in degrees
  int format = 0;  // kImageFormatJpeg or kImageFormatPng (others are refused on reading)
  int level = 0;
  int version = 0;
};
inline constexpr std::size_t kOwnRasterHeaderBytes = 80;

// Header queries; every out argument may be null. JPEG: kResultReadFailed for fewer than two
// bytes, kResultBadFormat for another signature, kResultDecoderFailed for a damaged header
// or a component count other than 1 or 3; the resolution text is the larger JFIF density
// with "dpi" or "dots/cm" after it as the unit says. PNG: kResultReadFailed for a short
// signature or header, kResultBadFormat for another signature; bits are channels × depth;
// the resolution text "%ddpi" only when pHYs gives equal densities in metres, else
// unchanged. Path forms give kResultCannotOpen for a file that cannot be opened.
ResultCode ReadJpegInfo(std::span<const std::uint8_t> bytes, int* width, int* height, int* bits,
                        std::string* resolution);
ResultCode ReadJpegInfo(const std::string& path, int* width, int* height, int* bits,
                        std::string* resolution);
ResultCode ReadPngInfo(std::span<const std::uint8_t> bytes, int* width, int* height, int* bits,
                       std::string* resolution);
ResultCode ReadPngInfo(const std::string& path, int* width, int* height, int* bits,
                       std::string* resolution);
// kResultSuccess; kResultBadFormat for fewer than 80 bytes, another magic, a version above
// 2 or a stored size other than the real one; kResultCannotOpen. The payload format is not
// checked here.
ResultCode ReadOwnRasterHeader(std::span<const std::uint8_t> bytes, OwnRasterHeader& header);
ResultCode ReadOwnRasterHeader(const std::string& path, OwnRasterHeader& header);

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

  // --- Where the image lies (RasPosition.cpp) -------------------------------------------
  // Corners from an image position file (empty path: the layer's positionPath); the extent
  // is not touched. kResultSuccess; the file's kResultCannotOpen or kResultNoMemory;
  // kResultBadFormat when no line holds eight fields.
  ResultCode ReadPositionFile(const std::string& path = {});
  // Corners from the image's world file (FindWorldFile); width and height 0 take the
  // bitmap's. kResultCannotOpen when there is none; kResultDecoderFailed when it holds fewer
  // than six numbers or numbers that place no image (CheckWorldFile), and
  // kResultRotatedWorldFile when it turns the image; the corners are kept then.
  ResultCode ReadWorldFile(const std::string& imagePath, int width = 0, int height = 0);
  // Writes the corners (in degrees, also from Web Mercator) to positionPath, asking first
  // when the file exists; the edit counter goes to 0 (the position is saved).
  // kResultSuccess, or kResultReported (refused, or the write failed and was reported).
  ResultCode SavePositionFile();
  // Places the image on placement (the view's placement rectangle for it): axis-parallel
  // corners, extent, and one unsaved edit.
  void FitToView(const FRECT& placement);
  // Path, position path (folder, title, ".imw") and display name (file name) of an image
  // about to be read; the result of its header read.
  ResultCode BeginOpening(const std::string& path);

  // --- Other members ------------------------------------------------------------------
  int Level() const { return level_; }
  void SetLevel(int level) { level_ = level; }
  const std::string& Resolution() const { return resolution_; }
  // Kept to at most kResolutionBytes bytes.
  void SetResolution(const std::string& text);
  const std::string& PositionPath() const { return positionPath_; }
  void SetPositionPath(const std::string& path) { positionPath_ = path; }
  // The image file or address an overlay of a KML file was read from (the layer's own path
  // names the KML file); empty for other images.
  const std::string& OverlayImagePath() const { return overlayImagePath_; }
  void SetOverlayImagePath(const std::string& path) { overlayImagePath_ = path; }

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

  // --- Image files by extension (compared without regard to case) ---------------------
  // The header of .bmp, .jpg/.jpeg, .png, .tif/.tiff or .vlr; kResultBadExtension for any
  // other extension (.ico and .cur included) before anything is opened. Out arguments may
  // be null; .bmp and .vlr give no resolution text.
  static ResultCode ReadImageInfo(const std::string& path, int* width, int* height, int* bits,
                                  std::string* resolution);
  // Reads the header (into the layer's resolution text), then decodes by extension; sets
  // path, display name and the extent (0, 0, width, height). kResultDecoderFailed when a
  // decoder gave no bitmap.
  ResultCode Load(const std::string& path) override;
  // .bmp, .jpg/.jpeg (quality 80, 24 bits only), .png (level 6), .tif/.tiff (compression
  // and resolution as WriteTiff); kResultBadExtension otherwise.
  ResultCode WriteImageFile(const std::string& path, int compression, double resolution) const;
  // The extent is in Web Mercator metres: a TIFF is then written as a GeoTIFF in EPSG 3857
  // (a Mercator extent tagged as degrees would put the image far from its place).
  void SetWebMercatorExtent(bool on) { webMercatorExtent_ = on; }
  bool HasWebMercatorExtent() const;
  // format kImageFormatPng or kImageFormatJpeg decodes as that; any other value tries PNG,
  // then JPEG. kResultNoData for a bitmap without width or height.
  ResultCode LoadImageFromMemory(std::span<const std::uint8_t> bytes, int format);
  // Fetches an http or https URL into a private temporary file named with a fixed suffix
  // of its image kind (never a part of the URL) and loads it. kResultDecoderFailed when the
  // download fails, kResultReadFailed without a temporary name, kResultBadFormat when the
  // bytes are no image this system reads. The layer's path is then the temporary file's:
  // callers put the URL in its place. bytes, when given, receives the downloaded file (for
  // callers that read more of it than the picture, such as a photo's Exif).
  ResultCode DownloadImage(const std::string& url, std::vector<std::uint8_t>* bytes = nullptr);
  // The Exif thumbnail of a JPEG photo into the bitmap: the Exif read's result when it is
  // not kResultSuccess (so a photo without a GPS position gives none), kResultNoData without
  // a thumbnail or with one that does not lie inside the file, kResultCannotOpen, else the
  // JPEG decoder's result. The photo lists load the whole photo when this fails.
  ResultCode LoadExifThumbnail(const std::string& photoPath);

  // --- JPEG ---------------------------------------------------------------------------
  // kResultSuccess; kResultBadFormat (no FF D8 signature); kResultDecoderFailed (library
  // error, CMYK or another component count); kResultNoMemory (also above maxPixels).
  ResultCode DecodeJpeg(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels = kMaxImagePixels);
  // The same from a file: kResultCannotOpen, kResultReadFailed for fewer than two bytes.
  ResultCode ReadJpeg(const std::string& path);
  // The 24-bit bitmap as a baseline JPEG; kResultWriteFailed for other depths or an
  // encoder error.
  ResultCode EncodeJpeg(std::vector<std::uint8_t>& out, int quality) const;
  // Into the caller's buffer, never beyond it: the bytes written, 0 when the stream does
  // not fit or the bitmap is not 24 bits.
  std::size_t EncodeJpeg(std::span<std::uint8_t> buffer, int quality) const;
  ResultCode WriteJpeg(const std::string& path, int quality) const;

  // --- PNG ----------------------------------------------------------------------------
  // kResultSuccess; kResultBadFormat (signature); kResultReadFailed (library error, bytes
  // cut short: nothing past the end is read); kResultNoMemory (also above maxPixels).
  // Replaces target, or the layer's own bitmap when target is null.
  ResultCode LoadPngFromMemory(std::span<const std::uint8_t> bytes, CDib* target = nullptr,
                               std::uint64_t maxPixels = kMaxImagePixels);
  ResultCode ReadPng(const std::string& path);
  // 24-bit bitmaps as RGB, palette bitmaps as palette PNGs; 32 bits cannot be written
  // (kResultWriteFailed). level 0-9.
  ResultCode EncodePng(std::vector<std::uint8_t>& out, int level) const;
  ResultCode WritePng(const std::string& path, int level) const;

  // --- Own raster form (.vlr) -----------------------------------------------------------
  // Header as ReadOwnRasterHeader (its extent and level go into the layer), then the
  // payload decoded from memory; kResultBadFormat for a payload format other than JPEG or
  // PNG.
  ResultCode ReadOwnRaster(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels = kMaxImagePixels);
  ResultCode ReadOwnRaster(const std::string& path);

 protected:
  ImageDispSetting display_;
  CDib bitmap_;
  int toneApplied_ = 0;
  int level_ = 0;
  std::string resolution_;
  std::array<RgbQuad, kSavedPaletteEntries> savedPalette_{};
  bool paletteSaved_ = false;  // savedPalette_ holds the image's own table
  std::string positionPath_;
  std::string overlayImagePath_;
  bool webMercatorExtent_ = false;
  std::array<FPOINT, 4> corners_{};
  double pixelScaleX_ = 0.0;
  double pixelScaleY_ = 0.0;

 private:
  // True when the GeoTIFF keys are written: a positive extent in degrees.
  bool HasGeographicExtent() const;
};
