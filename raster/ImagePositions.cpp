/*
 * Finds and parses the side files that place an image, and computes corners from world file
 * values, plane coordinates or a scale. Corners run lower-left, upper-left, upper-right,
 * lower-right throughout, with x as longitude or easting. ParseWorldFile takes the numbers from
 * the bytes, CheckWorldFile tests them against the image size, and WorldFileCorners turns them
 * into corners on the assumption of no rotation. The two parsers write their output only on
 * success, and no function here keeps state between calls.
 */
#include "raster/ImagePositions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/CsvFields.h"
#include "common/Dms.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/ProjDistance.h"
#include "common/ProjGK.h"
#include "common/TFile.h"
#include "raster/TiffInfo.h"

namespace fs = std::filesystem;

namespace {

// Lines of a world file longer than this are read in pieces, each piece a line.
constexpr std::size_t kWorldFileLineBytes = 1000;
constexpr int kWorldFileNumbers = 6;
constexpr int kPositionFields = 8;
constexpr int kPositionDecimals = 3;
// These bounds are loose: they separate degrees from metres, and longitudes wound past 180 still
// pass.
constexpr double kMaxGeographicX = 720.0;
constexpr double kMaxGeographicY = 91.0;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

constexpr const char* kPositionComment =
    "#世界測地系 左下緯度,左下経度,左上緯度,左上経度,右上緯度,右上経度,右下緯度,右下経度\n";

// The path of an existing file, or of the same name in another case in its folder.
std::string Existing(const std::string& path) {
  // With an error code the test gives false for an unreadable path instead of throwing.
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return path;
  if (auto found = FindPathIgnoringCase(path)) return found->string();
  return {};
}

}  // namespace

// The full name comes first, then the short forms: "photo.jpg" looks for "photo.jpgw", "photo.jgw"
// and "photo.jpw" in turn. An empty result means none exists.
std::string FindWorldFile(std::string_view imagePath) {
  const std::string path(imagePath);
  if (std::string found = Existing(path + "w"); !found.empty()) return found;
  const std::string ext = GetExtensionPart(path);  // with its dot
  // An extension without a letter after its dot has nothing to build a short name from, and ext[1]
  // would not be a letter.
  if (ext.size() < 2) return {};
  const std::string base = GetFolderPart(path) + GetFileTitlePart(path);
  // First and last letter of the extension plus w: ".tif" gives ".tfw" and ".jpeg" gives ".jgw".
  const std::string shortName = base + "." + ext[1] + ext.back() + "w";
  if (std::string found = Existing(shortName); !found.empty()) return found;
  if (ext[1] == 'j' || ext[1] == 'J') {
    if (std::string found = Existing(base + ".jpw"); !found.empty()) return found;
  }
  return {};
}

ResultCode ParseWorldFile(std::span<const std::uint8_t> bytes, WorldFileValues& values) {
  TFile text;
  if (ResultCode r = text.Assign(bytes); r != kResultSuccess) return r;
  double numbers[kWorldFileNumbers] = {};
  int count = 0;
  std::string line;
  // Reading stops at the sixth number, so further lines are ignored.
  while (count < kWorldFileNumbers && text.ReadLine(line, kWorldFileLineBytes)) {
    if (line == "\n") continue;
    numbers[count++] = ReadDouble(line);
  }
  if (count < kWorldFileNumbers) return kResultDecoderFailed;
  // A pixel without width or height (a file of zeros, or of text that holds no numbers)
  // puts the whole image on one line or point.
  if (numbers[0] == 0.0 || numbers[3] == 0.0) return kResultDecoderFailed;
  values = WorldFileValues{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
  return kResultSuccess;
}

ImageCorners WorldFileCorners(const WorldFileValues& v, int width, int height) {
  // The file gives the centre of the upper-left pixel, so half a pixel leads to its outer corner.
  // With pixels of 2 by -2, x0 = 101, y0 = 199 and an image of 10 by 5, left is 100, top 200,
  // right 120 and bottom 190.
  const double left = v.x0 - v.pixelWidth / 2;
  const double top = v.y0 - v.pixelHeight / 2;
  const double right = left + width * v.pixelWidth;
  const double bottom = top + height * v.pixelHeight;
  return ImageCorners{FPOINT{left, bottom}, FPOINT{left, top}, FPOINT{right, top}, FPOINT{right, bottom}};
}

ResultCode CheckWorldFile(const WorldFileValues& v, int width, int height) {
  const double numbers[] = {v.pixelWidth, v.rotationY, v.rotationX, v.pixelHeight, v.x0, v.y0};
  // This has to come first: a NaN rotation is unequal to zero and would otherwise be reported as a
  // rotated file.
  if (!std::all_of(std::begin(numbers), std::end(numbers), [](double n) { return std::isfinite(n); })) {
    return kResultDecoderFailed;
  }
  if (v.pixelWidth == 0.0 || v.pixelHeight == 0.0) return kResultDecoderFailed;
  if (v.rotationY != 0.0 || v.rotationX != 0.0) return kResultRotatedWorldFile;
  // Finite numbers may still put the far corners past the largest double.
  const ImageCorners corners = WorldFileCorners(v, width, height);
  if (!std::all_of(corners.begin(), corners.end(),
                   [](const FPOINT& c) { return std::isfinite(c.x) && std::isfinite(c.y); })) {
    return kResultDecoderFailed;
  }
  return kResultSuccess;
}

// Looks only at the left x and the top y, so it tells the kind of coordinates but does not bound
// the far side; AreAllCornersGeographic tests every corner. NaN fails both.
bool AreGeographicCorners(const ImageCorners& corners) {
  const double x = corners[0].x;
  const double y = corners[1].y;
  return x >= -kMaxGeographicX && x <= kMaxGeographicX && y >= -kMaxGeographicY && y <= kMaxGeographicY;
}

bool AreAllCornersGeographic(const ImageCorners& corners) {
  return std::all_of(corners.begin(), corners.end(), [](const FPOINT& c) {
    return c.x >= -kMaxGeographicX && c.x <= kMaxGeographicX && c.y >= -kMaxGeographicY && c.y <= kMaxGeographicY;
  });
}

std::string FormatPositionFile(const ImageCorners& corners) {
  std::string out = kPositionComment;
  // Latitude is written before longitude, the reverse of the x, y order in memory, and
  // ParsePositionFile swaps them back.
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (i != 0) out += ',';
    out += FormatDmsPacked(corners[i].y, kPositionDecimals);
    out += ',';
    out += FormatDmsPacked(corners[i].x, kPositionDecimals);
  }
  out += '\n';
  return out;
}

