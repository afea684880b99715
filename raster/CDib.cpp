/*
 * Keeps an uncompressed bitmap in one byte block: info header, colour table, then pixel rows with
 * the bottom row first, each padded to four bytes. The accessors decode size, depth and table from
 * that block on demand, so no second copy of them can disagree. Creating and loading build a
 * separate block and swap it in at the end, so a failure leaves the old bitmap in place. Drawing
 * cuts the needed part out as a QImage through ImageOfRect; DrawRect paints it plainly, while
 * DrawBlended adds opacity, multiplying, white transparency and a mask.
 */
#include "raster/CDib.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <limits>
#include <new>
#include <string>

#include "common/FileUtil.h"
#include "common/LargeBuffer.h"

namespace {

// .bmp files keep their sizes in 32-bit fields; no bitmap may need more than this.
constexpr std::uint64_t kMaxBmpFileBytes = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kBmpType = 0x4D42;  // "BM" read little-endian
// Where the colour table of a .bmp starts, and so the smallest pixel offset ReadBmpInfo accepts
// apart from 0.
constexpr std::size_t kBmpHeadersBytes = CDib::kFileHeaderBytes + CDib::kInfoHeaderBytes;

// Other depths are refused throughout, so PaletteIndex and the bits / 8 arithmetic need handle
// only these.
bool IsSupportedDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// Entries of the colour table of a depth: 2^bits for palette images, none above 8 bits.
std::uint32_t TableEntries(int bits) { return bits <= 8 ? (1u << bits) : 0u; }

std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Widened before shifting, so that a high top byte does not run into the sign bit of an int.
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads the fields at their fixed file offsets instead of copying a struct, which keeps padding
// and host byte order out of it. The caller must have checked that kInfoHeaderBytes bytes are
// there.
BitmapInfoHeader DecodeInfoHeader(const std::uint8_t* p) {
  BitmapInfoHeader h;
  h.size = Get32(p);
  h.width = static_cast<std::int32_t>(Get32(p + 4));
  h.height = static_cast<std::int32_t>(Get32(p + 8));
  h.planes = Get16(p + 12);
  h.bitCount = Get16(p + 14);
  h.compression = Get32(p + 16);
  h.sizeImage = Get32(p + 20);
  h.xPelsPerMeter = static_cast<std::int32_t>(Get32(p + 24));
  h.yPelsPerMeter = static_cast<std::int32_t>(Get32(p + 28));
  h.clrUsed = Get32(p + 32);
  h.clrImportant = Get32(p + 36);
  return h;
}

// The exact counterpart of DecodeInfoHeader; a change of offset in one needs the same change in
// the other.
void EncodeInfoHeader(const BitmapInfoHeader& h, std::uint8_t* p) {
  Put32(p, h.size);
  Put32(p + 4, static_cast<std::uint32_t>(h.width));
  Put32(p + 8, static_cast<std::uint32_t>(h.height));
  Put16(p + 12, h.planes);
  Put16(p + 14, h.bitCount);
  Put32(p + 16, h.compression);
  Put32(p + 20, h.sizeImage);
  Put32(p + 24, static_cast<std::uint32_t>(h.xPelsPerMeter));
  Put32(p + 28, static_cast<std::uint32_t>(h.yPelsPerMeter));
  Put32(p + 32, h.clrUsed);
  Put32(p + 36, h.clrImportant);
}

// The header of a new bitmap: colour count 2^bits up to 8 bits, image size filled in,
// every other field 0. The size must already be known to fit.
BitmapInfoHeader NewHeader(int width, int height, int bits) {
  BitmapInfoHeader h;
  h.width = width;
  h.height = height;
  h.bitCount = static_cast<std::uint16_t>(bits);
  h.clrUsed = TableEntries(bits);
  h.sizeImage = static_cast<std::uint32_t>(CDib::GetStride(width, bits) *
                                           static_cast<std::uint64_t>(height));
  return h;
}

// The palette index of pixel x in a row of a palette image.
int PaletteIndex(const std::uint8_t* row, int x, int bits) {
  switch (bits) {
    // The leftmost pixel sits in the highest bit: x = 10 is in byte 1, shifted right by 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Even pixels take the high half of the byte, odd ones the low half: x = 5 is the low half of
    // byte 2.
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

QRgb ToQRgb(const RgbQuad& q) { return qRgb(q.red, q.green, q.blue); }

// Packs as 0x00BBGGRR, red lowest; pure red is 0x0000FF. This differs from QRgb, which has red
// above blue.
std::uint32_t ToColorRef(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
         (static_cast<std::uint32_t>(b) << 16);
}

// Reads the whole file; kResultCannotOpen when it cannot be opened or read.
ResultCode ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                         std::size_t maxBytes) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> in(OpenRegularFileForReading(path), &std::fclose);
  if (in == nullptr) return kResultCannotOpen;
  // maxBytes caps the read, so ReadBmpInfo can fetch the headers alone from a large file.
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(GetFileLength(in.get()), maxBytes));
  bytes.resize(want);
  // Trims to what was really read. A short read is no error here; the parser finds the missing
  // bytes by the size of the vector.
  bytes.resize(std::fread(bytes.data(), 1, want, in.get()));
  return kResultSuccess;
}

}  // namespace

