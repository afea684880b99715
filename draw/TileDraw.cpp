/*
 * Draws raster tile layers and the two texts that go with them, the "No Data" label and the credit
 * box. DrawTileLayer has the layer choose a grid for the view, then asks its manager to show
 * tiles, then walks them through DrawTiles, which leaves the image work to ImgNrmDraw. The credit
 * is a separate step: the string from TileAttributionText goes to DrawTileAttribution, which
 * accepts an empty one and then draws nothing. Positions depend on the output mode, because a
 * surface may start at the drawn part's corner or at the page's.
 */
#include "draw/TileDraw.h"

#include <cmath>
#include <cstdio>

#include "common/DataKinds.h"
#include "draw/ImgNrmDraw.h"
#include "tiles/RasManager.h"
#include "tiles/TileLayers.h"

int DrawTiles(RasManager& manager, platform::Dc* dc, const VcTransform& transform,
              const RECT& drawRect, const RECT& areaRect) {
  int drawn = 0;
  for (const auto& tile : manager.Tiles()) {
    if (!tile->visible) continue;
    if (tile->noData && !manager.showNoData) continue;
    // Counts the tiles whose image call succeeded; a label adds nothing to the count. The label
    // follows the image so that the placeholder cannot cover it.
    if (ImgNrmDraw::Draw(*tile, dc, transform, drawRect, areaRect)) ++drawn;
    if (tile->noData) DrawNoDataLabel(*tile, dc, transform, drawRect);
  }
  return drawn;
}

void DrawNoDataLabel(ImgAuto& tile, platform::Dc* dc, const VcTransform& transform,
                     const RECT& drawRect) {
  DrawNoDataLabelAt(tile.Extent(), dc, transform, drawRect);
}

// The font, text colour, background mode and alignment set here stay on dc, since nothing is saved
// or restored.
void DrawNoDataLabelAt(const FRECT& extent, platform::Dc* dc, const VcTransform& transform, const RECT& drawRect) {
  if (dc == nullptr) return;
  VcCoord coord;
  coord.SetTransform(transform);
  RECT r{};
  coord.WorldRectToDevice(extent, r);
  // The surface starts at drawRect's top-left, except on a printer page drawn directly.
  if (transform.outputMode != kOutputPrintPage) {
    r.left -= drawRect.left;
    r.right -= drawRect.left;
    r.top -= drawRect.top;
    r.bottom -= drawRect.top;
  }
  // Selected before measuring, so that the extent belongs to the font the label is written in.
  dc->SelectFont(ImgNrmDraw::LabelFont());
  const platform::TextSize size = dc->GetTextExtent(kNoDataLabel);
  dc->SetTextColour(kNoDataLabelColour);
  dc->SetBackgroundOpaque(false);
  dc->SetTextAlign(platform::kTextLeft | platform::kTextTop);
  // Half of what the text leaves free goes on each side: with edges 100 and 356 and a text 60
  // wide, x is (456 - 60) / 2 = 198. A tile smaller than the text gets a label that runs over its
  // edges.
  dc->TextOut((r.left + r.right - size.cx) / 2, (r.top + r.bottom - size.cy) / 2, kNoDataLabel);
}

bool DrawTileLayer(TileLayer& layer, platform::Dc* dc, const VcTransform& transform,
                   const RECT& client, const RECT& clip) {
  if (!layer.ChooseGrid(transform, client)) return false;
  RasManager& m = layer.Manager();
  // While a batch of this layer runs, the repaints it asks for draw what has landed.
  if (!m.Downloading()) m.ShowTiles();
  // The rectangles change places here: clip is DrawTiles' drawRect and client its areaRect. The
  // count is dropped, so the result is true even if no tile could be drawn.
  DrawTiles(m, dc, transform, clip, client);
  return true;
}

