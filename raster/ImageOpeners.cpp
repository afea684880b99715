/*
 * Loads raster pixels from a file or a download and settles where on the map they lie. The openers
 * for ImgNrm give the image an axis-parallel extent and compute the pixel scale once pixels and
 * extent are both in place; those for ImgMap give it four corners and end in FinishPlacedImage.
 * Where several sources of a place exist they are tried in a fixed order, and a missing one leads
 * on to the next. kResultReported covers faults already shown to the user and also a cancelled or
 * unavailable dialog, so the caller has nothing more to say. The remembered scale question is the
 * state that outlives a call.
 */
#include "raster/ImageOpeners.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "common/CsvFields.h"
#include "common/DataKinds.h"
#include "common/Dms.h"
#include "common/MeshCode.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/SheetTables.h"
#include "common/TFile.h"
#include "common/WebMercator.h"
#include "platform/TextCodec.h"
#include "raster/ImagePositions.h"
#include "raster/ImgMap.h"
#include "raster/ImgNrm.h"
#include "raster/TiffGeoInfo.h"
#include "raster/TiffInfo.h"

namespace {

constexpr const char* kTiltMessage = "%s\nこの画像は傾きがありますが無視されます。";
constexpr const char* kNotGeographicMessage = "経緯度座標系以外のワールドファイルを利用できません。";
constexpr const char* kNotGeographicTiffMessage = "経緯度座標系以外のGeoTIFFファイルを利用できません。";
constexpr const char* kNoWorldFile = "%s\nワールドファイルを開けません。";
constexpr const char* kBadWorldFile = "%s\nサポートしていないワールドファイルです。";
constexpr const char* kBadWatchizuName =
    "%s\nファイル名が不正です。\n「ウォッちず」のファイル名として解釈できません。\n";
constexpr const char* kBadGsiTileName =
    "%s\nファイル名が不正です。\n「地理院地図」のファイル名として解釈できません。\n";
constexpr const char* kBadReliefName =
    "%s　ファイル名が不正です。\n25000段彩・陰影画像（日本地図センター）のファイル名は、先頭６文字が２次メッシュコードであることを想定しています。\n";

// The first-order mesh codes of the 1:200,000 sheets and the second-order codes of the
// 1:25,000 sheets a normalised image's title may give.
constexpr long long kFirstOrderLow = 3001, kFirstOrderHigh = 6999;
constexpr long long kSecondOrderLow = 300001, kSecondOrderHigh = 699999;

// Map-viewer names: the south-west corner in hundredths of a second, 30 seconds each way;
// or a third-order mesh code with margins.
constexpr std::size_t kCornerTitleMin = 16;
constexpr int kCornerDigits = 8;
// 3600 seconds of 100 hundredths each: 48960000 is 136 degrees.
constexpr double kHundredthsPerDegree = 360000.0;
constexpr double kWatchizuSide = 1.0 / 120.0;
// The margins are all measured from the south-west corner of the cell, not from its far corner, so
// the extent is 0.0725 degrees wide and about 0.0517 high.
constexpr double kMeshMarginSouthWest = 0.005;
constexpr double kMeshMarginEast = 0.0675;
constexpr double kMeshMarginNorth = 7.0 / 150.0;

// Second- and third-order mesh cells.
constexpr double kMesh2Width = 0.125, kMesh2Height = 1.0 / 12.0;
// 90 by 60 seconds, which is two third-order cells (45 by 30 seconds) each way.
constexpr double kMesh3FrameWidth = 0.025, kMesh3FrameHeight = 1.0 / 60.0;

// The shortest folder that can hold a layer, a zoom and a column is "std/0/0/", eight characters
// with the closing separator.
constexpr std::size_t kGsiFolderMin = 8;
constexpr const char* kGsiLayers[] = {"std", "pale", "seamlessphoto"};

// The relief sheet description: its header (30 bytes in the file's code page) and fields.
constexpr std::string_view kReliefHeader = "２次メッシュ,１次メッシュ,図名";
// In code page 932 the 14 full-width characters take two bytes each and the two commas one: 28 + 2
// = 30.
constexpr std::size_t kReliefHeaderBytes = 30;
constexpr std::size_t kReliefLineBytes = 1000;
constexpr int kReliefFields = 35;
// Above the expected 35, so that a line with a few fields too many shows a different count and is
// refused.
constexpr int kReliefMaxFields = 40;
constexpr int kReliefName = 2, kReliefNorth = 17, kReliefEast = 26, kReliefSouth = 29, kReliefWest = 30;
constexpr std::size_t kReliefMeshChars = 6;

// ext must be given in lower case with its dot, because only the path's side is folded.
bool HasExtension(const std::string& path, std::string_view ext) {
  const std::string e = GetExtensionPart(path);
  if (e.size() != ext.size()) return false;
  for (std::size_t i = 0; i < e.size(); ++i) {
    // The cast matters for UTF-8 names: a negative char passed to tolower is undefined behaviour.
    if (std::tolower(static_cast<unsigned char>(e[i])) != ext[i]) return false;
  }
  return true;
}

// An all-zero FRECT is the sign for "no place" here, and a zero width is how it is recognised.
bool HasWidth(const FRECT& r) { return r.xmax - r.xmin != 0.0; }

FRECT SheetExtent(const PackedSheetRecord& sheet) {
  return FRECT{PackedDmsToDegrees(sheet.swLon), PackedDmsToDegrees(sheet.swLat), PackedDmsToDegrees(sheet.neLon),
               PackedDmsToDegrees(sheet.neLat)};
}

// The extent of the 1:200,000 or 1:25,000 sheet a title names by its mesh code.
bool SheetExtentOfTitle(const std::string& title, FRECT& extent) {
  // The two ranges do not overlap, so at most one table is searched: 5339 goes to the 1:200,000
  // sheets, 533945 to the 1:25,000 ones. A code within a range may still have no sheet, which
  // leaves the pointer null.
  const long long code = ReadLeadingInteger(title);
  const PackedSheetRecord* sheet = nullptr;
  // The range test comes before the narrowing cast, so a long number in a title cannot wrap round
  // into a valid code.
  if (code >= kFirstOrderLow && code <= kFirstOrderHigh) sheet = FindSheet200000(static_cast<std::int32_t>(code));
  if (code >= kSecondOrderLow && code <= kSecondOrderHigh) sheet = FindSheet25000(static_cast<std::int32_t>(code));
  if (sheet == nullptr) return false;
  extent = SheetExtent(*sheet);
  return true;
}

// The map-viewer extent of a title, steps 4 and 5 of the opener: the corner pair when the
// title is long enough and it counts, else a third-order mesh code.
FRECT WatchizuTitleExtent(const std::string& title) {
  if (title.size() >= kCornerTitleMin) {
    // The ninth character, between the two numbers, is skipped unread. "48960000_12870000" gives
    // longitude 136.0 and latitude 35.75, so the extent runs to about 136.00833 and 35.75833.
    const double lon = ParseFixedInt(title, kCornerDigits) / kHundredthsPerDegree;
    const double lat = ParseFixedInt(std::string_view(title).substr(kCornerDigits + 1), kCornerDigits) /
                       kHundredthsPerDegree;
    if (lon >= 120 && lon <= 155 && lat >= 20 && lat <= 46) {
      return FRECT{lon, lat, lon + kWatchizuSide, lat + kWatchizuSide};
    }
  }
  // Only a title of digits alone is a mesh code: the corner names that did not count would
  // otherwise read as codes by their first digits.
  if (title.empty() || title.size() > 9 ||
      !std::all_of(title.begin(), title.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return FRECT{};
  }
  double lat = 0.0, lon = 0.0;
  const long long code = ReadLeadingInteger(title);
  // At most nine digits get this far, and 999999999 fits an int, so the cast loses nothing.
  if (Mesh3ToLatLon(static_cast<int>(code), lat, lon)) {
    return FRECT{lon - kMeshMarginSouthWest, lat - kMeshMarginSouthWest, lon + kMeshMarginEast, lat + kMeshMarginNorth};
  }
  return FRECT{};
}

// The extent the title of an own raster file gives the frame overlay; false for other titles.
bool OwnRasterTitleExtent(const std::string& title, FRECT& extent) {
  double lat = 0.0, lon = 0.0;
  // Both forms keep the second-order code in their last six characters: "533945" and "s533945"
  // read alike.
  if (title.size() == 6 || (title.size() == 7 && title[0] == 's')) {
    const long long code = ReadLeadingInteger(std::string_view(title).substr(title.size() - 6));
    if (!Mesh2ToLatLon(static_cast<int>(code), lat, lon)) return false;
    extent = FRECT{lon, lat, lon + kMesh2Width, lat + kMesh2Height};
    return true;
  }
  if (title.size() == 10) {
    // The first character is skipped and the last digit dropped, leaving the eight digits of a
    // third-order code: "a533945671" is read as 533945671 and becomes 53394567.
    const long long code = ReadLeadingInteger(std::string_view(title).substr(1, 9)) / 10;
    if (!Mesh3ToLatLon(static_cast<int>(code), lat, lon)) return false;
    extent = FRECT{lon, lat, lon + kMesh3FrameWidth, lat + kMesh3FrameHeight};
    return true;
  }
  return false;
}

// Tells why the world file of the image at path, read with result r, cannot place it.
void ShowWorldFileFault(ResultCode r, const std::string& path) {
  if (r == kResultRotatedWorldFile) {
    ShowWarning(kRotatedWorldFileMessage, path.c_str());
  } else {
    ShowWarning(r == kResultCannotOpen ? kNoWorldFile : kBadWorldFile, path.c_str());
  }
}

// The own position file or else the world file of an image that finds its place by itself:
// kResultSuccess with the corners set; kResultCannotOpen when neither exists; kResultReported
// when a world file exists that cannot place the image (said to the user): such an image
// stays closed rather than being put where the file does not say.
ResultCode ReadOwnOrWorldPosition(Ras& image, const std::string& path) {
  // A position file that cannot be used, for whatever reason, is passed over without a message and
  // the world file gets its turn.
  if (image.ReadPositionFile() == kResultSuccess) return kResultSuccess;
  const ResultCode world = image.ReadWorldFile(path);
  // kResultCannotOpen goes back without a message because the caller may still have other sources
  // to try.
  if (world == kResultSuccess || world == kResultCannotOpen) return world;
  ShowWorldFileFault(world, path);
  return kResultReported;
}

}  // namespace

// Sources are tried in this order: the own raster's content, position or world file, GeoTIFF tags,
// the mesh code in the title, corners typed by the user. The flag placed closes the later ones. A
// world file not in degrees is warned about and the search goes on, whereas GeoTIFF tags not in
// degrees end the opening.
ResultCode OpenNormalizedImage(ImgNrm& image, const std::string& path, const ImagePlacementHooks* hooks) {
  if (image.BeginOpening(path) != kResultSuccess) return kResultDecoderFailed;
  bool placed = false;
  if (HasExtension(path, ".vlr")) {
    if (ResultCode r = image.ReadOwnRaster(path); r != kResultSuccess) return r;
    placed = true;
  } else {
    if (ResultCode r = image.Load(path); r != kResultSuccess) return r;
    // Load names the image by its path: the layer keeps the name of the common start.
    image.SetDisplayName(GetFileNamePart(path));
  }
  // An own raster brings its place with it and skips the side files; kResultCannotOpen makes both
  // tests below fail.
  const ResultCode position = placed ? kResultCannotOpen : ReadOwnOrWorldPosition(image, path);
  if (position == kResultReported) return kResultReported;
  if (position == kResultSuccess) {
    if (AreGeographicCorners(image.Corners())) {
      // Tilt does not stop the opening: the user is told, and the corners are then reduced to an
      // extent without rotation.
      if (image.IsTilted()) ShowWarning(kTiltMessage, path.c_str());
      image.ExtentFromCorners();
      placed = true;
    } else {
      ShowWarning("%s", kNotGeographicMessage);
    }
  }
  if (!placed) {
    TiffGeoInfo geo;
    if (geo.Read(path) == kResultSuccess) {
      // Metres taken for degrees would clamp the image towards a pole.
      if (!AreAllCornersGeographic(geo.corners)) {
        ShowWarning("%s", kNotGeographicTiffMessage);
        return kResultReported;
      }
      image.SetCorners(geo.corners);
      if (image.IsTilted()) ShowWarning(kTiltMessage, path.c_str());
      image.ExtentFromCorners();
      placed = true;
    }
  }
  if (!placed) {
    FRECT extent{};
    // Cleared first, so that the xmin test below finds zero when the title names no sheet,
    // whatever extent the image held before.
    image.SetExtent(extent);
    if (SheetExtentOfTitle(GetFileTitlePart(path), extent)) {
      image.SetExtent(extent);
      image.SetCorners({FPOINT{extent.xmin, extent.ymin}, FPOINT{extent.xmin, extent.ymax},
                        FPOINT{extent.xmax, extent.ymax}, FPOINT{extent.xmax, extent.ymin}});
    }
    // A zero xmin means that the title gave no sheet. The user is then the last resort, and
    // without both hooks the image stays closed.
    if (image.Extent().xmin == 0.0) {
      if (hooks == nullptr || !hooks->placementRect || !hooks->editCorners) return kResultReported;
      // The dialog needs corners to start from, so the image is first fitted to the view.
      image.FitToView(hooks->placementRect(image.Bitmap().Width(), image.Bitmap().Height()));
      // A fresh image has nothing unsaved: the typed corners are its first place.
      image.SetEditCount(0);
      image.SetDataKind(kDataKindNormalisedImages);
      if (!hooks->editCorners(image)) return kResultReported;
    }
  }
  image.ComputePixelScale();
  if (image.Bitmap().BitsPerPixel() == 1 || image.Bitmap().BitsPerPixel() == 8) image.SaveOriginalPalette();
  return kResultSuccess;
}

// Bytes already fetched take precedence, and reference then only names the image. Otherwise an
// http address is downloaded and anything else is opened as a file.
ResultCode OpenOverlayImageInBox(ImgNrm& image, const std::string& reference, const FRECT& extent,
                                 std::vector<std::uint8_t>* fetched) {
  const ResultCode read = fetched != nullptr ? LoadDownloadedImage(image, *fetched)
                          : IsHttpUrl(reference) ? image.DownloadImage(reference)
                                                 : image.Load(reference);
  if (read != kResultSuccess) return read;
  // Set after the read, because loading names the image by the file it came from, which for
  // downloaded bytes is a temporary one.
  image.SetPathName(reference);
  // The position file shares the reference's name: "map.png" gives "map.imw".
  image.SetPositionPath(ReplaceExtension(reference, ".imw"));
  image.SetExtent(extent);
  image.ComputePixelScale();
  if (image.Bitmap().BitsPerPixel() == 1 || image.Bitmap().BitsPerPixel() == 8) image.SaveOriginalPalette();
  return kResultSuccess;
}

bool GetWatchizuImageExtent(const std::string& path, FRECT& extent) {
  // Cleared at once, so that an early false return leaves an extent without width.
  extent = FRECT{};
  const std::string title = GetFileTitlePart(path);
  if (HasExtension(path, ".vlr")) {
    // A title that gives the place saves opening the file. The header is read only when it does
    // not, and the depth test belongs to that route alone.
    if (!OwnRasterTitleExtent(title, extent)) {
      OwnRasterHeader header;
      if (ReadOwnRasterHeader(path, header) != kResultSuccess) return false;
      if (header.bitsPerPixel != 8 && header.bitsPerPixel != 24) return false;
      extent = header.extent;
    }
  } else {
    int bits = 0;
    if (Ras::ReadImageInfo(path, nullptr, nullptr, &bits, nullptr) != kResultSuccess || bits != 24) return false;
    extent = WatchizuTitleExtent(title);
  }
  return HasWidth(extent);
}

ResultCode OpenWatchizuImage(ImgNrm& image, const std::string& path) {
  int bits = 0;
  if (Ras::ReadImageInfo(path, nullptr, nullptr, &bits, nullptr) != kResultSuccess) return kResultDecoderFailed;
  if (bits != 8 && bits != 24) return kResultBadFormat;
  image.SetPathName(path);
  image.SetDisplayName(GetFileNamePart(path));
  ResultCode result = kResultSuccess;
  if (HasExtension(path, ".vlr")) {
    result = image.ReadOwnRaster(path);
  } else {
    // The name is judged before any pixels are decoded, so a file with an unusable name is turned
    // down early and with its own message.
    const FRECT extent = WatchizuTitleExtent(GetFileTitlePart(path));
    image.SetExtent(extent);
    if (!HasWidth(extent)) {
      ShowWarning(kBadWatchizuName, path.c_str());
      return kResultReported;
    }
    // Whatever the extension says, the pixels are read as PNG.
    result = image.ReadPng(path);
  }
  if (result != kResultSuccess) return result;
  // A read that succeeds but leaves no bitmap counts as a decoder failure.
  if (image.Bitmap().IsEmpty()) return kResultDecoderFailed;
  image.ComputePixelScale();
  return kResultSuccess;
}

// The result has three cases: false for a path of another kind, with extent untouched; true with
// an empty extent for a known layer whose numbers name no tile; true with a real extent.
// OpenGsiTileImage shows its message for the second case only.
bool ParseGsiTilePath(const std::string& path, FRECT& extent) {
  std::string folder = GetFolderPart(path);
  if (folder.size() < kGsiFolderMin) return false;
  std::vector<std::string> parts;
  std::string part;
  for (char c : folder) {
    // Both separators split the path. A leading or doubled one adds an empty part, which does no
    // harm at the front because only the last three parts are read.
    if (c == '/' || c == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  if (parts.size() < 3) return false;
  // Counted from the end, so the depth of the tree above does not matter:
  // ".../std/15/29105/12903.png" gives layer std, zoom 15, column 29105, and the row comes from
  // the file title.
  const std::string& layer = parts[parts.size() - 3];
  bool known = false;
  for (const char* name : kGsiLayers) known = known || layer == name;
  if (!known) return false;
  const long long zoom = ReadLeadingInteger(parts[parts.size() - 2]);
  const long long column = ReadLeadingInteger(parts.back());
  const long long row = ReadLeadingInteger(GetFileTitlePart(path));
  // The zoom limits must be tested before the shifts, since shifting by a negative or too large
  // count is undefined. A zoom of at most 30 also keeps column + 1 and row + 1 within an int
  // below.
  if (zoom < 0 || zoom > 30 || column < 0 || row < 0 || column >= (1LL << zoom) || row >= (1LL << zoom)) {
    // Outside the zoom's tile grid the path names no tile.
    extent = FRECT{};
    return true;
  }
  const int z = static_cast<int>(zoom);
  // Rows are counted from the north, so the south edge of a tile is the top edge of row + 1. Zoom
  // 1, column 1, row 0 spans longitudes 0 to 180 and latitudes 0 to about 85.05.
  extent = FRECT{TileXToLon(static_cast<int>(column), z), TileYToLat(static_cast<int>(row) + 1, z),
                 TileXToLon(static_cast<int>(column) + 1, z), TileYToLat(static_cast<int>(row), z)};
  return true;
}

ResultCode OpenGsiTileImage(ImgNrm& image, const std::string& path) {
  image.SetExtent(FRECT{});
  FRECT extent{};
  if (!ParseGsiTilePath(path, extent)) return kResultBadFormat;
  if (!HasWidth(extent)) {
    ShowWarning(kBadGsiTileName, path.c_str());
    return kResultReported;
  }
  // Any extension other than .png is read as JPEG.
  const ResultCode read = HasExtension(path, ".png") ? image.ReadPng(path) : image.ReadJpeg(path);
  if (read != kResultSuccess) return read;
  if (image.Bitmap().IsEmpty()) return kResultDecoderFailed;
  // Set only after the pixels are in, so a failed read leaves the image with the empty extent
  // given at the start.
  image.SetExtent(extent);
  image.SetPathName(path);
  image.SetDisplayName(GetFileNamePart(path));
  image.ComputePixelScale();
  return kResultSuccess;
}

// The image's path name must be set beforehand, as OpenReliefImage does. Only the header and the
// one line after it are read, so a file describes a single sheet.
ResultCode ReadReliefSheetCsv(ImgNrm& image) {
  TFile text;
  if (ResultCode r = text.Load(image.PathName()); r != kResultSuccess) return r;
  std::string header;
  std::string line;
  if (!text.ReadLine(header, kReliefLineBytes) || !text.ReadLine(line, kReliefLineBytes)) return kResultBadFormat;
  // The comparison is on raw bytes before decoding and covers just the first three column titles;
  // the rest of the header may differ.
  if (header.compare(0, kReliefHeaderBytes, platform::Cp932FromUtf8(kReliefHeader)) != 0) return kResultBadFormat;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  std::vector<std::string> fields;
  // Decoded before splitting, so the label taken from the fields is UTF-8 like the other names.
  if (SplitCsvLine(platform::Utf8FromCp932(line), kReliefMaxFields, fields) != kReliefFields) return kResultBadFormat;
  image.SetLabel(fields[kReliefName]);
  // FRECT takes west, south, east, north, which is not the order of the columns in the file.
  image.SetExtent(FRECT{ParseDmsPacked(fields[kReliefWest]), ParseDmsPacked(fields[kReliefSouth]),
                        ParseDmsPacked(fields[kReliefEast]), ParseDmsPacked(fields[kReliefNorth])});
  return kResultSuccess;
}

ResultCode OpenReliefImage(ImgNrm& image, const std::string& path) {
  image.SetPathName(path);
  if (!HasExtension(path, ".csv")) {
    // Checked before the name, so that a file that is no image fails as such instead of bringing
    // up the message about its name.
    if (Ras::ReadImageInfo(path, nullptr, nullptr, nullptr, nullptr) != kResultSuccess) return kResultDecoderFailed;
    // The remainder by 2^31 brings a title of many digits within 32 bits before the cast;
    // six-digit codes pass unchanged.
    const PackedSheetRecord* sheet =
        FindSheet25000(static_cast<std::int32_t>(ReadLeadingInteger(GetFileTitlePart(path)) % (1LL << 31)));
    if (sheet == nullptr) {
      ShowWarning(kBadReliefName, path.c_str());
      return kResultReported;
    }
    if (ResultCode r = image.Load(path); r != kResultSuccess) return r;
    image.SetExtent(SheetExtent(*sheet));
    image.SetDisplayName(GetFileNamePart(path));
  } else {
    if (ResultCode r = ReadReliefSheetCsv(image); r != kResultSuccess) return r;
    // The picture lies beside the description under the first six characters of its title:
    // "533945_a.csv" leads to "533945.png".
    const std::string mesh = GetFileTitlePart(path).substr(0, kReliefMeshChars);
    const std::string png = GetFolderPart(path) + mesh + ".png";
    std::string resolution = image.Resolution();
    ResultCode r = ReadPngInfo(png, nullptr, nullptr, nullptr, &resolution);
    if (r == kResultSuccess) {
      image.SetResolution(resolution);
      r = image.ReadPng(png);
    }
    if (r != kResultSuccess) {
      // Shown here because the failing file is the PNG, while the caller knows only the CSV path
      // the user chose.
      ShowFileError(r, png);
      return kResultReported;
    }
    // Uses the label that ReadReliefSheetCsv stored, so it has to come after that call.
    image.SetDisplayName(mesh + "（" + image.Label() + "）");
  }
  if (image.Bitmap().IsEmpty()) return kResultDecoderFailed;
  image.ComputePixelScale();
  return kResultSuccess;
}

// --- Images the user places ---------------------------------------------------------------------

namespace {

constexpr const char* kNoPositionFile = "Vandrelokで作成した画像位置設定ファイルがありません。";

// 16-bit bitmaps are among those refused.
bool IsDrawableDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// The common end: the extent from the corners and the palette kept aside for recolouring.
ResultCode FinishPlacedImage(ImgMap& image) {
  image.CalcExtent();
  const int bits = image.Bitmap().BitsPerPixel();
  if (bits == 1 || bits == 8) image.SaveOriginalPalette();
  return kResultSuccess;
}

// The leading number of a resolution text such as "400dpi"; 0 when it does not end so.
int DpiOfResolution(const std::string& text) {
  // At least three characters must stand before the ending: "400dpi" gives 400, while "72dpi" has
  // five characters and gives 0.
  if (text.size() <= 5) return 0;
  std::string tail = text.substr(text.size() - 3);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (tail != "dpi") return 0;
  return static_cast<int>(ReadLeadingInteger(text));
}

}  // namespace

// Returned by reference, so what PlaceByScale or the dialog writes into it becomes the suggestion
// for the next image.
ScaleQuestion& RememberedScaleQuestion() {
  static ScaleQuestion question;
  return question;
}

bool PlaceByScale(ImgMap& image, const PlacedImageHooks& hooks) {
  if (!hooks.askScale || !hooks.viewCentre) return false;
  ScaleQuestion& question = RememberedScaleQuestion();
  // A resolution found in the image replaces the remembered one; an image without it keeps the
  // last value used.
  if (const int dpi = DpiOfResolution(image.Resolution()); dpi > 0) question.dpi = dpi;
  if (!hooks.askScale(question)) return false;
  ScalePlacement placement;
  placement.scaleDenominator = question.scale;
  placement.dotsPerInch = question.dpi;
  // A zone left over from an earlier answer must not count when geographic placement is chosen; 0
  // makes CornersByScale work in degrees.
  placement.planeZone = question.coordSystem == 1 ? question.zone : 0;
  ImageCorners corners{};
  if (!CornersByScale(placement, image.Bitmap().Width(), image.Bitmap().Height(), hooks.viewCentre(), corners)) {
    return false;
  }
  image.SetCorners(corners);
  // The place now differs from what any file holds, so it counts as an unsaved edit.
  image.AddEdits(1);
  return true;
}

ResultCode OpenPlacedImage(ImgMap& image, const std::string& path, const PlacedImageHooks* hooks, int mode) {
  if (ResultCode r = image.BeginOpening(path); r != kResultSuccess) return kResultDecoderFailed;
  if (ResultCode r = image.Load(path); r != kResultSuccess) return r;
  image.SetDisplayName(GetFileNamePart(path));
  if (image.Bitmap().IsEmpty() || !IsDrawableDepth(image.Bitmap().BitsPerPixel())) return kResultBadFormat;
  // Gives false when there is no view to ask, which callers turn into kResultReported.
  auto fit = [&] {
    if (hooks == nullptr || !hooks->placementRect) return false;
    image.FitToView(hooks->placementRect(image.Bitmap().Width(), image.Bitmap().Height()));
    return true;
  };
  switch (mode) {
    case kPlaceFitToView:
      if (!fit()) return kResultReported;
      break;
    case kPlaceByPositionFile:
      if (image.ReadPositionFile() != kResultSuccess) {
        ShowWarning("%s", kNoPositionFile);
        return kResultReported;
      }
      break;
    case kPlaceByScale:
      if (hooks == nullptr || !PlaceByScale(image, *hooks)) return kResultReported;
      break;
    // Only a missing position and world file leads on to the GeoTIFF tags, and only unreadable
    // tags lead on to the view. Corners not in degrees end the opening, unlike in
    // OpenNormalizedImage, where a world file of that sort is passed over.
    default: {
      const ResultCode position = ReadOwnOrWorldPosition(image, path);
      if (position == kResultReported) return kResultReported;
      if (position == kResultSuccess) {
        if (!AreGeographicCorners(image.Corners())) {
          ShowWarning("%s", kNotGeographicMessage);
          return kResultReported;
        }
      } else if (TiffGeoInfo geo; geo.Read(path) == kResultSuccess) {
        if (!AreAllCornersGeographic(geo.corners)) {
          ShowWarning("%s", kNotGeographicTiffMessage);
          return kResultReported;
        }
        image.SetCorners(geo.corners);
      } else if (!fit()) {
        return kResultReported;
      }
      break;
    }
  }
  return FinishPlacedImage(image);
}

ResultCode OpenPlaneImage(ImgMap& image, const std::string& path, int zone) {
  if (ResultCode r = Ras::ReadImageInfo(path, nullptr, nullptr, nullptr, nullptr); r != kResultSuccess) return r;
  if (ResultCode r = image.Load(path); r != kResultSuccess) return r;
  if (image.Bitmap().IsEmpty() || !IsDrawableDepth(image.Bitmap().BitsPerPixel())) return kResultBadFormat;
  image.BeginOpening(path);
  const ResultCode world = image.ReadWorldFile(path);
  // A missing world file is also reported here, because this opener has no other source for the
  // place.
  if (world != kResultSuccess) {
    ShowWorldFileFault(world, path);
    return kResultReported;
  }
  // The conversion works on a copy, and the image receives the result only after it has passed as
  // degrees.
  ImageCorners corners = image.Corners();
  if (!PlaneCornersToDegrees(corners, zone)) return kResultBadFormat;
  // Plane coordinates far beyond the zone convert to no place on earth.
  if (!AreAllCornersGeographic(corners)) {
    ShowWarning(kBadWorldFile, path.c_str());
    return kResultReported;
  }
  image.SetCorners(corners);
  image.LockPosition();
  image.SetPlaneZone(zone);
  return FinishPlacedImage(image);
}

ResultCode OpenOverlayImage(ImgMap& image, const std::string& reference, const std::array<FPOINT, 4>& corners,
                                 std::vector<std::uint8_t>* fetched) {
  const ResultCode read = fetched != nullptr ? LoadDownloadedImage(image, *fetched)
                          : IsHttpUrl(reference) ? image.DownloadImage(reference)
                                                 : image.Load(reference);
  if (read != kResultSuccess) return read;
  image.SetPathName(reference);
  image.SetPositionPath(ReplaceExtension(reference, ".imw"));
  // Must follow the read and precede FinishPlacedImage, which derives the extent from these
  // corners.
  image.SetCorners(corners);
  return FinishPlacedImage(image);
}
