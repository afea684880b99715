// JPEG reading and writing through libjpeg (libjpeg-turbo's implementation of its interface).
//
// The library reports errors through an exit routine that must not return; ours jumps back
// into the routine that called the library. The functions that hold the jump point keep only
// trivially destructible locals, so that the jump skips no destructor; every C++ object
// (the bitmap being filled, the output vector) lives in the caller's frame.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <string>

#include "common/FileUtil.h"
#include "common/MappedFile.h"
#include "raster/Ras.h"

namespace {

constexpr std::uint8_t kSoi0 = 0xFF;
constexpr std::uint8_t kSoi1 = 0xD8;
// Jump codes: a library error, and our own buffer that could not be allocated.
constexpr int kJumpLibraryError = 1;
constexpr int kJumpNoMemory = 2;
// libjpeg's own working memory (progressive coefficient buffers above all) is held to this;
// beyond it the library fails instead of asking the system for more.
constexpr long kMaxLibraryMemory = 512L << 20;
constexpr int kDensityDotsPerInch = 1;
constexpr int kDensityDotsPerCm = 2;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int code = 0;  // why the jump was taken
};

[[noreturn]] void Jump(ErrorManager* err, int code) {
  err->code = code;
  std::longjmp(err->jump, 1);
}

[[noreturn]] void JumpOnError(j_common_ptr cinfo) {
  // The library's message stays out of the user's sight (the caller reports a result code).
  Jump(reinterpret_cast<ErrorManager*>(cinfo->err), kJumpLibraryError);
}

void Silent(j_common_ptr) {}

void InstallErrorManager(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = JumpOnError;
  err.pub.output_message = Silent;
}

bool HasJpegSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == kSoi0 && bytes[1] == kSoi1;
}

// The library reads memory through an unsigned long length.
unsigned long SourceLength(std::span<const std::uint8_t> bytes) {
  return static_cast<unsigned long>(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF));
}

struct JpegHeader {
  int width = 0;
  int height = 0;
  int components = 0;
  std::string resolution;
};

// Reads the header and computes the output dimensions without decoding anything. Returns
// kResultSuccess or 0 for a library error.
ResultCode ReadHeader(std::span<const std::uint8_t> bytes, JpegHeader* out, int* densityUnit,
                      int* xDensity, int* yDensity) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = &err.pub;
  InstallErrorManager(err);
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return kResultDecoderFailed;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), SourceLength(bytes));
  jpeg_read_header(&cinfo, TRUE);
  jpeg_calc_output_dimensions(&cinfo);
  out->width = static_cast<int>(cinfo.image_width);
  out->height = static_cast<int>(cinfo.image_height);
  out->components = cinfo.output_components;
  *densityUnit = cinfo.density_unit;
  *xDensity = cinfo.X_density;
  *yDensity = cinfo.Y_density;
  jpeg_destroy_decompress(&cinfo);
  return kResultSuccess;
}

struct DecodeTarget {
  CDib* dib = nullptr;  // filled and attached by the caller's frame
  std::uint64_t maxPixels = 0;
  bool tooLarge = false;
};

// Allocates the bitmap for the decoded header; false when the memory cannot be had.
bool MakeBitmap(DecodeTarget* target, int width, int height, int components) {
  const int bits = components == 1 ? 8 : 24;
  if (!target->dib->Create(width, height, bits)) return false;
  if (components == 1) {
    RgbQuad grey[256];
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      grey[i] = RgbQuad{v, v, v, 0};
    }
    target->dib->SetColorTable(grey);
  }
  return true;
}

