// Image files chosen by extension, images from memory and from URLs, and the own raster
// form (.vlr).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/FileUtil.h"
#include "common/MappedFile.h"
#include "fielddata/ExifInfo.h"
#include "platform/HttpClient.h"
#include "raster/ImageOpeners.h"
#include "raster/Ras.h"

namespace {

namespace fs = std::filesystem;

constexpr char kOwnRasterMagic[] = "Vandrelok Image v";
// Leaves out the terminating null. The text has 17 characters, so the version digit that follows
// it is at index 17.
constexpr std::size_t kMagicBytes = sizeof kOwnRasterMagic - 1;
constexpr int kMaxOwnRasterVersion = 2;
// The payload follows the 80-byte header in version 1, and a 128-byte one after that.
constexpr std::size_t kPayloadOffsetV1 = 80;
constexpr std::size_t kPayloadOffset = 128;

enum class Kind { Bmp, Jpeg, Png, Tiff, OwnRaster, Other };

// The result keeps its dot, so "Photo.JPG" gives ".jpg", and a name without an extension gives an
// empty string. The lambda takes unsigned char because std::tolower is undefined for negative
// values, which a plain char may hold for non-ASCII bytes.
std::string LowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Looks at the name alone and never opens the file, so a wrongly named image reaches the wrong
// reader and has to be refused there.
Kind KindOf(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".bmp") return Kind::Bmp;
  if (ext == ".jpg" || ext == ".jpeg") return Kind::Jpeg;
  if (ext == ".png") return Kind::Png;
  if (ext == ".tif" || ext == ".tiff") return Kind::Tiff;
  if (ext == ".vlr") return Kind::OwnRaster;
  return Kind::Other;
}

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the pointer's
// alignment matters. Bytes 88 13 00 00 (hex) give 0x1388, which is 5000. The caller must have
// checked that four bytes are there.
std::int32_t Get32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) |
                                   (static_cast<std::uint32_t>(p[3]) << 24));
}

// Collects eight little-endian bytes from the highest down, then copies the bit pattern into a
// double. The memcpy avoids the undefined behaviour of reading the integer through a double
// pointer.
double GetDouble(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double v = 0.0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The suffix of a downloaded image's temporary file, from what its bytes are; the URL
// names nothing on the disk. Empty for bytes of no kind this system reads.
const char* SuffixOfBytes(std::span<const std::uint8_t> bytes) {
  static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return ".png";
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return ".jpg";
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ".bmp";
  // A TIFF file states its own byte order: II stores the 42 low byte first, MM high byte first, so
  // both forms must be tested.
  if (bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                            (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42))) {
    return ".tif";
  }
  return "";
}

}  // namespace

// The header is filled in after all checks have passed, so on failure the caller's struct is
// unchanged. Format, level and dimensions are passed on as stored; judging them is left to the
// caller.
ResultCode ReadOwnRasterHeader(std::span<const std::uint8_t> bytes, OwnRasterHeader& header) {
  if (bytes.size() < kOwnRasterHeaderBytes) return kResultBadFormat;
  const std::uint8_t* p = bytes.data();
  if (std::memcmp(p, kOwnRasterMagic, kMagicBytes) != 0) return kResultBadFormat;
  // The digit '2' gives 2. Other characters land outside the range, for example 'A' gives 17, and
  // are refused below.
  const int version = p[17] - '0';
  if (version < 0 || version > kMaxOwnRasterVersion) return kResultBadFormat;
  const std::int32_t stored = Get32(p + 20);
  // The stored length must match the input exactly, so both a truncated file and one with extra
  // bytes are refused. The sign is tested first because a negative number would turn into a huge
  // unsigned one in the cast.
  if (stored < 0 || static_cast<std::uint64_t>(stored) != bytes.size()) return kResultBadFormat;
  header.version = version;
  header.format = Get32(p + 24);
  header.level = Get32(p + 28);
  header.width = Get32(p + 36);
  header.height = Get32(p + 40);
  header.bitsPerPixel = Get32(p + 44);
  // The four doubles take up bytes 48 to 79, ending exactly where the version 1 payload begins.
  header.extent = FRECT{GetDouble(p + 48), GetDouble(p + 56), GetDouble(p + 64), GetDouble(p + 72)};
  return kResultSuccess;
}

ResultCode ReadOwnRasterHeader(const std::string& path, OwnRasterHeader& header) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) return kResultCannotOpen;
  return ReadOwnRasterHeader(file.Bytes(), header);
}