CDib::CDib() = default;
CDib::~CDib() = default;

CDib::CDib(CDib&& other) noexcept
    : block_(std::move(other.block_)), stretchMode_(other.stretchMode_) {
  // Makes the source surely empty, so that its accessors answer 0.
  other.block_.clear();
}

CDib& CDib::operator=(CDib&& other) noexcept {
  // Without this test a self-assignment would clear the block just moved onto itself.
  if (this != &other) {
    block_ = std::move(other.block_);
    other.block_.clear();
    stretchMode_ = other.stretchMode_;
  }
  return *this;
}

// Swapping with a temporary gives the memory back at once, where clear() would keep the capacity.
// Answers whether there was a bitmap; the stretch mode stays.
bool CDib::Free() {
  const bool had = !block_.empty();
  std::vector<std::uint8_t>().swap(block_);
  return had;
}

// Bytes of a row, rounded up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31)
// / 32 = 8 words, 32 bytes. A width or depth of 0 or less gives 0.
std::uint64_t CDib::GetStride(std::int64_t width, int bitsPerPixel) {
  if (width <= 0 || bitsPerPixel <= 0) return 0;
  return ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitsPerPixel) + 31) /
          32) * 4;
}

// Size of header, table and pixels together, with 0 for a header that cannot be used. A negative
// height counts by its magnitude. The table is counted from clrUsed, so the caller must have set
// that field first.
std::uint64_t CDib::GetPackedSize(const BitmapInfoHeader& header) {
  if (!IsSupportedDepth(header.bitCount) || header.width <= 0 || header.height == 0) return 0;
  const std::uint64_t rows = header.height < 0
                                 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(header.height))
                                 : static_cast<std::uint64_t>(header.height);
  const std::uint64_t stride = GetStride(header.width, header.bitCount);
  // rows and stride are each far below 2^64 but their product is not: compare by division.
  if (rows > kMaxBmpFileBytes / stride) return 0;
  // Only the pixel part was held to the limit, so the sum can pass it by the header and table;
  // callers compare again.
  return kInfoHeaderBytes + 4ull * header.clrUsed + stride * rows;
}

// Tells whether block can serve as block_. It is stricter than the .bmp reader: the height must be
// positive, since every row calculation here takes the bottom row as first.
bool CDib::IsValidBlock(std::span<const std::uint8_t> block) {
  if (block.size() < kInfoHeaderBytes) return false;
  const BitmapInfoHeader h = DecodeInfoHeader(block.data());
  if (h.size != kInfoHeaderBytes || h.planes != 1 || h.compression != 0) return false;
  if (!IsSupportedDepth(h.bitCount) || h.width <= 0 || h.height <= 0) return false;
  // The table must be complete, 2, 16 or 256 entries, so that no pixel value can index beyond it;
  // 24 and 32 bits must have none.
  if (h.clrUsed != TableEntries(h.bitCount)) return false;
  const std::uint64_t packed = GetPackedSize(h);
  // Surplus bytes after the pixels are allowed; Pixels and EncodeBmp leave them out.
  return packed != 0 && packed <= kMaxBmpFileBytes && block.size() >= packed;
}

