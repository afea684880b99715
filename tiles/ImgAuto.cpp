/*
 * Places a web map tile on the map and makes the plain bitmap that stands for a tile without data.
 * RasManager fills the bitmap first, by decoding or with the placeholder, and then calls
 * SetTilePosition, which relies on the coordinate kind chosen in the constructor.
 */
#include "tiles/ImgAuto.h"

#include <cstdio>

#include "common/CoordinateCodes.h"
#include "common/WebMercator.h"

namespace {
// Ivory: a tile without data is told from a white map sheet.
constexpr std::uint8_t kPlaceholderRed = 255;
constexpr std::uint8_t kPlaceholderGreen = 255;
constexpr std::uint8_t kPlaceholderBlue = 240;
constexpr int kPlaceholderSize = 32;
}  // namespace

ImgAuto::ImgAuto(int layerIndex_, int zoom_, bool webMercator, int imageFormat_)
    : zoom(zoom_), imageFormat(imageFormat_), layerIndex(layerIndex_) {
  if (webMercator) SetCoordinateKind(kCoordWebMercator);
}

void ImgAuto::SetTilePosition(const std::string& path, int column_, int row_, const FRECT& box) {
  SetPathName(path);
  char label[64];
  // Zoom 5, column 28 and row 12 give "5/28/12".
  std::snprintf(label, sizeof label, "%d/%d/%d", zoom, column_, row_);
  SetLabel(label);
  column = column_;
  row = row_;
  FRECT extent = box;
  if (CoordinateKind() == kCoordWebMercator) LonLatRectToMercator(box, extent);
  SetExtent(extent);
  // The corners run from lower left over upper left and upper right to lower right.
  SetCorners({{{extent.xmin, extent.ymin}, {extent.xmin, extent.ymax},
               {extent.xmax, extent.ymax}, {extent.xmax, extent.ymin}}});
  SetLightenLevel(Display().tone);
  ComputePixelScale();
}

bool ImgAuto::MakePlaceholder() {
  CDib& dib = Bitmap();
  if (!dib.Create(kPlaceholderSize, kPlaceholderSize, 24)) return false;
  const int stride = dib.Stride();
  for (int y = 0; y < kPlaceholderSize; ++y) {
    // Rows are reached through the stride, not 3 * 32 bytes, so that padding at a row's end would
    // be skipped.
    std::uint8_t* p = dib.Pixels().data() + y * stride;
    for (int x = 0; x < kPlaceholderSize; ++x) {
      p[3 * x] = kPlaceholderBlue;
      p[3 * x + 1] = kPlaceholderGreen;
      p[3 * x + 2] = kPlaceholderRed;
    }
  }
  return true;
}
