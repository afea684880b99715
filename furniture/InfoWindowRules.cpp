/*
 * Answers the questions an information window asks before and while it is shown: its format, size,
 * position, text style and photo. The format functions all read one table through InfoFormatOf,
 * the placement functions are pure arithmetic on corners, and LoadInfoPhoto alone touches files or
 * the network.
 */
#include "furniture/InfoWindowRules.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "common/PathUtil.h"
#include "fielddata/ExifInfo.h"
#include "raster/Ras.h"

namespace {

// Row n - 1 belongs to format n, so the order of the rows is part of the meaning.
constexpr InfoFormatRow kFormats[kInfoFormatCount] = {
    {"表示 1：　標準", true, true, true, false, 46, 80, 70},
    {"表示 2：　タイトルと画像（内容）", true, false, false, false, 20, 42, 42},
    {"表示 3：　画像または内容", false, false, false, false, 0, 20, 20},
    {"表示 4：　タイトルと画像と内容", true, false, false, true, 38, 42, 62},
    {"表示 5：　画像と内容", false, false, false, true, 18, 24, 32},
};

constexpr int kSides[] = {360, 180, 90, 45};
constexpr int kMediumSize = 1;

// The cascade of one click and the step of "open all" past a window already there.
constexpr int kClickStepX = 5;
constexpr int kClickStepY = 16;
constexpr int kOpenAllStepX = 4;
constexpr int kOpenAllStepY = 6;

// Exif orientations that the window turns upright.
constexpr std::uint32_t kOrientationClockwise = 6;
constexpr std::uint32_t kOrientationCounterClockwise = 8;
constexpr int kTurnableBits = 24;

bool IsJpegSignature(std::span<const std::uint8_t> head) {
  // The size is tested first, so an empty or one-byte input is simply not a JPEG.
  return head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8;
}

bool FileIsJpeg(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::uint8_t head[2] = {0, 0};
  const std::size_t n = std::fread(head, 1, 2, f);
  std::fclose(f);
  return IsJpegSignature(std::span<const std::uint8_t>(head, n));
}

// A photo's Exif counts only with a position: without one the picture stays as stored.
void TurnUpright(ExifInfo& exif, ResultCode read, Ras& photo) {
  // Any result but success, including the initial kResultNoExif, leaves the picture as stored, as
  // does a bitmap of another depth.
  if (read != kResultSuccess || photo.Bitmap().BitsPerPixel() != kTurnableBits) return;
  if (exif.orientation == kOrientationClockwise) photo.RotateQuarter(false);
  if (exif.orientation == kOrientationCounterClockwise) photo.RotateQuarter(true);
}

}  // namespace

const InfoFormatRow& InfoFormatOf(int format) {
  return kFormats[format >= 1 && format <= kInfoFormatCount ? format - 1 : 0];
}

int EffectiveInfoFormat(int format, bool hasPhoto, bool hasContents) {
  // Only formats 4 and 5 ever change; 1 to 3 pass through whatever the object has.
  if (hasPhoto && hasContents) return format;
  if (format == 4) return 2;
  if (format == 5) return 3;
  return format;
}

int HeightAfterFormatChange(int height, int from, int to) {
  // Keeps the body's height: a window 300 high going from format 1 to 3 becomes 300 + 0 - 46 =
  // 254.
  return height + InfoFormatOf(to).heightOverhead - InfoFormatOf(from).heightOverhead;
}

int InfoWindowSide(int sizeIndex) { return kSides[sizeIndex >= 0 && sizeIndex <= 3 ? sizeIndex : kMediumSize]; }

POINT ClickCascadeCorner(POINT q, int i, POINT limit) {
  // Each axis is held at the limit on its own, so a later window can stop moving right and still
  // step down.
  return {std::min(q.x + kClickStepX * i, limit.x), std::min(q.y + kClickStepY * i, limit.y)};
}

POINT OpenAllCorner(POINT q, const std::vector<POINT>& windowCorners, POINT limit) {
  auto occupied = [&windowCorners](const POINT& p) {
    return std::any_of(windowCorners.begin(), windowCorners.end(),
                       [&p](const POINT& c) { return c.x == p.x && c.y == p.y; });
  };
  // Each step moves q strictly right and down, so a listed corner can match only once and the loop
  // must end. With windows at (100, 100) and (104, 106), a start at (100, 100) yields (108, 112).
  while (occupied(q)) {
    q.x += kOpenAllStepX;
    q.y += kOpenAllStepY;
    // Both axes must have reached the limit to stop here; past it on one axis alone, the search
    // goes on.
    if (q.x >= limit.x && q.y >= limit.y) break;
  }
  return {std::min(q.x, limit.x), std::min(q.y, limit.y)};
}

FontInfo InfoWindowDefaultStyle(bool enlarged) {
  FontInfo style;
  style.font = LogFont{};
  style.font.height = enlarged ? 80 : -14;
  style.font.weight = 400;
  style.font.charSet = 128;
  style.font.faceName = "ＭＳ Ｐゴシック";
  style.textColor = 0;
  style.backColor = 0xFFFFFF;
  style.backMode = FontInfo::kBackOpaque;
  style.horzPlace = 0;
  style.vertPlace = 0;
  return style;
}

bool LoadInfoPhoto(const std::string& imageFile, Ras& photo) {
  // Emptied first, and again on each failure below, so a false return never leaves an earlier
  // picture behind.
  photo.FreeImage();
  if (imageFile.empty()) return false;
  ExifInfo exif;
  ResultCode exifRead = kResultNoExif;
  if (IsHttpUrl(imageFile)) {
    std::vector<std::uint8_t> bytes;
    if (photo.DownloadImage(imageFile, &bytes) != kResultSuccess) {
      photo.FreeImage();
      return false;
    }
    // The Exif is read from the bytes already downloaded, judged by signature rather than by the
    // name in the address.
    if (IsJpegSignature(bytes)) exifRead = exif.ReadJpegBytes(bytes);
  } else {
    if (photo.Load(imageFile) != kResultSuccess) {
      photo.FreeImage();
      return false;
    }
    if (FileIsJpeg(imageFile)) exifRead = exif.ReadJpeg(imageFile);
  }
  // A load that reports success but yields no pixels counts as a failure.
  if (photo.Bitmap().Width() <= 0 || photo.Bitmap().Height() <= 0) {
    photo.FreeImage();
    return false;
  }
  TurnUpright(exif, exifRead, photo);
  return true;
}