// Makes a bitmap with every pixel and table entry zero. On false, for bad arguments, too large a
// size or no memory, the present bitmap is untouched.
bool CDib::Create(int width, int height, int bitsPerPixel) {
  if (!IsSupportedDepth(bitsPerPixel) || width <= 0 || height <= 0) return false;
  const BitmapInfoHeader probe = [&] {
    BitmapInfoHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = static_cast<std::uint16_t>(bitsPerPixel);
    h.clrUsed = TableEntries(bitsPerPixel);
    return h;
  }();
  const std::uint64_t packed = GetPackedSize(probe);
  // Counts the file header as well, so that the bitmap fits the 32-bit size field when it is
  // saved.
  if (packed == 0 || packed + kFileHeaderBytes > kMaxBmpFileBytes) return false;
  try {
    std::vector<std::uint8_t> block;
    ReserveLarge(block, static_cast<std::size_t>(packed));
    block.resize(static_cast<std::size_t>(packed), 0);
    EncodeInfoHeader(NewHeader(width, height, bitsPerPixel), block.data());
    // From here on nothing can fail; the old block goes away with the local vector.
    block_.swap(block);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Makes a bitmap of the given size filled with white, in the depth and colours of format. Since
// the result is built in blank and swapped in last, format may be this very object.
bool CDib::CreateBlank(int width, int height, const CDib& format) {
  if (format.IsEmpty()) return false;
  const int sourceBits = format.BitsPerPixel();
  // Formats of 24 and 32 bits both give 24; palette depths stay, so the table can be copied entry
  // for entry.
  const int bits = sourceBits > 8 ? 24 : sourceBits;
  CDib blank;
  if (!blank.Create(width, height, bits)) return false;

  std::uint8_t fill = 0xFF;  // 24 bits: white
  if (bits <= 8) {
    const int count = format.ColorCount();
    std::memcpy(blank.block_.data() + kInfoHeaderBytes, format.block_.data() + kInfoHeaderBytes,
                4u * static_cast<std::size_t>(count));
    // The first pure white entry; without one, the brightest (the first of equals).
    int index = -1;
    int brightest = 0;
    // Starts below any possible sum, so that even an all-black table picks entry 0.
    int brightestSum = -1;
    for (int i = 0; i < count; ++i) {
      const RgbQuad q = format.GetColor(i);
      if (q.red == 255 && q.green == 255 && q.blue == 255) {
        index = i;
        break;
      }
      // The strict comparison below keeps the first of equally bright entries.
      const int sum = q.red + q.green + q.blue;
      if (sum > brightestSum) {
        brightestSum = sum;
        brightest = i;
      }
    }
    if (index < 0) index = brightest;
    // Repeat the index across each byte so that every pixel of the byte carries it.
    fill = bits == 1 ? static_cast<std::uint8_t>(index ? 0xFF : 0x00)
           : bits == 4 ? static_cast<std::uint8_t>(index * 0x11)
                       : static_cast<std::uint8_t>(index);
  }
  // The fill also covers the padding at the row ends. For 4 bits, index 7 becomes 0x77, two pixels
  // of 7 in each byte.
  std::span<std::uint8_t> pixels = blank.Pixels();
  std::fill(pixels.begin(), pixels.end(), fill);
  block_.swap(blank.block_);
  return true;
}

// Copies a QImage into a block of 1, 8 or 24 bits. Its rows run from the top, so each is written
// at height - 1 - y. A null image or a failure answers false and keeps the present bitmap.
bool CDib::CreateFromBitmap(const QImage& image) {
  if (image.isNull()) return false;
  const int width = image.width();
  const int height = image.height();
  const QImage::Format format = image.format();
  const bool mono = format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
  const bool palette8 = format == QImage::Format_Indexed8 || format == QImage::Format_Grayscale8;
  // One-bit formats keep 1 bit and 8-bit indexed or grey ones 8; all others become 24-bit colour.
  const int bits = mono ? 1 : palette8 ? 8 : 24;

  CDib dib;
  if (!dib.Create(width, height, bits)) return false;

  if (bits <= 8) {
    // Preset table: black and white, or a grey ramp; the image's own entries replace it.
    const int count = static_cast<int>(TableEntries(bits));
    std::uint8_t* table = dib.block_.data() + kInfoHeaderBytes;
    for (int i = 0; i < count; ++i) {
      // For 1 bit the entries are 0 and 255, for 8 bits the index itself.
      const std::uint8_t grey = static_cast<std::uint8_t>(bits == 1 ? i * 255 : i);
      table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = grey;
    }
    // A grey image's bytes are brightness values, so the ramp already is its table. An indexed
    // image with fewer colours than the table keeps preset entries for the rest.
    if (format != QImage::Format_Grayscale8) {
      const QList<QRgb> colors = image.colorTable();
      for (int i = 0; i < std::min<int>(count, static_cast<int>(colors.size())); ++i) {
        table[4 * i] = static_cast<std::uint8_t>(qBlue(colors[i]));
        table[4 * i + 1] = static_cast<std::uint8_t>(qGreen(colors[i]));
        table[4 * i + 2] = static_cast<std::uint8_t>(qRed(colors[i]));
      }
    }
  }

  const int stride = dib.Stride();
  std::uint8_t* pixels = dib.Pixels().data();
  if (bits == 1) {
    for (int y = 0; y < height; ++y) {
      // Widened before multiplying, since the byte offset in a large bitmap can exceed an int.
      std::uint8_t* row = pixels + static_cast<std::size_t>(height - 1 - y) * stride;
      for (int x = 0; x < width; ++x) {
        // Only set bits are written, which relies on Create having zeroed the pixels. pixelIndex
        // evens out the two bit orders of the mono formats.
        if (image.pixelIndex(x, y)) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      }
    }
  } else if (bits == 8) {
    for (int y = 0; y < height; ++y) {
      // Copies width bytes and no more, because the two row paddings need not be equal; the rest
      // of the row stays 0.
      std::memcpy(pixels + static_cast<std::size_t>(height - 1 - y) * stride, image.constScanLine(y),
                  static_cast<std::size_t>(width));
    }
  } else {
    // Brings every remaining format to 32-bit QRgb pixels, so one loop serves them all.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) return false;
    for (int y = 0; y < height; ++y) {
      const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
      std::uint8_t* row = pixels + static_cast<std::size_t>(height - 1 - y) * stride;
      for (int x = 0; x < width; ++x) {
        // Stored in the order blue, green, red, as 24-bit bitmaps require.
        row[3 * x] = static_cast<std::uint8_t>(qBlue(src[x]));
        row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(src[x]));
        row[3 * x + 2] = static_cast<std::uint8_t>(qRed(src[x]));
      }
    }
  }
  block_.swap(dib.block_);
  return true;
}

// Takes over a ready block and hands back the previous one. A block that fails IsValidBlock is
// dropped and leaves the bitmap empty, so the caller should test for that afterwards.
std::vector<std::uint8_t> CDib::Attach(std::vector<std::uint8_t> block) {
  if (block.size() >= kInfoHeaderBytes) {
    const int bits = Get16(block.data() + 14);
    // A colour count of 0 means the full table in this header format. It is written out here
    // because IsValidBlock and PixelOffset need the real number.
    if (IsSupportedDepth(bits) && bits <= 8 && Get32(block.data() + 32) == 0) {
      Put32(block.data() + 32, TableEntries(bits));
    }
  }
  // The old block is taken out before the check, so it is returned even when the new one is
  // refused.
  std::vector<std::uint8_t> previous;
  previous.swap(block_);
  if (IsValidBlock(block)) block_.swap(block);
  return previous;
}

// Changes the first table entry equal to oldColor and stops; later duplicates keep their colour.
// Both colours are 0x00BBGGRR. Pixels are not touched, so bitmaps without a table do not change.
void CDib::ReplaceColor(std::uint32_t newColor, std::uint32_t oldColor) {
  const int count = ColorCount();
  std::uint8_t* table = block_.data() + kInfoHeaderBytes;
  for (int i = 0; i < count; ++i) {
    std::uint8_t* q = table + 4 * i;
    // The entry lies as blue, green, red, hence the reversed indices; the mask ignores the top
    // byte of oldColor.
    if (ToColorRef(q[2], q[1], q[0]) == (oldColor & 0xFFFFFF)) {
      q[0] = static_cast<std::uint8_t>(newColor >> 16);
      q[1] = static_cast<std::uint8_t>(newColor >> 8);
      q[2] = static_cast<std::uint8_t>(newColor);
      return;
    }
  }
}

// Copies as many entries as both sides have: a short table leaves the remaining entries as they
// are, and surplus ones are ignored.
void CDib::SetColorTable(std::span<const RgbQuad> table) {
  const std::size_t count = std::min<std::size_t>(ColorCount(), table.size());
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* q = block_.data() + kInfoHeaderBytes + 4 * i;
    q[0] = table[i].blue;
    q[1] = table[i].green;
    q[2] = table[i].red;
    q[3] = table[i].reserved;
  }
}