// The payload is an ordinary PNG or JPEG stream, so after the header is read the work goes to the
// same decoders that serve in-memory images, with the caller's pixel cap.
ResultCode Ras::ReadOwnRaster(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
  OwnRasterHeader header;
  const ResultCode read = ReadOwnRasterHeader(bytes, header);
  if (read != kResultSuccess) return read;
  SetExtent(header.extent);
  level_ = header.level;
  if (header.format != kImageFormatJpeg && header.format != kImageFormatPng) return kResultBadFormat;
  const std::size_t offset = header.version == 1 ? kPayloadOffsetV1 : kPayloadOffset;
  // subspan requires an offset no greater than the size. An offset equal to the size passes and
  // gives an empty payload, which the decoder then has to refuse; DecodeJpeg does so for want of a
  // signature.
  if (offset > bytes.size()) return kResultBadFormat;
  const std::span<const std::uint8_t> payload = bytes.subspan(offset);
  return header.format == kImageFormatPng ? LoadPngFromMemory(payload, nullptr, maxPixels)
                                          : DecodeJpeg(payload, maxPixels);
}

// The mapping must outlive the decoding, since the span passed on points into it.
ResultCode Ras::ReadOwnRaster(const std::string& path) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) return kResultCannotOpen;
  return ReadOwnRaster(file.Bytes());
}

// A caller passes null for values it does not want. The BMP and own raster cases never write the
// resolution, so the caller's string keeps its earlier content; Load relies on this.
ResultCode Ras::ReadImageInfo(const std::string& path, int* width, int* height, int* bits,
                              std::string* resolution) {
  switch (KindOf(path)) {
    case Kind::Bmp: {
      BmpInfo info;
      const ResultCode read = CDib::ReadBmpInfo(fs::path(path), info);
      if (read != kResultSuccess) return read;
      if (width != nullptr) *width = info.width;
      if (height != nullptr) *height = info.height;
      if (bits != nullptr) *bits = info.bitsPerPixel;
      return kResultSuccess;
    }
    case Kind::Jpeg:
      return ReadJpegInfo(path, width, height, bits, resolution);
    case Kind::Png:
      return ReadPngInfo(path, width, height, bits, resolution);
    case Kind::Tiff: {
      // ReadTiffInfo takes references, so locals stand in for pointers that may be null, and the
      // caller's variables change only on success.
      int w = 0, h = 0, b = 0;
      std::string text;
      const ResultCode read = ReadTiffInfo(path, w, h, b, text);
      if (read != kResultSuccess) return read;
      if (width != nullptr) *width = w;
      if (height != nullptr) *height = h;
      if (bits != nullptr) *bits = b;
      if (resolution != nullptr) *resolution = text;
      return kResultSuccess;
    }
    case Kind::OwnRaster: {
      OwnRasterHeader header;
      const ResultCode read = ReadOwnRasterHeader(path, header);
      if (read != kResultSuccess) return read;
      if (width != nullptr) *width = header.width;
      if (height != nullptr) *height = header.height;
      if (bits != nullptr) *bits = header.bitsPerPixel;
      return kResultSuccess;
    }
    case Kind::Other:
      break;
  }
  return kResultBadExtension;
}

// Works in two passes: the header is read first, so an unknown extension or unreadable header
// returns before the bitmap is touched, then the pixels are decoded. Path name and extent are set
// once a bitmap is there.
ResultCode Ras::Load(const std::string& path) {
  // Starts from the current value, so formats that report no resolution leave it as it was.
  std::string resolution = resolution_;
  const ResultCode info = ReadImageInfo(path, nullptr, nullptr, nullptr, &resolution);
  if (info != kResultSuccess) return info;
  SetResolution(resolution);
  ResultCode decoded = kResultBadExtension;
  switch (KindOf(path)) {
    case Kind::Bmp: decoded = bitmap_.ReadBmp(fs::path(path)); break;
    case Kind::Jpeg: decoded = ReadJpeg(path); break;
    case Kind::Png: decoded = ReadPng(path); break;
    case Kind::Tiff: decoded = ReadTiff(path); break;
    case Kind::OwnRaster: decoded = ReadOwnRaster(path); break;
    case Kind::Other: break;
  }
  if (decoded != kResultSuccess) return decoded;
  if (bitmap_.IsEmpty()) return kResultDecoderFailed;
  SetPathName(path);
  CalcExtent();
  return kResultSuccess;
}

