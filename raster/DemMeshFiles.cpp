// The readers of the digital-map mesh files: the 50 m, 250 m and 1 km meshes (.mem, .sem,
// .tem: a head record naming the mesh and the rows present, then one record per present
// row) and the sheet-coded 5 m, 2 m and 0.5 m meshes (.lem: one record per row, named by
// its row number, on a sheet found from the file name).
#include <array>
#include <cstring>
#include <fstream>

#include "common/MappedFile.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/PointArray.h"
#include "common/SheetCorners.h"
#include "common/SheetTables.h"
#include "common/TextHelpers.h"
#include "raster/GsiDem.h"
#include "raster/GsiDemMesh.h"

namespace {

constexpr std::size_t kMeshHeadBytes = 1011;
constexpr std::size_t kMeshHeadShortBytes = 1010;
constexpr int kFirstMeshCode = 300000;
constexpr int kLastMeshCode = 699999;
constexpr std::size_t kRowFlagsAt = 225;
constexpr int kSheetMeshNoData = -1111;

std::string_view Chars(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t n) {
  if (at >= bytes.size()) return {};
  return std::string_view(reinterpret_cast<const char*>(bytes.data()) + at, std::min(n, bytes.size() - at));
}

ResultCode CannotOpen(const std::string& path) {
  ShowWarning(" %s cannot open...\n", path.c_str());
  return kResultDecoderFailed;
}

}  // namespace

int ReadSheetHeader(std::span<const std::uint8_t> head, FRECT& extent) {
  // The head record: 1009 characters and a line end of one or two bytes.
  if (head.size() < kMeshHeadShortBytes) return 0;
  if (head[kMeshHeadShortBytes - 1] != '\n' && (head.size() < kMeshHeadBytes || head[kMeshHeadBytes - 1] != '\n')) {
    return 0;
  }
  const int code = ParseFixedInt(Chars(head, 0, 6), 6);
  if (code < kFirstMeshCode || code > kLastMeshCode) return 0;
  const int size = ParseFixedInt(Chars(head, 23, 3), 3);
  const PackedSheetRecord* sheet = nullptr;
  if (size == 80 || size == 320) {
    sheet = FindSheet200000(code / 100);
  } else if (size == 200) {
    sheet = FindSheet25000(code);
  } else {
    return 0;
  }
  if (sheet == nullptr || sheet->swLon == 0) return 0;
  extent = FRECT{PackedDmsToDegrees(sheet->swLon), PackedDmsToDegrees(sheet->swLat),
                 PackedDmsToDegrees(sheet->neLon), PackedDmsToDegrees(sheet->neLat)};
  return size;
}

int ReadSheetHeader(const std::string& path, FRECT& extent) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return 0;
  std::array<std::uint8_t, kMeshHeadBytes> head{};
  file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  const auto got = static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0));
  return ReadSheetHeader(std::span<const std::uint8_t>(head.data(), got), extent);
}

ResultCode GsiDemMesh::ReadMeshFile(const std::string& path) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) return CannotOpen(path);
  return ReadMeshFile(file.Bytes(), path);
}

ResultCode GsiDemMesh::ReadMeshFile(std::span<const std::uint8_t> bytes, const std::string& path) {
  return ReadMeshFileBytes(bytes, path);
}