// Tests the two signature bytes alone; ReadBmpInfo does the real checking.
bool CDib::LooksLikeBmp(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && Get16(bytes.data()) == kBmpType;
}

// Checks the headers and fills info only on success. Missing bytes give kResultReadFailed, and
// present but unusable values give kResultBadFormat. The pixels need not be there, so the path
// overload can pass just the headers.
ResultCode CDib::ReadBmpInfo(std::span<const std::uint8_t> bytes, BmpInfo& info) {
  if (bytes.size() < kFileHeaderBytes) return kResultReadFailed;
  if (!LooksLikeBmp(bytes)) return kResultBadFormat;
  // The header size comes first, so an OS/2 or later header is refused as a format even
  // when the file is too short to hold a 40-byte header.
  if (bytes.size() < kFileHeaderBytes + 4) return kResultReadFailed;
  if (Get32(bytes.data() + kFileHeaderBytes) != kInfoHeaderBytes) return kResultBadFormat;
  if (bytes.size() < kBmpHeadersBytes) return kResultReadFailed;
  const BitmapInfoHeader h = DecodeInfoHeader(bytes.data() + kFileHeaderBytes);
  if (h.compression != 0 || h.planes != 1 || !IsSupportedDepth(h.bitCount)) return kResultBadFormat;
  // A negative height marks rows stored from the top. The smallest 32-bit value is refused because
  // its negation below would overflow.
  if (h.width <= 0 || h.height == 0 || h.height == std::numeric_limits<std::int32_t>::min()) {
    return kResultBadFormat;
  }
  const std::uint32_t offset = Get32(bytes.data() + 10);
  // An offset of 0 passes and means that the pixels follow the table directly; any other must lie
  // behind both headers.
  if (offset != 0 && offset < kBmpHeadersBytes) return kResultBadFormat;
  // A palette image cannot have more entries than its pixels can address.
  if (h.bitCount <= 8 && h.clrUsed > TableEntries(h.bitCount)) return kResultBadFormat;
  // Measures the block as ReadBmp will build it, with a full table even if the file's is shorter.
  // Starting from 1 by 1 keeps NewHeader's size calculation small; the real size is set after it,
  // for GetPackedSize to check.
  BitmapInfoHeader packedHeader = NewHeader(1, 1, h.bitCount);
  packedHeader.width = h.width;
  packedHeader.height = h.height;
  const std::uint64_t packed = GetPackedSize(packedHeader);
  if (packed == 0 || packed + kFileHeaderBytes > kMaxBmpFileBytes) return kResultBadFormat;
  info.width = h.width;
  // The height is reported positive, so the row order is lost here; ReadBmp takes it again from
  // the header.
  info.height = h.height < 0 ? -h.height : h.height;
  info.bitsPerPixel = h.bitCount;
  info.pixelOffset = offset;
  return kResultSuccess;
}

