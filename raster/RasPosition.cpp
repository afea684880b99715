// Ras: where the image lies, read from and written to the files beside it.
#include <filesystem>
#include <string>

#include "common/CoordinateCodes.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "common/TFile.h"
#include "common/WebMercator.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "raster/ImagePositions.h"
#include "raster/Ras.h"

namespace {

constexpr const char* kPositionFileExtension = ".imw";
constexpr const char* kAskOverwrite = "\n設定ファイルは既に存在します。\n上書きしますか？";

// The lines are joined with nothing put between them, so the parsers see only what ReadLine leaves
// in each one. A failed load returns before bytes is cleared.
ResultCode LoadBytes(const std::string& path, std::string& bytes) {
  TFile text;
  if (ResultCode r = text.Load(path); r != kResultSuccess) return r;
  bytes.clear();
  std::string line;
  while (text.ReadLine(line)) bytes += line;
  return kResultSuccess;
}

// The span borrows the string's storage, so the string must outlive it and stay unchanged while it
// is in use.
std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// The null outputs make ReadImageInfo serve purely as a check: a file it rejects leaves the path,
// position path and display name as they were.
ResultCode Ras::BeginOpening(const std::string& path) {
  const ResultCode info = ReadImageInfo(path, nullptr, nullptr, nullptr, nullptr);
  if (info != kResultSuccess) return info;
  SetPathName(path);
  positionPath_ = ReplaceExtension(path, kPositionFileExtension);
  SetDisplayName(GetFileNamePart(path));
  return kResultSuccess;
}

// An empty path means the position file that BeginOpening derived from the image path. Parsing
// goes into a local, so corners_ keeps its old value on any failure.
ResultCode Ras::ReadPositionFile(const std::string& path) {
  std::string bytes;
  if (ResultCode r = LoadBytes(path.empty() ? positionPath_ : path, bytes); r != kResultSuccess) return r;
  ImageCorners corners{};
  if (ResultCode r = ParsePositionFile(AsBytes(bytes), corners); r != kResultSuccess) return r;
  corners_ = corners;
  return kResultSuccess;
}

ResultCode Ras::ReadWorldFile(const std::string& imagePath, int width, int height) {
  const std::string worldFile = FindWorldFile(imagePath);
  if (worldFile.empty()) return kResultCannotOpen;
  std::string bytes;
  if (ResultCode r = LoadBytes(worldFile, bytes); r != kResultSuccess) return r;
  WorldFileValues values;
  if (ResultCode r = ParseWorldFile(AsBytes(bytes), values); r != kResultSuccess) return r;
  // Zero for both sizes stands for the bitmap already held, which must then be loaded. A single
  // zero is passed on to CheckWorldFile as it is.
  if (width == 0 && height == 0) {
    width = bitmap_.Width();
    height = bitmap_.Height();
  }
  if (ResultCode r = CheckWorldFile(values, width, height); r != kResultSuccess) return r;
  corners_ = WorldFileCorners(values, width, height);
  return kResultSuccess;
}

ResultCode Ras::SavePositionFile() {
  std::error_code ec;
  // If the existence test itself fails, it yields false: no question is asked and the write is
  // attempted.
  if (std::filesystem::exists(positionPath_, ec)) {
    if (platform::Ui().AskYesNo(positionPath_ + kAskOverwrite) != platform::Answer::Yes) return kResultReported;
  }
  // Web Mercator corners are converted in a copy, so the file holds longitude and latitude while
  // corners_ stays in the image's own coordinates.
  ImageCorners corners = corners_;
  if (CoordinateKind() == kCoordWebMercator) {
    MercatorArrayToLonLat(corners.data(), static_cast<std::ptrdiff_t>(corners.size()));
  }
  // A failed write leaves an existing file as it was.
  // The comment line is Japanese: the file is in the code page of the system's text files.
  if (WriteFileReplacing(positionPath_, platform::Cp932FromUtf8(FormatPositionFile(corners))) != kResultSuccess) {
    ShowFileError(kResultCannotOpen, positionPath_);
    return kResultReported;
  }
  // Reached only after a successful write, so a refused or failed save keeps the edit count.
  SetEditCount(0);
  return kResultSuccess;
}

void Ras::FitToView(const FRECT& placement) {
  SetExtent(placement);
  // The corners run around the rectangle from (xmin, ymin): x 0 to 4 and y 0 to 3 give (0,0),
  // (0,3), (4,3), (4,0).
  corners_ = {FPOINT{placement.xmin, placement.ymin}, FPOINT{placement.xmin, placement.ymax},
              FPOINT{placement.xmax, placement.ymax}, FPOINT{placement.xmax, placement.ymin}};
  SetEditCount(EditCount() + 1);
}
