// PNG reading and writing through libpng.
//
// libpng reports errors by a jump back to the point its caller set; as with JPEG, the
// functions holding that point keep only trivially destructible locals, and every C++ object
// (the bitmap, the row pointers, the output) lives in the caller's frame. Bytes are read
// from memory through our own read function, which refuses to read past the end.
#include <png.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/FileUtil.h"
#include "common/MappedFile.h"
#include "raster/Ras.h"

namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr double kMetresPerInch = 0.0254;

// ---- errors and input ---------------------------------------------------------------------

[[noreturn]] void JumpOnError(png_structp png, png_const_charp) {
  // The library's message stays out of the user's sight (the caller reports a result code).
  png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

struct MemoryInput {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (length > in->bytes.size() - in->pos) png_error(png, "read past the end");
  std::memcpy(out, in->bytes.data() + in->pos, length);
  in->pos += length;
}

// Read structures that are destroyed with the frame that made them.
struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ReadStructs() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  ~ReadStructs() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
  bool Ok() const { return png != nullptr && info != nullptr; }
};

// kResultReadFailed for fewer than 8 bytes, kResultBadFormat for another signature.
ResultCode CheckSignature(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kSignatureBytes) return kResultReadFailed;
  return png_sig_cmp(bytes.data(), 0, kSignatureBytes) == 0 ? kResultSuccess : kResultBadFormat;
}

// ---- header ---------------------------------------------------------------------------------

struct PngHeader {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  int channels = 0;
  png_uint_32 pixelsPerMetre = 0;  // 0 unless pHYs gives equal x and y in metres
};

bool ReadHeaderCore(png_structp png, png_infop info, PngHeader* header) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_read_info(png, info);
  png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colorType,
               nullptr, nullptr, nullptr);
  header->channels = png_get_channels(png, info);
  header->pixelsPerMetre = png_get_pixels_per_meter(png, info);
  return true;
}

// ---- decoding -------------------------------------------------------------------------------

// What the decoder makes of a PNG: the bitmap's depth and colour count.
struct Layout {
  int bits = 0;
  int colours = 0;
};

Layout LayoutOf(int colorType, int bitDepth) {
  if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA) return {24, 0};
  if (bitDepth == 2) return {4, 16};
  if (bitDepth == 16) return {8, 256};
  return {bitDepth, 1 << bitDepth};
}

// Two-bit rows widened in place to four bits from the end backwards: each pair of pixels
// is read before the byte they become is written, and that byte lies at or after theirs.
void WidenTwoToFourBits(png_structp, png_row_infop row, png_bytep data) {
  if (row->bit_depth != 2) return;
  const png_uint_32 width = row->width;
  for (png_uint_32 j = (width + 1) / 2; j-- > 0;) {
    auto pixel = [data, width](png_uint_32 i) -> unsigned {
      if (i >= width) return 0;
      return (data[i / 4] >> (6 - 2 * (i % 4))) & 3u;
    };
    const unsigned high = pixel(2 * j);
    const unsigned low = pixel(2 * j + 1);
    data[j] = static_cast<png_byte>(16 * high + low);
  }
  row->bit_depth = 4;
  row->pixel_depth = 4;
  row->rowbytes = (width + 1) / 2;
}

struct DecodeState {
  MemoryInput input;
  std::uint64_t maxPixels = 0;
  CDib* dib = nullptr;                     // the caller's, filled here
  std::vector<png_bytep>* rows = nullptr;  // the caller's
  bool tooLarge = false;
  bool noMemory = false;
};

bool Allocate(DecodeState* s, png_uint_32 width, png_uint_32 height, int bits) {
  if (!s->dib->Create(static_cast<int>(width), static_cast<int>(height), bits)) return false;
  try {
    s->rows->resize(height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The first PNG row is the top row, stored last.
  const std::size_t stride = static_cast<std::size_t>(s->dib->Stride());
  std::uint8_t* pixels = s->dib->Pixels().data();
  for (png_uint_32 i = 0; i < height; ++i) (*s->rows)[i] = pixels + (height - 1 - i) * stride;
  return true;
}

void SetColourTable(png_structp png, png_infop info, const PngHeader& h, const Layout& layout,
                    CDib* dib) {
  if (layout.colours == 0) return;
  RgbQuad table[256] = {};
  if (h.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) != 0 && palette != nullptr) {
      count = std::min(count, layout.colours);
      for (int i = 0; i < count; ++i) table[i] = RgbQuad{palette[i].blue, palette[i].green, palette[i].red, 0};
    }
  } else {
    const int depth = std::min(h.bitDepth, 8);
    png_color ramp[256];
    png_build_grayscale_palette(depth, ramp);
    for (int i = 0; i < (1 << depth); ++i) table[i] = RgbQuad{ramp[i].blue, ramp[i].green, ramp[i].red, 0};
  }
  dib->SetColorTable(std::span<const RgbQuad>(table, static_cast<std::size_t>(layout.colours)));
}