ResultCode CDib::ReadBmpInfo(const std::filesystem::path& path, BmpInfo& info) {
  std::vector<std::uint8_t> bytes;
  const ResultCode opened = ReadWholeFile(path, bytes, kBmpHeadersBytes);
  if (opened != kResultSuccess) return opened;
  return ReadBmpInfo(bytes, info);
}

// Loads a .bmp from memory, normalised on the way: the table is filled up to 2^bits entries and
// the rows end up bottom first. The bitmap changes only on kResultSuccess.
ResultCode CDib::ReadBmp(std::span<const std::uint8_t> bytes) {
  BmpInfo info;
  const ResultCode headers = ReadBmpInfo(bytes, info);
  if (headers != kResultSuccess) return headers;
  BitmapInfoHeader h = DecodeInfoHeader(bytes.data() + kFileHeaderBytes);
  const bool topDown = h.height < 0;
  const int bits = info.bitsPerPixel;
  const std::uint32_t entries = TableEntries(bits);

  // Colour entries the file carries: all 2^bits when it says 0 (never more, checked above).
  std::uint64_t fileEntries = h.clrUsed;
  if (bits <= 8 && fileEntries == 0) fileEntries = entries;

  // Cannot overflow, since ReadBmpInfo has already held this size to the limit of a .bmp file.
  const std::uint64_t packed = kInfoHeaderBytes + 4ull * entries +
                               GetStride(info.width, bits) * static_cast<std::uint64_t>(info.height);
  const std::uint64_t stride = GetStride(info.width, bits);
  const std::uint64_t imageSize = stride * static_cast<std::uint64_t>(info.height);

  // Every byte the reader takes must be there: the table (palette images), then the pixels.
  const std::uint64_t tableEnd = kBmpHeadersBytes + 4 * fileEntries;
  if (bits <= 8 && tableEnd > bytes.size()) return kResultReadFailed;
  // An 8-bit file with 16 colours and offset 0 has its pixels at 54 + 64 = 118; in the block they
  // go to 40 + 1024 = 1064. For 24 and 32 bits a table the file declares is skipped the same way.
  const std::uint64_t pixelStart = info.pixelOffset != 0 ? info.pixelOffset : tableEnd;
  // Subtracting only after the first comparison keeps the unsigned difference from wrapping.
  if (pixelStart > bytes.size() || imageSize > bytes.size() - pixelStart) return kResultReadFailed;

  // The header must describe the block and not the file, or the accessors would compute wrong
  // offsets. The resolution fields stay as read.
  h.height = info.height;
  h.sizeImage = static_cast<std::uint32_t>(imageSize);
  h.clrUsed = entries;
  try {
    std::vector<std::uint8_t> block;
    ReserveLarge(block, static_cast<std::size_t>(packed));
    block.resize(static_cast<std::size_t>(packed), 0);
    EncodeInfoHeader(h, block.data());
    if (bits <= 8) {
      // Entries the file does not have stay zero, which is black.
      std::memcpy(block.data() + kInfoHeaderBytes, bytes.data() + kBmpHeadersBytes,
                  static_cast<std::size_t>(4 * fileEntries));
    }
    std::uint8_t* pixels = block.data() + kInfoHeaderBytes + 4 * entries;
    const std::uint8_t* source = bytes.data() + pixelStart;
    // Rows from the top are turned over one by one. Both sides have the same stride, so otherwise
    // a single copy is enough.
    if (topDown) {
      for (int row = 0; row < info.height; ++row) {
        std::memcpy(pixels + static_cast<std::size_t>(info.height - 1 - row) * stride,
                    source + static_cast<std::size_t>(row) * stride, static_cast<std::size_t>(stride));
      }
    } else {
      std::memcpy(pixels, source, static_cast<std::size_t>(imageSize));
    }
    block_.swap(block);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  return kResultSuccess;
}

// The allocation for the file's bytes can fail too, so it gets its own catch; parsing catches its
// own.
ResultCode CDib::ReadBmp(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  try {
    const ResultCode opened =
        ReadWholeFile(path, bytes, static_cast<std::size_t>(kMaxBmpFileBytes));
    if (opened != kResultSuccess) return opened;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  return ReadBmp(bytes);
}

// Writes a complete .bmp image into out, replacing what was there. An empty bitmap is a write
// failure and leaves out alone.
ResultCode CDib::EncodeBmp(std::vector<std::uint8_t>& out) const {
  if (block_.empty()) return kResultWriteFailed;
  const BitmapInfoHeader h = Header();
  const std::uint64_t packed = GetPackedSize(h);
  // Gives 62, 118 and 1078 for 1, 4 and 8 bits, and 54 without a table.
  const std::uint32_t pixelOffset =
      static_cast<std::uint32_t>(kBmpHeadersBytes + 4 * static_cast<std::uint64_t>(h.clrUsed));
  try {
    out.assign(kFileHeaderBytes + packed, 0);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  Put16(out.data(), kBmpType);
  // The reserved bytes between this field and the pixel offset stay 0 from assign.
  Put32(out.data() + 2, static_cast<std::uint32_t>(kFileHeaderBytes + packed));
  Put32(out.data() + 10, pixelOffset);
  // The block already has the file's layout behind the file header, so it goes over in one piece,
  // without any surplus bytes of an attached block.
  std::memcpy(out.data() + kFileHeaderBytes, block_.data(), static_cast<std::size_t>(packed));
  return kResultSuccess;
}

// Encodes fully in memory first, so a failure there happens before path is touched.
ResultCode CDib::WriteBmp(const std::filesystem::path& path) const {
  if (block_.empty()) return kResultWriteFailed;
  std::vector<std::uint8_t> bytes;
  const ResultCode encoded = EncodeBmp(bytes);
  if (encoded != kResultSuccess) return encoded;
  return WriteFileReplacing(path, bytes);
}

QImage CDib::CreateDeviceBitmap() const {
  if (block_.empty()) return QImage();
  return ImageOfRect(QRect(0, 0, Width(), Height()));
}

// Copies a part of the bitmap, top row first, into a QImage. The bitmap must not be empty and src
// must lie wholly inside it, because the loops do not check; the drawing functions intersect it
// beforehand.
QImage CDib::ImageOfRect(const QRect& src) const {
  const int bits = BitsPerPixel();
  const int height = Height();
  const int stride = Stride();
  const std::uint8_t* pixels = block_.data() + PixelOffset();
  // The palette depths all widen to 8-bit indices, while 24 and 32 bits become opaque RGB32.
  QImage image(src.width(), src.height(), bits <= 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
  if (image.isNull()) return image;
  if (bits <= 8) {
    const int count = ColorCount();
    QList<QRgb> colors(count);
    for (int i = 0; i < count; ++i) colors[i] = ToQRgb(GetColor(i));
    image.setColorTable(colors);
  }
  for (int y = 0; y < src.height(); ++y) {
    const std::uint8_t* row =
        pixels + static_cast<std::size_t>(height - 1 - (src.top() + y)) * stride;
    std::uint8_t* out = image.scanLine(y);
    if (bits <= 8) {
      for (int x = 0; x < src.width(); ++x) {
        out[x] = static_cast<std::uint8_t>(PaletteIndex(row, src.left() + x, bits));
      }
    } else {
      const int bytesPerPixel = bits / 8;
      QRgb* outRgb = reinterpret_cast<QRgb*>(out);
      for (int x = 0; x < src.width(); ++x) {
        const std::uint8_t* p = row + static_cast<std::size_t>(src.left() + x) * bytesPerPixel;
        // The fourth byte of a 32-bit pixel is ignored; qRgb makes every pixel opaque.
        outRgb[x] = qRgb(p[2], p[1], p[0]);
      }
    }
  }
  return image;
}

void CDib::Draw(QPainter* painter, int x, int y, int width, int height) const {
  if (block_.empty()) return;
  DrawRect(painter, QRect(x, y, width, height), QRect(0, 0, Width(), Height()));
}

// Paints src stretched to dest. An empty bitmap, an inactive painter or a rectangle without extent
// draws nothing, so negative sizes do not mirror.
void CDib::DrawRect(QPainter* painter, const QRect& dest, const QRect& src) const {
  if (block_.empty() || painter == nullptr || !painter->isActive()) return;
  if (dest.width() <= 0 || dest.height() <= 0 || src.width() <= 0 || src.height() <= 0) return;
  // src may reach over the bitmap's edges; only the overlap is read.
  const QRect part = src.intersected(QRect(0, 0, Width(), Height()));
  if (part.isEmpty()) return;
  const QImage image = ImageOfRect(part);
  if (image.isNull()) return;
  // The visible part of the source keeps its share of the destination.
  const double sx = static_cast<double>(dest.width()) / src.width();
  const double sy = static_cast<double>(dest.height()) / src.height();
  // Example: src from -10, 20 wide, over a dest 40 wide gives sx = 2; the visible part starts at
  // 0, so it is drawn 20 to the right of dest's left edge.
  const QRectF target(dest.left() + (part.left() - src.left()) * sx,
                      dest.top() + (part.top() - src.top()) * sy, part.width() * sx,
                      part.height() * sy);
  // Saved and restored so that the render hint does not leak into the caller's later drawing.
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform, stretchMode_ == kStretchHalftone);
  painter->drawImage(target, image);
  painter->restore();
}

namespace {

constexpr int kOpaque = 255;

// A mask pixel counts as white when its colour is nearer white than black, as a colour
// bitmap becomes monochrome.
bool IsMaskWhite(std::uint32_t colorref) {
  // The order of the channels does not matter for the sum. Grey 128 gives 384 and is white; red
  // 255 with green 100 gives 355 and is black.
  const int sum = static_cast<int>(colorref & 0xFF) + static_cast<int>((colorref >> 8) & 0xFF) +
                  static_cast<int>((colorref >> 16) & 0xFF);
  return sum >= 3 * 128;
}

}  // namespace

// The common path of the transparent, masked, multiplied and translucent draws. It scales the
// visible part to its final size first, clears the pixels that must not show, then paints the
// layer with the opacity and mode asked for. blend.mask is only read, during the call.
void CDib::DrawBlended(QPainter* painter, const QRect& dest, const QRect& src,
                       const Blend& blend) const {
  if (block_.empty() || painter == nullptr || !painter->isActive()) return;
  if (dest.width() <= 0 || dest.height() <= 0 || src.width() <= 0 || src.height() <= 0) return;
  const int opacity = std::clamp(blend.opacity, 0, kOpaque);
  if (opacity == 0) return;
  const QRect part = src.intersected(QRect(0, 0, Width(), Height()));
  if (part.isEmpty()) return;
  const QImage image = ImageOfRect(part);
  if (image.isNull()) return;
  // The visible part of the source keeps its share of the destination, in whole pixels so
  // that masks line up with what is drawn.
  const double sx = static_cast<double>(dest.width()) / src.width();
  const double sy = static_cast<double>(dest.height()) / src.height();
  // Rounds both edges, not the width, so neighbouring parts meet without gap or overlap. With dest
  // 10 wide at 0, src 4 wide and 3 columns visible, sx is 2.5; the right edge 7.5 rounds to 8, so
  // the target covers 0 to 7. QRect's second corner is inclusive, hence the -1.
  const QRect target(QPoint(static_cast<int>(std::lround(dest.left() + (part.left() - src.left()) * sx)),
                            static_cast<int>(std::lround(dest.top() + (part.top() - src.top()) * sy))),
                     QPoint(static_cast<int>(std::lround(dest.left() + (part.right() + 1 - src.left()) * sx)) - 1,
                            static_cast<int>(std::lround(dest.top() + (part.bottom() + 1 - src.top()) * sy)) - 1));
  // A thin part can round away to nothing.
  if (target.isEmpty()) return;
  // ARGB32 gives the layer the alpha channel that clearing pixels needs; the image itself has
  // none.
  QImage layer = image.convertToFormat(QImage::Format_ARGB32)
                     .scaled(target.size(), Qt::IgnoreAspectRatio,
                             stretchMode_ == kStretchHalftone ? Qt::SmoothTransformation
                                                              : Qt::FastTransformation);
  if (layer.isNull()) return;
  if (blend.whiteTransparent || blend.mask != nullptr) {
    for (int y = 0; y < layer.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
      for (int x = 0; x < layer.width(); ++x) {
        // keep means that the destination stays visible. The test runs after scaling, so where
        // smooth scaling mixed white with a neighbour, the pixel is no longer pure white and is
        // drawn.
        bool keep = blend.whiteTransparent && (row[x] & 0xFFFFFF) == 0xFFFFFF;
        if (!keep && blend.mask != nullptr) {
          // The mask lies unstretched from the destination's corner.
          const int mx = target.left() - dest.left() + x;
          const int my = target.top() - dest.top() + y;
          // White in the mask protects the destination. Pixels beyond the mask's edge are drawn,
          // and so an empty mask protects nothing.
          keep = mx < blend.mask->Width() && my < blend.mask->Height() &&
                 IsMaskWhite(blend.mask->GetPixelColor(mx, my));
        }
        // Zero clears the alpha as well, so the pixel has no effect in multiply mode either.
        if (keep) row[x] = 0;
      }
    }
  }
  painter->save();
  // Opacity applies to the whole layer on top of the cleared pixels: 128 gives about 0.5.
  painter->setOpacity(opacity / 255.0);
  if (blend.multiply) painter->setCompositionMode(QPainter::CompositionMode_Multiply);
  painter->drawImage(target.topLeft(), layer);
  painter->restore();
}

void CDib::DrawAlpha(QPainter* painter, int x, int y, int width, int height, int opacity) const {
  DrawAlphaRect(painter, QRect(x, y, width, height), QRect(0, 0, Width(), Height()), opacity);
}

void CDib::DrawAlphaRect(QPainter* painter, const QRect& dest, const QRect& src,
                         int opacity) const {
  // Full opacity takes the plain path, which needs no layer and places the image at fractional
  // positions instead of whole pixels.
  if (opacity >= kOpaque) {
    DrawRect(painter, dest, src);
    return;
  }
  // Blend is filled by position here and below: opacity, multiply, whiteTransparent, mask.
  DrawBlended(painter, dest, src, Blend{opacity, false, false, nullptr});
}

void CDib::DrawMasked(QPainter* painter, int x, int y, int width, int height,
                      const CDib& mask) const {
  // White pixels of the image itself are still drawn; only the mask decides.
  DrawBlended(painter, QRect(x, y, width, height), QRect(0, 0, Width(), Height()),
              Blend{kOpaque, false, false, &mask});
}

void CDib::DrawTransparent(QPainter* painter, int x, int y, int width, int height) const {
  DrawTransparentRect(painter, QRect(x, y, width, height), QRect(0, 0, Width(), Height()));
}

// Pure white in the scaled image is left out and everything else is painted opaque.
void CDib::DrawTransparentRect(QPainter* painter, const QRect& dest, const QRect& src) const {
  DrawBlended(painter, dest, src, Blend{kOpaque, false, true, nullptr});
}

void CDib::DrawTransparentAlpha(QPainter* painter, int x, int y, int width, int height,
                                int opacity, const CDib* mask) const {
  const QRect dest(x, y, width, height);
  const QRect all(0, 0, Width(), Height());
  // At full opacity with a mask, the mask alone decides and white is painted. Below that, or
  // without a mask, white is left out too.
  if (opacity >= kOpaque && mask != nullptr) {
    DrawBlended(painter, dest, all, Blend{kOpaque, false, false, mask});
    return;
  }
  DrawBlended(painter, dest, all, Blend{opacity, false, true, mask});
}

void CDib::DrawTransparentAlphaRect(QPainter* painter, const QRect& dest, const QRect& src,
                                    int opacity) const {
  DrawBlended(painter, dest, src, Blend{opacity, false, true, nullptr});
}

void CDib::DrawMultiply(QPainter* painter, int x, int y, int width, int height,
                        int strength) const {
  DrawMultiplyRect(painter, QRect(x, y, width, height), QRect(0, 0, Width(), Height()), strength);
}

// A multiply at opacity s is exactly destination × (image × s + 255 × (1 − s)) / 255.
void CDib::DrawMultiplyRect(QPainter* painter, const QRect& dest, const QRect& src,
                            int strength) const {
  DrawBlended(painter, dest, src, Blend{strength, true, false, nullptr});
}

void CDib::DrawMultiplyMasked(QPainter* painter, int x, int y, int width, int height,
                              int strength, const CDib& mask) const {
  // Multiplies only where the mask is not white; a strength of 0 or less draws nothing.
  DrawBlended(painter, QRect(x, y, width, height), QRect(0, 0, Width(), Height()),
              Blend{strength, true, false, &mask});
}

// Returns a decoded copy; changing it does not change the bitmap.
BitmapInfoHeader CDib::Header() const {
  if (block_.empty()) return BitmapInfoHeader{};
  return DecodeInfoHeader(block_.data());
}

// Read directly at the offsets DecodeInfoHeader uses, without decoding the whole header. Zero
// without a bitmap.
int CDib::Width() const { return block_.empty() ? 0 : static_cast<int>(Get32(block_.data() + 4)); }
int CDib::Height() const { return block_.empty() ? 0 : static_cast<int>(Get32(block_.data() + 8)); }
int CDib::BitsPerPixel() const { return block_.empty() ? 0 : Get16(block_.data() + 14); }
int CDib::ColorCount() const {
  return block_.empty() ? 0 : static_cast<int>(Get32(block_.data() + 32));
}
int CDib::Stride() const { return static_cast<int>(GetStride(Width(), BitsPerPixel())); }

// Depends on the colour count in the block being the real one, which Create, ReadBmp and Attach
// ensure. An 8-bit bitmap gives 40 + 1024 = 1064.
std::size_t CDib::PixelOffset() const {
  return kInfoHeaderBytes + 4 * static_cast<std::size_t>(ColorCount());
}

// An index out of range gives a default RgbQuad instead of reading past the table.
RgbQuad CDib::GetColor(int index) const {
  if (index < 0 || index >= ColorCount()) return RgbQuad{};
  const std::uint8_t* q = block_.data() + kInfoHeaderBytes + 4 * index;
  return RgbQuad{q[0], q[1], q[2], q[3]};
}

// Points into the block, padding included, bottom row first. It must not be used after a call that
// replaces or frees the block.
std::span<std::uint8_t> CDib::Pixels() {
  if (block_.empty()) return {};
  return std::span<std::uint8_t>(block_).subspan(PixelOffset(),
                                                 static_cast<std::size_t>(Stride()) * Height());
}

std::span<const std::uint8_t> CDib::Pixels() const {
  if (block_.empty()) return {};
  return std::span<const std::uint8_t>(block_).subspan(
      PixelOffset(), static_cast<std::size_t>(Stride()) * Height());
}

// The colour as 0x00BBGGRR, with y counted from the top. Outside the bitmap the answer is 0, the
// same as black, so a caller that must tell them apart checks the range itself, as DrawBlended
// does for its mask.
std::uint32_t CDib::GetPixelColor(int x, int y) const {
  if (block_.empty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  const int bits = BitsPerPixel();
  const std::uint8_t* row =
      block_.data() + PixelOffset() + static_cast<std::size_t>(Height() - 1 - y) * Stride();
  if (bits <= 8) {
    const RgbQuad q = GetColor(PaletteIndex(row, x, bits));
    return ToColorRef(q.red, q.green, q.blue);
  }
  // Steps by 3 or 4 bytes; a fourth byte is not part of the colour.
  const std::uint8_t* p = row + static_cast<std::size_t>(x) * (bits / 8);
  return ToColorRef(p[2], p[1], p[0]);
}