// Compression and resolution matter for TIFF alone; JPEG and PNG use fixed settings. The own
// raster form can be read but not written here, so it ends in kResultBadExtension like an unknown
// one.
ResultCode Ras::WriteImageFile(const std::string& path, int compression, double resolution) const {
  switch (KindOf(path)) {
    case Kind::Bmp: return bitmap_.WriteBmp(fs::path(path));
    case Kind::Jpeg: return WriteJpeg(path, kWriteJpegQuality);
    case Kind::Png: return WritePng(path, kWritePngLevel);
    case Kind::Tiff: return WriteTiff(path, compression, resolution);
    case Kind::OwnRaster:
    case Kind::Other: break;
  }
  return kResultBadExtension;
}

ResultCode Ras::LoadImageFromMemory(std::span<const std::uint8_t> bytes, int format) {
  ResultCode result = kResultDecoderFailed;
  if (format == kImageFormatPng) {
    result = LoadPngFromMemory(bytes);
  } else if (format == kImageFormatJpeg) {
    result = DecodeJpeg(bytes);
  } else {
    // With the format unknown, PNG is tried first. If both attempts fail, the caller gets the JPEG
    // decoder's result.
    result = LoadPngFromMemory(bytes);
    if (result != kResultSuccess) result = DecodeJpeg(bytes);
  }
  if (result != kResultSuccess) return result;
  if (bitmap_.Width() == 0 || bitmap_.Height() == 0) return kResultNoData;
  return kResultSuccess;
}

ResultCode Ras::LoadExifThumbnail(const std::string& photoPath) {
  ExifInfo exif;
  if (ResultCode read = exif.ReadJpeg(photoPath); read != kResultSuccess) return read;
  if (exif.thumbnailLength == 0) return kResultNoData;
  std::FILE* file = OpenRegularFileForReading(photoPath);
  if (file == nullptr) return kResultCannotOpen;
  const std::uint64_t size = GetFileLength(file);
  // The thumbnail offset counts from the TIFF header inside the photo, not from the start of the
  // file: a header at 12 and an offset of 500 give position 512. Widening first keeps the sum from
  // wrapping at 32 bits.
  const std::uint64_t at = static_cast<std::uint64_t>(exif.tiffHeaderPosition) + exif.thumbnailOffset;
  std::vector<std::uint8_t> bytes;
  bool read = false;
  // The range is checked against the file's length before the buffer is sized, so a damaged length
  // field cannot cause an allocation larger than the file.
  if (at + exif.thumbnailLength <= size && fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0) {
    bytes.resize(exif.thumbnailLength);
    read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  if (!read) return kResultNoData;
  return DecodeJpeg(bytes);
}

ResultCode Ras::DownloadImage(const std::string& url, std::vector<std::uint8_t>* bytes) {
  std::vector<std::uint8_t> body;
  if (!DownloadUrl(url, body)) return kResultDecoderFailed;
  return LoadDownloadedImage(*this, body, bytes);
}

// Goes through a temporary file because Load takes a path and picks its decoder by extension. Once
// the file has been opened, the body is used up: moved to the caller if wanted, otherwise
// released. The earlier returns leave it alone.
ResultCode LoadDownloadedImage(Ras& target, std::vector<std::uint8_t>& body, std::vector<std::uint8_t>* bytes) {
  const std::string temp = MakeTempFileName();
  if (temp.empty()) return kResultReadFailed;
  // The reserved name stays taken until the image file beside it is gone.
  struct Remover {
    std::string path;
    ~Remover() {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  } reserved{temp};
  // The temporary file's name comes from the bytes' kind, from a fixed list.
  const char* suffix = SuffixOfBytes(body);
  if (*suffix == '\0') return kResultBadFormat;
  const std::string path = temp + suffix;
  // Locals are destroyed in reverse order, so the image file is removed before the reserved name,
  // whichever return below is taken.
  Remover image{path};
  // The x makes fopen fail if the file already exists instead of overwriting it.
  std::FILE* f = std::fopen(path.c_str(), "wbx");
  if (f == nullptr) return kResultCannotOpen;
  const bool written = std::fwrite(body.data(), 1, body.size(), f) == body.size();
  // Buffered data may reach the disk only at fclose, so a full disk can show up here although
  // fwrite reported success.
  const bool closed = std::fclose(f) == 0;
  if (bytes != nullptr) {
    *bytes = std::move(body);
  }
  // Gives back the download's memory before decoding needs room for the bitmap.
  body.clear();
  body.shrink_to_fit();
  ResultCode result = kResultCannotOpen;
  if (written && closed) {
    // The header is probed first, so bytes that merely start like an image report
    // kResultBadFormat, while later failures keep Load's own code.
    result = Ras::ReadImageInfo(path, nullptr, nullptr, nullptr, nullptr) == kResultSuccess ? target.Load(path)
                                                                                      : kResultBadFormat;
  }
  return result;
}