// kResultSuccess, or kResultReadFailed (library error, tooLarge or noMemory set as the case is).
ResultCode DecodeCore(png_structp png, png_infop info, DecodeState* s) {
  if (setjmp(png_jmpbuf(png)) != 0) return kResultReadFailed;
  png_set_read_fn(png, &s->input, ReadFromMemory);
  PngHeader h;
  png_read_info(png, info);
  png_get_IHDR(png, info, &h.width, &h.height, &h.bitDepth, &h.colorType, nullptr, nullptr, nullptr);
  // Refused on the declared size, before any memory is taken for pixels.
  if (std::uint64_t{h.width} * h.height > s->maxPixels) {
    s->tooLarge = true;
    return kResultReadFailed;
  }
  const Layout layout = LayoutOf(h.colorType, h.bitDepth);
  if (!Allocate(s, h.width, h.height, layout.bits)) {
    s->noMemory = true;
    return kResultReadFailed;
  }

  // Transparency is flattened: over the file's own background colour when it names one,
  // else over white.
  const bool transparent = (h.colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_color_16p fileBackground = nullptr;
  if (transparent && png_get_bKGD(png, info, &fileBackground) != 0 && fileBackground != nullptr) {
    png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
  } else if (transparent) {
    png_color_16 white{};
    const bool greyLowDepth = (h.colorType & PNG_COLOR_MASK_COLOR) == 0 && h.bitDepth < 8;
    // The largest value of the depth the background is given in: a grey below 8 bits is
    // composed at its own depth, a palette colour at 8 bits.
    const png_uint_16 top = h.bitDepth == 16 ? 65535 : greyLowDepth ? static_cast<png_uint_16>((1 << h.bitDepth) - 1) : 255;
    white.red = white.green = white.blue = white.gray = top;
    png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  }
  if (h.bitDepth == 2) {
    png_set_read_user_transform_fn(png, WidenTwoToFourBits);
    png_set_user_transform_info(png, nullptr, 4, 1);
  }
  if (h.bitDepth == 16) png_set_strip_16(png);
  if (layout.bits == 24) png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // What the transformations give must be what the bitmap holds.
  const int channels = png_get_channels(png, info);
  if (png_get_rowbytes(png, info) > static_cast<std::size_t>(s->dib->Stride()) ||
      channels != (layout.bits == 24 ? 3 : 1)) {
    return kResultReadFailed;
  }
  SetColourTable(png, info, h, layout, s->dib);
  png_read_image(png, s->rows->data());
  png_read_end(png, nullptr);
  return kResultSuccess;
}

// ---- encoding -------------------------------------------------------------------------------

struct MemoryOutput {
  std::vector<std::uint8_t>* bytes = nullptr;
};

void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<MemoryOutput*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    out->bytes->insert(out->bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  // The jump is taken outside the handler, so that no exception is left half handled.
  if (failed) png_error(png, "out of memory");
}
void FlushMemory(png_structp) {}

struct EncodeState {
  const CDib* dib = nullptr;
  int level = 0;
  png_bytepp rows = nullptr;  // the caller's, top row first
  MemoryOutput output;
};

bool EncodeCore(png_structp png, png_infop info, EncodeState* s) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, &s->output, WriteToMemory, FlushMemory);
  png_set_compression_level(png, s->level);
  const CDib& dib = *s->dib;
  const auto width = static_cast<png_uint_32>(dib.Width());
  const auto height = static_cast<png_uint_32>(dib.Height());
  if (dib.BitsPerPixel() == 24) {
    png_set_compression_mem_level(png, 9);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_bgr(png);
  } else {
    // Depths PNG has no palette form for (32 bits) end in the library's error.
    png_color palette[256];
    const int count = std::min(dib.ColorCount(), 256);
    for (int i = 0; i < count; ++i) {
      const RgbQuad q = dib.GetColor(i);
      palette[i] = png_color{q.red, q.green, q.blue};
    }
    png_set_IHDR(png, info, width, height, dib.BitsPerPixel(), PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, count);
  }
  png_write_info(png, info);
  png_write_image(png, s->rows);
  png_write_end(png, info);
  return true;
}