// Decodes into target->dib. kResultSuccess; 0 for a library error, an unsupported component
// count or an image beyond the pixel cap (tooLarge set); kResultNoMemory.
ResultCode DecodeInto(std::span<const std::uint8_t> bytes, DecodeTarget* target) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = &err.pub;
  InstallErrorManager(err);
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return err.code == kJumpNoMemory ? kResultNoMemory : kResultDecoderFailed;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
  jpeg_mem_src(&cinfo, bytes.data(), SourceLength(bytes));
  jpeg_read_header(&cinfo, TRUE);
  // Refused before the library sets up its row buffers or we take the bitmap's memory.
  if (std::uint64_t{cinfo.image_width} * cinfo.image_height > target->maxPixels) {
    target->tooLarge = true;
    jpeg_destroy_decompress(&cinfo);
    return kResultDecoderFailed;
  }
  jpeg_start_decompress(&cinfo);
  const int components = cinfo.output_components;
  if (components != 1 && components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return kResultDecoderFailed;
  }
  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  if (!MakeBitmap(target, width, height, components)) Jump(&err, kJumpNoMemory);
  const std::size_t stride = static_cast<std::size_t>(target->dib->Stride());
  const std::size_t used = static_cast<std::size_t>(width) * components;
  std::uint8_t* pixels = target->dib->Pixels().data();
  JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(used), 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    const std::size_t y = cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, line, 1) != 1) break;
    // The image's top row is the last stored row.
    std::uint8_t* row = pixels + (static_cast<std::size_t>(height) - 1 - y) * stride;
    if (components == 1) {
      std::memcpy(row, line[0], used);
    } else {
      for (int x = 0; x < width; ++x) {
        row[3 * x] = line[0][3 * x + 2];
        row[3 * x + 1] = line[0][3 * x + 1];
        row[3 * x + 2] = line[0][3 * x];
      }
    }
    std::memset(row + used, 0, stride - used);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return kResultSuccess;
}

// A destination that fills the caller's buffer and never writes beyond it. The library asks
// for room as soon as the buffer is full, even when the stream ends with its last byte; so
// the first request gets a small spill area, and a stream that puts anything there (or asks
// again) did not fit.
struct FixedDestination {
  jpeg_destination_mgr pub;  // first: the library sees only this
  bool full = false;
  JOCTET spill[16];
};
void InitFixed(j_compress_ptr) {}
boolean FullFixed(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<FixedDestination*>(cinfo->dest);
  if (d->full) Jump(reinterpret_cast<ErrorManager*>(cinfo->err), kJumpLibraryError);
  d->full = true;
  d->pub.next_output_byte = d->spill;
  d->pub.free_in_buffer = sizeof d->spill;
  return TRUE;
}
void TermFixed(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<FixedDestination*>(cinfo->dest);
  if (d->full && d->pub.free_in_buffer != sizeof d->spill) {
    Jump(reinterpret_cast<ErrorManager*>(cinfo->err), kJumpLibraryError);
  }
}

struct EncodeSource {
  const CDib* dib = nullptr;
  int quality = 0;
  std::uint8_t* row = nullptr;  // width × 3 bytes, owned by the caller
};

// Compresses the 24-bit bitmap into the destination set up by setDestination. True on success.
template <typename SetDestination>
bool Compress(const EncodeSource* source, SetDestination setDestination) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  cinfo.err = &err.pub;
  InstallErrorManager(err);
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  setDestination(&cinfo);
  const CDib& dib = *source->dib;
  const int width = dib.Width();
  const int height = dib.Height();
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, source->quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::uint8_t* pixels = dib.Pixels().data();
  const std::size_t stride = static_cast<std::size_t>(dib.Stride());
  JSAMPROW rows[1] = {source->row};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* stored = pixels + static_cast<std::size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      source->row[3 * x] = stored[3 * x + 2];
      source->row[3 * x + 1] = stored[3 * x + 1];
      source->row[3 * x + 2] = stored[3 * x];
    }
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// The memory destination of the library allocates with malloc; this frees it with the frame.
struct MallocBuffer {
  unsigned char* data = nullptr;
  unsigned long size = 0;
  ~MallocBuffer() { std::free(data); }
};

void FillHeader(const JpegHeader& header, int* width, int* height, int* bits) {
  if (width != nullptr) *width = header.width;
  if (height != nullptr) *height = header.height;
  if (bits != nullptr) *bits = header.components == 3 ? 24 : 8;
}

}  // namespace