ResultCode GsiDemMesh::ReadMeshFileBytes(std::span<const std::uint8_t> bytes, const std::string& path) {
  if (bytes.size() < kMeshHeadBytes) return kResultDecoderFailed;
  FRECT extent{};
  const int size = ReadSheetHeader(bytes.first(kMeshHeadBytes), extent);
  if (size == 0) return kResultDecoderFailed;
  // The rows begin after the head's line end of one or two bytes.
  std::size_t pos = bytes[kMeshHeadShortBytes - 1] == '\n' ? kMeshHeadShortBytes : kMeshHeadBytes;
  // Every present row takes a record; refuse a head that claims more rows than the bytes
  // can hold before the grid is made.
  const std::size_t record = 5 * static_cast<std::size_t>(size) + 11;
  std::size_t present = 0;
  for (int i = 0; i < size; ++i) present += bytes[kRowFlagsAt + static_cast<std::size_t>(i)] == '1';
  if (present * record > bytes.size() - pos) return kResultDecoderFailed;

  extent_ = extent;
  const std::string sheetName = CopyFixedText(Chars(bytes, 58, 20));
  sourcePath_ = path;
  SetDisplayName(GetFileTitlePart(path) + GetExtensionPart(path) + "（" + sheetName + "）");
  if (!AllocateGrid(size, size, waterValue_, path)) return kResultDecoderFailed;
  for (int i = 0; i < size; ++i) {
    if (bytes[kRowFlagsAt + static_cast<std::size_t>(i)] != '1') continue;
    const std::string_view row = Chars(bytes, pos, record);
    if (row.size() != record || row.back() != '\n') return kResultDecoderFailed;
    std::int16_t* out = grid_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(size);
    for (int j = 0; j < size; ++j) {
      // Four of the five characters: the files hold tenths, the grid whole metres.
      out[j] = static_cast<std::int16_t>(ParseFixedInt(row.substr(9 + 5 * static_cast<std::size_t>(j)), 4));
    }
    pos += record;
  }
  if (!FinishImage(path)) return kResultDecoderFailed;
  return kResultSuccess;
}

ResultCode GsiDemMesh::ReadSheetMeshFile(const std::string& path, int width, int height,
                                         bool quarterSheet) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) {
    // The size test comes first, as for bytes: a missing file has none.
    ShowWarning("%s\n\n %s ではありません。\n", path.c_str(), owner_.GetKindName().c_str());
    return kResultDecoderFailed;
  }
  return ReadSheetMeshFile(file.Bytes(), path, width, height, quarterSheet);
}

ResultCode GsiDemMesh::ReadSheetMeshFile(std::span<const std::uint8_t> bytes, const std::string& path,
                                         int width, int height, bool quarterSheet) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return kResultDecoderFailed;
  const std::size_t record = 5 * static_cast<std::size_t>(width) + 12;
  const std::size_t full = static_cast<std::size_t>(height) * record;
  if (bytes.size() != full && bytes.size() + 2 != full) {
    ShowWarning("%s\n\n %s ではありません。\n", path.c_str(), owner_.GetKindName().c_str());
    return kResultDecoderFailed;
  }
  std::array<FPOINT, 4> corners{};
  FRECT plane{};
  const int zone = quarterSheet ? GetSheetCorners1000(path, corners, &plane)
                                : GetSheetCorners2500(path, corners, &plane);
  if (zone == 0) return kResultDecoderFailed;
  zone_ = zone;
  corners_ = corners;
  secondRect_ = plane;
  CalcBounds(corners_.data(), 4, extent_);
  sourcePath_ = path;
  SetDisplayName(GetFileNamePart(path));
  if (!AllocateGrid(width, height, waterValue_, path)) return kResultDecoderFailed;
  for (std::size_t pos = 0; pos < bytes.size(); pos += record) {
    const std::string_view row = Chars(bytes, pos, record);
    const int number = ParseFixedInt(row.substr(std::min<std::size_t>(6, row.size())), 4);
    if (number < 1 || number > height) continue;
    std::int16_t* out = grid_.data() + static_cast<std::size_t>(number - 1) * static_cast<std::size_t>(width);
    for (int i = 0; i < width; ++i) {
      const std::size_t at = 10 + 5 * static_cast<std::size_t>(i);
      if (at >= row.size()) break;
      int v = ParseFixedInt(row.substr(at), 5);
      if (v == kSheetMeshNoData) v = kDemNoData;
      out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
    }
  }
  if (!FinishImage(path)) return kResultDecoderFailed;
  return kResultSuccess;
}