struct WriteStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  WriteStructs() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  ~WriteStructs() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
  bool Ok() const { return png != nullptr && info != nullptr; }
};

}  // namespace

ResultCode ReadPngInfo(std::span<const std::uint8_t> bytes, int* width, int* height, int* bits,
                       std::string* resolution) {
  const ResultCode signature = CheckSignature(bytes);
  if (signature != kResultSuccess) return signature;
  ReadStructs structs;
  if (!structs.Ok()) return kResultNoMemory;
  MemoryInput input{bytes, 0};
  png_set_read_fn(structs.png, &input, ReadFromMemory);
  PngHeader h;
  if (!ReadHeaderCore(structs.png, structs.info, &h)) return kResultReadFailed;
  if (width != nullptr) *width = static_cast<int>(h.width);
  if (height != nullptr) *height = static_cast<int>(h.height);
  if (bits != nullptr) *bits = h.channels * h.bitDepth;
  if (resolution != nullptr && h.pixelsPerMetre > 0) {
    *resolution = std::to_string(static_cast<int>(h.pixelsPerMetre * kMetresPerInch + 0.5)) + "dpi";
  }
  return kResultSuccess;
}

ResultCode ReadPngInfo(const std::string& path, int* width, int* height, int* bits,
                       std::string* resolution) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) return kResultCannotOpen;
  return ReadPngInfo(file.Bytes(), width, height, bits, resolution);
}

ResultCode Ras::LoadPngFromMemory(std::span<const std::uint8_t> bytes, CDib* target,
                                  std::uint64_t maxPixels) {
  if (bytes.size() < kSignatureBytes || png_sig_cmp(bytes.data(), 0, kSignatureBytes) != 0) {
    return kResultBadFormat;
  }
  CDib decoded;
  std::vector<png_bytep> rows;
  ResultCode result = kResultReadFailed;
  DecodeState state;
  state.input = MemoryInput{bytes, 0};
  state.maxPixels = maxPixels;
  state.dib = &decoded;
  state.rows = &rows;
  {
    ReadStructs structs;
    if (!structs.Ok()) return kResultNoMemory;
    result = DecodeCore(structs.png, structs.info, &state);
  }
  if (state.tooLarge || state.noMemory) return kResultNoMemory;
  if (result != kResultSuccess) return result;
  (target != nullptr ? *target : bitmap_) = std::move(decoded);
  return kResultSuccess;
}

ResultCode Ras::ReadPng(const std::string& path) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) return kResultCannotOpen;
  const ResultCode signature = CheckSignature(file.Bytes());
  if (signature != kResultSuccess) return signature;
  return LoadPngFromMemory(file.Bytes());
}

ResultCode Ras::EncodePng(std::vector<std::uint8_t>& out, int level) const {
  if (bitmap_.IsEmpty()) return kResultWriteFailed;
  std::vector<png_bytep> rows;
  std::vector<std::uint8_t> bytes;
  try {
    const int height = bitmap_.Height();
    const std::size_t stride = static_cast<std::size_t>(bitmap_.Stride());
    // libpng takes non-const rows but only reads them while writing.
    auto* pixels = const_cast<std::uint8_t*>(bitmap_.Pixels().data());
    rows.resize(static_cast<std::size_t>(height));
    for (int i = 0; i < height; ++i) rows[static_cast<std::size_t>(i)] = pixels + static_cast<std::size_t>(height - 1 - i) * stride;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  EncodeState state;
  state.dib = &bitmap_;
  state.level = std::clamp(level, 0, 9);
  state.rows = rows.data();
  state.output.bytes = &bytes;
  WriteStructs structs;
  if (!structs.Ok()) return kResultNoMemory;
  if (!EncodeCore(structs.png, structs.info, &state)) return kResultWriteFailed;
  out = std::move(bytes);
  return kResultSuccess;
}

ResultCode Ras::WritePng(const std::string& path, int level) const {
  std::vector<std::uint8_t> bytes;
  const ResultCode encoded = EncodePng(bytes, level);
  if (encoded != kResultSuccess) return encoded;
  return WriteFileReplacing(path, bytes);
}