ResultCode ReadJpegInfo(std::span<const std::uint8_t> bytes, int* width, int* height, int* bits,
                        std::string* resolution) {
  if (bytes.size() < 2) return kResultReadFailed;
  if (!HasJpegSignature(bytes)) return kResultBadFormat;
  JpegHeader header;
  int unit = 0, xDensity = 0, yDensity = 0;
  if (ReadHeader(bytes, &header, &unit, &xDensity, &yDensity) != kResultSuccess) {
    return kResultDecoderFailed;
  }
  if (header.components != 1 && header.components != 3) return kResultDecoderFailed;
  FillHeader(header, width, height, bits);
  if (resolution != nullptr) {
    std::string text = std::to_string(std::max(xDensity, yDensity));
    if (unit == kDensityDotsPerInch) text += "dpi";
    if (unit == kDensityDotsPerCm) text += "dots/cm";
    *resolution = text;
  }
  return kResultSuccess;
}

ResultCode ReadJpegInfo(const std::string& path, int* width, int* height, int* bits,
                        std::string* resolution) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) return kResultCannotOpen;
  return ReadJpegInfo(file.Bytes(), width, height, bits, resolution);
}

ResultCode Ras::DecodeJpeg(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
  if (!HasJpegSignature(bytes)) return kResultBadFormat;
  CDib decoded;
  DecodeTarget target{&decoded, maxPixels, false};
  ResultCode result = kResultDecoderFailed;
  try {
    result = DecodeInto(bytes, &target);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  if (target.tooLarge) return kResultNoMemory;
  if (result != kResultSuccess) return result;
  bitmap_ = std::move(decoded);
  return kResultSuccess;
}

ResultCode Ras::ReadJpeg(const std::string& path) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) return kResultCannotOpen;
  if (file.Bytes().size() < 2) return kResultReadFailed;
  return DecodeJpeg(file.Bytes());
}

ResultCode Ras::EncodeJpeg(std::vector<std::uint8_t>& out, int quality) const {
  if (bitmap_.IsEmpty() || bitmap_.BitsPerPixel() != 24) return kResultWriteFailed;
  MallocBuffer buffer;
  try {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap_.Width()) * 3);
    EncodeSource source{&bitmap_, quality, row.data()};
    const bool ok = Compress(&source, [&buffer](j_compress_ptr cinfo) {
      jpeg_mem_dest(cinfo, &buffer.data, &buffer.size);
    });
    if (!ok) return kResultWriteFailed;
    out.assign(buffer.data, buffer.data + buffer.size);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  return kResultSuccess;
}

std::size_t Ras::EncodeJpeg(std::span<std::uint8_t> buffer, int quality) const {
  if (bitmap_.IsEmpty() || bitmap_.BitsPerPixel() != 24 || buffer.empty()) return 0;
  FixedDestination destination;
  destination.pub.next_output_byte = buffer.data();
  destination.pub.free_in_buffer = buffer.size();
  destination.pub.init_destination = InitFixed;
  destination.pub.empty_output_buffer = FullFixed;
  destination.pub.term_destination = TermFixed;
  try {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap_.Width()) * 3);
    EncodeSource source{&bitmap_, quality, row.data()};
    const bool ok = Compress(&source, [&destination](j_compress_ptr cinfo) {
      cinfo->dest = &destination.pub;
    });
    if (!ok) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return destination.full ? buffer.size() : buffer.size() - destination.pub.free_in_buffer;
}

ResultCode Ras::WriteJpeg(const std::string& path, int quality) const {
  std::vector<std::uint8_t> bytes;
  const ResultCode encoded = EncodeJpeg(bytes, quality);
  if (encoded != kResultSuccess) return encoded;
  const ResultCode written = WriteFileReplacing(path, bytes);
  return written == kResultSuccess ? kResultSuccess : written;
}