namespace {

// The credits of the services, by data kind. The 1:500,000 map images' publisher is not
// named by the tiles themselves; the credit names the map.
constexpr const char* kCreditMap500k = " 1/50万地図画像";
constexpr const char* kCreditOsm = " Licensed CC-BY-SA by OpenStreetMap";
constexpr const char* kCreditKanto = " 農研機構 関東平野迅速測図";
constexpr const char* kCreditTokyo = " 農研機構 東京 1:5000";
constexpr const char* kCreditGsi = " 地理院地図";
constexpr const char* kCreditKjmap = "今昔マップ on the web";
constexpr int kAttributionPixels = 12;
constexpr int kScreenDpi = 96;
constexpr platform::Colour kAttributionBox = 0xFFFFFF;
constexpr platform::Colour kAttributionText = 0x000000;

// The range is half-open: first 100 and count 5 accept 100 to 104.
bool InBlock(int kind, int first, int count) { return kind >= first && kind < first + count; }

}  // namespace

std::string TileAttributionText(int dataKind, bool showZoomLevel, int zoom) {
  // Returns before the zoom level is looked at, so these kinds never show one.
  if (InBlock(dataKind, kDataKindFirstHistorical, kHistoricalSlots)) return kCreditKjmap;
  const char* credit = nullptr;
  // Without the zoom level the credits keep the blank their texts end in.
  const char* closing = " ";
  switch (dataKind) {
    case kDataKindMap500k: credit = kCreditMap500k; break;
    case kDataKindOsm: credit = kCreditOsm; break;
    case kDataKindJinsoku: credit = kCreditKanto; closing = ""; break;
    case kDataKindTokyo5000: credit = kCreditTokyo; closing = ""; break;
    default:
      if (InBlock(dataKind, kDataKindFirstGsiTile, kGsiTileSlots)) {
        credit = kCreditGsi;
      } else if (InBlock(dataKind, kDataKindFirstTileFolder, kTileFolderSlots + kOtherTileSlots)) {
        // An empty credit, unlike a null one, still lets the zoom level be written: zoom 15 gives
        // " レベル 15 ", and without the level the result is empty.
        credit = "";
      } else {
        return {};
      }
  }
  if (!showZoomLevel) return *credit == '\0' ? std::string{} : std::string(credit) + closing;
  char level[32];
  std::snprintf(level, sizeof level, " レベル %d ", zoom);
  return std::string(credit) + level;
}

void DrawTileAttribution(platform::Dc& dc, const VcTransform& transform, const RECT& client,
                         const RECT& update, std::string_view text) {
  if (text.empty()) return;
  const bool screen = transform.outputMode == kOutputScreen;
  const int dpi = screen ? kScreenDpi : transform.dpi;
  platform::LogFont font;
  // Multiplying before dividing keeps the integer result exact enough: at 600 dpi it is 600 * -12
  // / 96 = -75, whereas -12 / 96 alone would be 0.
  font.height = screen ? -kAttributionPixels : dpi * -kAttributionPixels / kScreenDpi;
  font.weight = 400;
  font.charSet = 128;
  font.faceName = "ＭＳ Ｐゴシック";
  // The unit of all margins, rounded to whole pixels: 1 at 96 dpi, 6 at 600 dpi (6.25).
  const int c = static_cast<int>(std::lround(static_cast<double>(dpi) / kScreenDpi));
  dc.SaveDC();
  dc.SelectFont(font);
  const platform::TextSize size = dc.GetTextExtent(text);
  int x = 2 * c;
  // The height is the text plus 4c of box padding plus 2c of gap below. With a map 600 high, a
  // text 12 high and c = 1, the box runs from 582 to 598.
  int y = (client.bottom - client.top) - (size.cy + 6 * c);
  if (transform.outputMode == kOutputPrintPage) {
    x = client.left + 2 * c;
    y = client.bottom - (size.cy + 6 * c);
  } else if (transform.outputMode == kOutputPrint) {
    // This surface starts at update's corner, so the place on the page is shifted by it. A band
    // further right gets a negative x and shows only what reaches into it.
    x = client.left + 2 * c - update.left;
    y = client.bottom - update.top - (size.cy + 6 * c);
  }
  dc.FillRect(x, y, x + size.cx, y + size.cy + 4 * c, kAttributionBox);
  dc.SetTextColour(kAttributionText);
  dc.SetBackgroundColour(kAttributionBox);
  dc.SetBackgroundOpaque(true);
  dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
  dc.TextOut(x, y + 2 * c, text);
  dc.RestoreDC();
}
