// A device-independent bitmap held as one packed block: the 40-byte info header, the colour
// table and the pixel rows, bottom row first, each row padded to a multiple of 32 bits. The
// block is exactly what an uncompressed .bmp file carries after its 14-byte file header, so
// reading and writing files is a copy, and it is the image container of raster backgrounds,
// tiles, point-mark cells, fill patterns and map image output.
//
// Promises of a non-empty bitmap (checked whenever a block comes in from outside):
//   - header size 40, planes 1, compression 0, width > 0, height > 0 (rows bottom-up);
//   - 1, 4, 8, 24 or 32 bits per pixel;
//   - the colour count (biClrUsed) is the real number of table entries: 2^bits for 1, 4
//     and 8 bits per pixel, 0 above; so every palette index a pixel can hold has an entry;
//   - the block holds at least GetPackedSize bytes.
//
// Colours (COLORREF) are std::uint32_t in the form 0x00BBGGRR. Drawing goes onto a
// QPainter; device coordinates are the painter's, a source rectangle is in bitmap pixels
// counted from the top-left corner of the picture.
//
// Readers take bytes and return result codes (kResultSuccess, kResultCannotOpen,
// kResultReadFailed for a header, table or pixel block cut short, kResultWriteFailed,
// kResultBadFormat, kResultNoMemory); on any failure the previous image stays in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "common/Messages.h"

class QImage;
class QPainter;
class QRect;

// One colour-table entry as stored in the block and in .bmp files.
struct RgbQuad {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t reserved = 0;
};

// The 40-byte info header (little-endian in the block and in files).
struct BitmapInfoHeader {
  std::uint32_t size = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t sizeImage = 0;
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  std::uint32_t clrUsed = 0;
  std::uint32_t clrImportant = 0;
};

// What CDib::ReadBmpInfo learns from the two headers of a .bmp file.
struct BmpInfo {
  int width = 0;
  int height = 0;  // rows, positive also for a file stored top row first
  int bitsPerPixel = 0;
  std::uint32_t pixelOffset = 0;  // as the file header gives it (0: right after the table)
};

class CDib {
 public:
  // Stretch modes: COLORONCOLOR takes the nearest pixel, HALFTONE smooths.
  static constexpr int kStretchColorOnColor = 3;
  static constexpr int kStretchHalftone = 4;

  static constexpr std::size_t kFileHeaderBytes = 14;
  static constexpr std::size_t kInfoHeaderBytes = 40;

  CDib();
  virtual ~CDib();
  CDib(const CDib&) = delete;
  CDib& operator=(const CDib&) = delete;
  CDib(CDib&& other) noexcept;
  CDib& operator=(CDib&& other) noexcept;

  // Frees the block; true when there was one.
  bool Free();
  bool IsEmpty() const { return block_.empty(); }

  // Bytes of one padded row, and of a whole packed block described by header
  // (40 + 4 × colour count + stride × rows); 0 for a header that cannot describe a bitmap.
  static std::uint64_t GetStride(std::int64_t width, int bitsPerPixel);
  static std::uint64_t GetPackedSize(const BitmapInfoHeader& header);

  // A new zeroed bitmap of 1, 4, 8, 24 or 32 bits per pixel (colour table all black).
  // false for other depths, sizes of 0 or less, sizes beyond a .bmp file, or no memory;
  // the old image then stays.
  bool Create(int width, int height, int bitsPerPixel);

  // A new all-white image in format's depth and colour table (24 bits for 24 and 32).
  // A palette image is filled with the first white entry, else the brightest entry.
  bool CreateBlank(int width, int height, const CDib& format);

  // A new bitmap with image's pixels: one-bit images stay 1 bit, 8-bit palette and grey
  // images 8 bits (table preset to a grey ramp, then the image's own entries), everything
  // else 24 bits without table. false for a null image or no memory.
  bool CreateFromBitmap(const QImage& image);

  // Puts block in place and hands back the previous one. A zero colour count of a palette
  // block becomes 2^bits (the block must then carry the full table). A block that breaks
  // the promises above leaves the bitmap empty.
  std::vector<std::uint8_t> Attach(std::vector<std::uint8_t> block);

  // Replaces the first table entry whose red, green and blue equal oldColor by newColor.
  void ReplaceColor(std::uint32_t newColor, std::uint32_t oldColor);
  // Copies as many entries as the bitmap uses (and table holds); nothing when empty.
  void SetColorTable(std::span<const RgbQuad> table);

  // Cheap test: the bytes start with "BM".
  static bool LooksLikeBmp(std::span<const std::uint8_t> bytes);

  // The two headers of a .bmp file, with the same checks as ReadBmp; reads nothing more.
  static ResultCode ReadBmpInfo(std::span<const std::uint8_t> bytes, BmpInfo& info);
  static ResultCode ReadBmpInfo(const std::filesystem::path& path, BmpInfo& info);

  // Reads an uncompressed .bmp with the 40-byte info header. A table shorter than 2^bits
  // is completed with black entries; a file stored top row first is turned bottom-up.
  ResultCode ReadBmp(std::span<const std::uint8_t> bytes);
  ResultCode ReadBmp(const std::filesystem::path& path);

