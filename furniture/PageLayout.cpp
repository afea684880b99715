/*
 * Works out where a map, one page of a larger map or a screen picture falls on a printed sheet,
 * composes a page in strips, and writes the index map of page frames. The layout functions only
 * calculate: they take sheet size and margins in device pixels and return rectangles, with a
 * transform for maps. ComposeInBands draws through a callback into one off-screen picture per
 * strip from PageBands and copies each to the target. WriteIndexMap builds both its files in
 * memory before writing either.
 */
#include "furniture/PageLayout.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/FileUtil.h"
#include "common/Numbers.h"
#include "platform/Dc.h"
#include "platform/TextCodec.h"

namespace {

// The system's own text files end their lines as the platform they came from did.
constexpr const char* kLineEnd = "\r\n";

// The index map's attribute CSV: the user layer's header and the look of every page frame
// (light grey display colour, fill code 7, red border of style 2).
constexpr const char* kIndexCsvHeader =
    "UserID,タイトル,登録日,登録者,キーワード,内容,画像ファイル,リンクファイル,備考,更新日,"
    "表示色,塗り,境界線色,境界線,面積(m2),周長(m)";
constexpr int kIndexDisplayColour = 12632256;  // 0xC0C0C0
constexpr int kIndexFill = 7;
constexpr int kIndexBorderColour = 255;  // red
constexpr int kIndexBorderStyle = 2;

RECT MakeRect(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

}  // namespace

PagePlacement LayoutOnePage(int width, int height, const DeviceMargins& m, const FRECT& extent,
                            double aspect) {
  PagePlacement out;
  const int left = m[kMarginLeft];
  const int right = m[kMarginRight];
  const int top = m[kMarginTop];
  const int bottom = m[kMarginBottom];
  const double aw = width - left - right;
  const double ah = height - top - bottom;
  const double ew = extent.xmax - extent.xmin;
  const double eh = extent.ymax - extent.ymin;
  // An empty printable area or extent, or an aspect that is not positive, returns the default
  // placement and keeps the divisions below from meeting zero.
  if (aw <= 0 || ah <= 0 || ew <= 0 || eh <= 0 || aspect <= 0) return out;
  double sx = 0.0;
  double sy = 0.0;
  int x = left;
  int y = top;
  int mw = 0;
  int mh = 0;
  // Compares the map's shape in device pixels with the printable area's. Aspect is the ratio of
  // scaleX to scaleY. With 900 × 1300 printable, an extent of 200 × 100 and aspect 1, 2 is greater
  // than 0.69, so the width decides: the scale is 4.5 and the map 900 × 450.
  if (ew / eh * aspect > aw / ah) {
    // The width decides; the map is centred from top to bottom.
    sx = aw / ew;
    sy = sx / aspect;
    mh = static_cast<int>(sy * eh);
    mw = static_cast<int>(aw);
    // Centred on the whole sheet, not on the printable area, then pushed back if it crosses a
    // margin. A 450-pixel map on a 1400-pixel sheet starts at 475.
    y = (height - mh) / 2;
    if (y >= top) {
      if (y + mh > height - bottom) y = height - bottom - mh;
    } else {
      y = top;
    }
  } else {
    sy = ah / eh;
    sx = sy * aspect;
    mw = static_cast<int>(sx * ew);
    mh = static_cast<int>(ah);
    x = (width - mw) / 2;
    if (x >= left) {
      if (x + mw > width - right) x = width - right - mw;
    } else {
      x = left;
    }
  }
  out.map = MakeRect(x, y, mw, mh);
  out.clip = out.map;
  out.transform.scaleX = sx;
  out.transform.scaleY = sy;
  out.transform.offsetX = x - extent.xmin * sx;
  // Device y runs downwards and map y upwards, so ymax goes to the top edge y and smaller values
  // fall below it.
  out.transform.offsetY = sy * extent.ymax + y;
  out.transform.brushOriginX = x;
  out.transform.brushOriginY = y;
  return out;
}

PagePlacement LayoutByScale(const PageGrid& grid, const DeviceMargins& m, int width, int height,
                            int page) {
  PagePlacement out;
  const int left = m[kMarginLeft];
  const int top = m[kMarginTop];
  const int pw = width - left - m[kMarginRight];
  const int ph = height - top - m[kMarginBottom];
  // Clamped before the cast, because converting a double outside the range of int is undefined.
  const int mapW = static_cast<int>(std::clamp(grid.mapWidth, 0.0, 2147483647.0));
  const int mapH = static_cast<int>(std::clamp(grid.mapHeight, 0.0, 2147483647.0));
  int originX = left;
  int originY = top;
  if (grid.pages > 1.0 && grid.columns > 0) {
    // Pages count from 1 and run along each row first: with three columns, page 5 is column 1, row
    // 1, both counted from 0.
    const int column = (page - 1) % grid.columns;
    const int row = (page - 1) / grid.columns;
    const long long dx = static_cast<long long>(pw) * column;
    const long long dy = static_cast<long long>(ph) * row;
    // The whole map is shifted so that this page's part falls at the margin. With a left margin of
    // 50 and 900 printable pixels, column 1 starts the map at -850. The products are long long so
    // that far pages do not overflow.
    originX = ClampToInt(left - dx);
    originY = ClampToInt(top - dy);
    out.map = RECT{originX, originY, ClampToInt(static_cast<long long>(originX) + mapW),
                   ClampToInt(static_cast<long long>(originY) + mapH)};
    // The last column or row may be only partly filled: for a 1500-pixel map, column 1 has 600
    // pixels left, so the clip is narrower than the page.
    out.clip = RECT{left, top, ClampToInt(left + std::min<long long>(pw, mapW - dx)),
                    ClampToInt(top + std::min<long long>(ph, mapH - dy))};
  } else {
    // One page: centred in the spare room, but never inside the margins.
    const int spareW = width - mapW;
    // If centring would cross the left margin, the origin stays at that margin. Otherwise the
    // right margin can pull the map back: with 400 spare pixels and a right margin of 250, it
    // starts at 150, not 200.
    if (spareW / 2 >= left) originX = std::min(spareW - m[kMarginRight], spareW / 2);
    const int spareH = height - mapH;
    if (spareH / 2 >= top) originY = std::min(spareH - m[kMarginBottom], spareH / 2);
    out.map = MakeRect(originX, originY, mapW, mapH);
    out.clip = out.map;
  }
  out.transform = grid.transform;
  // The grid's transform is shared by the pages, so each adds its own origin to a copy. The brush
  // origin moves with the map's corner too, which keeps fill patterns in step with the map.
  out.transform.offsetX += originX;
  out.transform.offsetY += originY;
  out.transform.brushOriginX = originX;
  out.transform.brushOriginY = originY;
  return out;
}

RECT LayoutHardCopy(int w, int h, int width, int height, const DeviceMargins& m) {
  const int left = m[kMarginLeft];
  const int top = m[kMarginTop];
  const int pw = width - left - m[kMarginRight];
  const int ph = height - top - m[kMarginBottom];
  if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return RECT{};
  // The picture keeps its shape. 800 × 600 in 900 × 1300 printable pixels is limited by the width
  // and becomes 900 × 675.
  if (static_cast<double>(w) / h > static_cast<double>(pw) / ph) {
    const int ih = static_cast<int>(static_cast<double>(pw) * h / w);
    return MakeRect(left, std::max(top, (height - ih) / 2), pw, ih);
  }
  const int iw = static_cast<int>(static_cast<double>(ph) * w / h);
  return MakeRect(std::max(left, (width - iw) / 2), top, iw, ph);
}

std::string PageNumberText(int page, double count) {
  char text[64];
  // The count is a double printed without decimals, so page 2 of 6 reads "2/6" and a large count
  // needs no cast to int.
  std::snprintf(text, sizeof text, "%d/%.0f", page, count);
  return text;
}

std::vector<RECT> PageBands(const RECT& map, int bitsPerPixel) {
  std::vector<RECT> bands;
  const long long w = map.right - map.left;
  const long long h = map.bottom - map.top;
  if (w <= 0 || h <= 0) return bands;
  const double bytes = static_cast<double>(w) * static_cast<double>(h) * (bitsPerPixel / 8.0);
  const long long n = std::llround(bytes / kBandBytes);
  // Rounding up makes the bands cover the full height and keeps bandHeight at 1 or more, so the
  // loop ends. For h = 1000 and n = 3 the bands are 334, 334 and 332 high.
  const long long bandHeight = n > 0 ? (h + n - 1) / n : h;
  for (long long top = 0; top < h; top += bandHeight) {
    const long long bottom = std::min(h, top + bandHeight);
    bands.push_back(RECT{map.left, static_cast<int>(map.top + top), map.right,
                         static_cast<int>(map.top + bottom)});
  }
  return bands;
}

bool ComposeInBands(platform::Dc& target, const RECT& map, int bitsPerPixel,
                    const std::function<void(platform::Dc& band, const RECT& bandRect)>& draw) {
  for (const RECT& band : PageBands(map, bitsPerPixel)) {
    const int w = band.right - band.left;
    const int h = band.bottom - band.top;
    QImage picture(w, h, QImage::Format_RGB32);
    if (picture.isNull()) return false;
    // A new QImage has undefined pixels, so whatever draw leaves untouched must be made white
    // first.
    picture.fill(Qt::white);
    {
      platform::Dc dc(&picture);
      // The band rectangle is in target coordinates while the band's Dc starts at (0, 0), so draw
      // has to shift its output by the band's corner.
      draw(dc, band);
    }
    target.BitBlt(band.left, band.top, w, h, picture, 0, 0);
  }
  return true;
}

std::string IndexMapCsvPath(const std::string& path) {
  // Only the last extension is replaced, or one is added if there is none: "out/index.gen" gives
  // "out/index.csv".
  return std::filesystem::path(path).replace_extension(".csv").string();
}

ResultCode WriteIndexMap(const std::string& path, const std::vector<FRECT>& frames) {
  std::string gen;
  std::string csv = kIndexCsvHeader;
  csv += kLineEnd;
  char line[160];
  auto corner = [&](double x, double y) {
    std::snprintf(line, sizeof line, "%13.8f %12.8f", x, y);
    gen += line;
    gen += kLineEnd;
  };
  int id = 0;
  for (const FRECT& f : frames) {
    ++id;
    std::snprintf(line, sizeof line, "%d %13.8f %12.8f", id, (f.xmin + f.xmax) / 2, (f.ymin + f.ymax) / 2);
    // Must be appended before the first corner call, which writes over the same buffer.
    gen += line;
    gen += kLineEnd;
    corner(f.xmin, f.ymin);
    corner(f.xmin, f.ymax);
    corner(f.xmax, f.ymax);
    corner(f.xmax, f.ymin);
    // The first corner is repeated to close the ring, so each frame has five points, then its own
    // END. One more END closes the file, which is all it holds when there are no frames.
    corner(f.xmin, f.ymin);
    gen += "END";
    gen += kLineEnd;
    // Fills the header's 16 columns: number and title, eight empty fields, the four look values
    // and two zeros. The id matches the one in the outline file.
    std::snprintf(line, sizeof line, "%d,%d,,,,,,,,,%d,%d,%d,%d,0,0", id, id, kIndexDisplayColour,
                  kIndexFill, kIndexBorderColour, kIndexBorderStyle);
    csv += line;
    csv += kLineEnd;
  }
  gen += "END";
  gen += kLineEnd;
  // The header holds Japanese text and is converted to code page 932. The outline text is plain
  // ASCII and needs no conversion.
  const std::string csvBytes = platform::Cp932FromUtf8(csv);
  const std::string csvPath = IndexMapCsvPath(path);
  const ReplacedFile files[] = {{path, gen}, {csvPath, csvBytes}};
  // Both files go in one call, so a single result covers the pair.
  return WriteFilesReplacing(files);
}