ResultCode ParsePositionFile(std::span<const std::uint8_t> bytes, ImageCorners& corners) {
  TFile text;
  if (ResultCode r = text.Assign(bytes); r != kResultSuccess) return r;
  std::string line;
  std::vector<std::string> fields;
  while (text.ReadLine(line)) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // This also skips the heading that FormatPositionFile writes.
    if (line.empty() || line.front() == '#') continue;
    // One field more than needed tells a line of nine or more from one of eight.
    if (SplitCsvLine(line, kPositionFields + 1, fields) != kPositionFields) continue;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      corners[i].y = ParseDmsPacked(fields[2 * i]);
      corners[i].x = ParseDmsPacked(fields[2 * i + 1]);
    }
    return kResultSuccess;
  }
  return kResultBadFormat;
}

bool PlaneCornersToDegrees(ImageCorners& corners, int zone) {
  const std::optional<ProjGK> gk = ProjGK::ForPlaneZone(zone, "GRS80");
  // An unknown zone leaves the corners untouched.
  if (!gk) return false;
  for (FPOINT& corner : corners) {
    FPOINT out{};
    gk->InverseXY(out, corner.x, corner.y);
    // The projection works in radians, while the corners are kept in degrees.
    corner = FPOINT{out.x * kDegreesPerRadian, out.y * kDegreesPerRadian};
  }
  return true;
}

double GroundSizeMetres(int pixels, double scaleDenominator, double dotsPerInch) {
  // 4000 pixels at 400 dpi are 10 inches or 254 mm on paper; at 1:500 that makes 127000 mm, or 127
  // m on the ground.
  return pixels * scaleDenominator * kMillimetresPerInch / dotsPerInch / 1000.0;
}

bool CornersByScale(const ScalePlacement& placement, int width, int height, const FPOINT& centre,
                    ImageCorners& corners) {
  // Keeps the division by the resolution valid; a resolution never filled in arrives as 0 and ends
  // here.
  if (placement.dotsPerInch <= 0.0 || placement.scaleDenominator <= 0.0) return false;
  const double groundWidth = GroundSizeMetres(width, placement.scaleDenominator, placement.dotsPerInch);
  const double groundHeight = GroundSizeMetres(height, placement.scaleDenominator, placement.dotsPerInch);
  if (placement.planeZone != 0) {
    const std::optional<ProjGK> gk = ProjGK::ForPlaneZone(placement.planeZone, "GRS80");
    if (!gk) return false;
    double east = 0.0;
    double north = 0.0;
    gk->ForwardXY(FPOINT{centre.x / kDegreesPerRadian, centre.y / kDegreesPerRadian}, east, north);
    const double hw = groundWidth / 2;
    const double hh = groundHeight / 2;
    // The rectangle is square to the plane grid, so once converted its sides may be slightly
    // turned against the meridians. The branch below builds one that is parallel to them.
    corners = ImageCorners{FPOINT{east - hw, north - hh}, FPOINT{east - hw, north + hh},
                           FPOINT{east + hw, north + hh}, FPOINT{east + hw, north - hh}};
    return PlaneCornersToDegrees(corners, placement.planeZone);
  }
  // Metres divided by metres per second of arc give seconds, then degrees, then half the width.
  // Where a second of longitude is 25 m, 127 m make 5.08 seconds and hw is about 0.000706. The
  // centre's latitude serves for the whole image.
  const double hw = groundWidth / MetresPerSecondLon(centre.y) / 3600.0 / 2.0;
  const double hh = groundHeight / MetresPerSecondLat(centre.y) / 3600.0 / 2.0;
  corners = ImageCorners{FPOINT{centre.x - hw, centre.y - hh}, FPOINT{centre.x - hw, centre.y + hh},
                         FPOINT{centre.x + hw, centre.y + hh}, FPOINT{centre.x + hw, centre.y - hh}};
  return true;
}