  // The .bmp file bytes of the bitmap; kResultWriteFailed when empty.
  ResultCode EncodeBmp(std::vector<std::uint8_t>& out) const;
  // Writes the .bmp file through a temporary file in the same folder renamed into place;
  // with no image kResultWriteFailed and no file is touched.
  ResultCode WriteBmp(const std::filesystem::path& path) const;

  // The bitmap as a QImage (palette depths as Indexed8 with the colour table, 24 and 32
  // bits as RGB32); a null image when empty or out of memory.
  QImage CreateDeviceBitmap() const;

  // Drawing. Nothing is drawn when the bitmap is empty, the painter null or inactive, or a
  // size is 0 or less. The stretch mode chooses nearest-pixel or smooth scaling.
  void Draw(QPainter* painter, int x, int y, int width, int height) const;
  // The part of src inside the bitmap stretched onto the matching part of dest.
  void DrawRect(QPainter* painter, const QRect& dest, const QRect& src) const;

  // Blended drawing. Opacity and strength run from 0 to 255. Each stretches the image to
  // the destination first, so the cost follows the area drawn. Masks are 1-bit bitmaps laid
  // unstretched over the destination from its top-left corner: where a mask pixel is
  // white the destination is kept, where it is black (or outside the mask) the image is
  // drawn.
  //
  // Constant opacity: destination × (1 − a) + image × a; 255 is Draw.
  void DrawAlpha(QPainter* painter, int x, int y, int width, int height, int opacity) const;
  void DrawAlphaRect(QPainter* painter, const QRect& dest, const QRect& src, int opacity) const;
  // The image only where mask is black.
  void DrawMasked(QPainter* painter, int x, int y, int width, int height, const CDib& mask) const;
  // White pixels of the image are transparent.
  void DrawTransparent(QPainter* painter, int x, int y, int width, int height) const;
  void DrawTransparentRect(QPainter* painter, const QRect& dest, const QRect& src) const;
  // At 255 with a mask: DrawMasked (white of the image is then not transparent); otherwise
  // white of the image and white of the mask are transparent and the rest is blended at
  // the opacity.
  void DrawTransparentAlpha(QPainter* painter, int x, int y, int width, int height, int opacity,
                            const CDib* mask = nullptr) const;
  void DrawTransparentAlphaRect(QPainter* painter, const QRect& dest, const QRect& src,
                                int opacity) const;
  // Multiply blend: every channel becomes destination × (image × s + 255 × (1 − s)) / 255
  // with s = strength / 255; 255 multiplies, 0 leaves the destination unchanged.
  void DrawMultiply(QPainter* painter, int x, int y, int width, int height, int strength) const;
  void DrawMultiplyRect(QPainter* painter, const QRect& dest, const QRect& src, int strength) const;
  // The multiply blend only where mask is black.
  void DrawMultiplyMasked(QPainter* painter, int x, int y, int width, int height, int strength,
                          const CDib& mask) const;

  // The source rectangle src stretched onto dest as the draw operations would lay it, but
  // only the pixels of dest that lie inside clip, as an RGB32 image of dest ∩ clip (its
  // pixel (0, 0) is that rectangle's top-left corner). The stretch mode decides: nearest
  // pixel takes the source pixel under each destination pixel's centre; smoothing averages
  // the source pixels a destination pixel covers when shrinking and interpolates between
  // neighbours when enlarging. Nothing but the result is allocated, so the cost follows the
  // area drawn (and, when shrinking, the source pixels under it), however large the bitmap.
  // A src reaching beyond the bitmap keeps its share of dest, as DrawRect does. A null
  // image when nothing would be drawn or memory runs out.
  QImage StretchToImage(const QRect& dest, const QRect& src, const QRect& clip) const;

  int GetStretchMode() const { return stretchMode_; }
  void SetStretchMode(int mode) { stretchMode_ = mode; }

  // Reading the packed block (all 0 / empty when the bitmap is empty).
  BitmapInfoHeader Header() const;
  int Width() const;
  int Height() const;
  int BitsPerPixel() const;
  int ColorCount() const;
  int Stride() const;
  RgbQuad GetColor(int index) const;  // black for an index outside the table
  std::span<const std::uint8_t> PackedBlock() const { return block_; }
  std::span<std::uint8_t> Pixels();
  std::span<const std::uint8_t> Pixels() const;
  // The colour of pixel (x, y), y counted from the top; 0 outside the bitmap.
  std::uint32_t GetPixelColor(int x, int y) const;

 private:
  static bool IsValidBlock(std::span<const std::uint8_t> block);
  std::size_t PixelOffset() const;
  QImage ImageOfRect(const QRect& src) const;

  // How a stretched image is laid over the destination.
  struct Blend {
    int opacity = 255;              // constant opacity 0-255
    bool multiply = false;          // multiply instead of cover
    bool whiteTransparent = false;  // white pixels of the image keep the destination
    const CDib* mask = nullptr;     // white mask pixels keep the destination
  };
  void DrawBlended(QPainter* painter, const QRect& dest, const QRect& src, const Blend& blend) const;

  std::vector<std::uint8_t> block_;
  int stretchMode_ = kStretchColorOnColor;
};
