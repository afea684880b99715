#include "draw/TileDraw.h"

#include "draw/ImgNrmDraw.h"
#include "tiles/RasManager.h"
#include "tiles/TileLayers.h"

int DrawTiles(RasManager& manager, platform::Dc* dc, const VcTransform& transform,
              const RECT& drawRect, const RECT& areaRect) {
  int drawn = 0;
  for (const auto& tile : manager.Tiles()) {
    if (!tile->visible) continue;
    if (tile->noData && !manager.showNoData) continue;
    if (ImgNrmDraw::Draw(*tile, dc, transform, drawRect, areaRect)) ++drawn;
    if (tile->noData) DrawNoDataLabel(*tile, dc, transform, drawRect);
  }
  return drawn;
}

void DrawNoDataLabel(ImgAuto& tile, platform::Dc* dc, const VcTransform& transform,
                     const RECT& drawRect) {
  if (dc == nullptr) return;
  tile.SetTransform(transform);
  RECT r{};
  tile.WorldRectToDevice(tile.Extent(), r);
  // The surface starts at drawRect's top-left, except on a printer page drawn directly.
  if (transform.outputMode != kOutputPrintPage) {
    r.left -= drawRect.left;
    r.right -= drawRect.left;
    r.top -= drawRect.top;
    r.bottom -= drawRect.top;
  }
  dc->SelectFont(ImgNrmDraw::LabelFont());
  const platform::TextSize size = dc->GetTextExtent(kNoDataLabel);
  dc->SetTextColour(kNoDataLabelColour);
  dc->SetBackgroundOpaque(false);
  dc->SetTextAlign(platform::kTextLeft | platform::kTextTop);
  dc->TextOut((r.left + r.right - size.cx) / 2, (r.top + r.bottom - size.cy) / 2, kNoDataLabel);
}

bool DrawTileLayer(TileLayer& layer, platform::Dc* dc, const VcTransform& transform,
                   const RECT& client, const RECT& clip) {
  if (!layer.ChooseGrid(transform, client)) return false;
  RasManager& m = layer.Manager();
  // While a batch of this layer runs, the repaints it asks for draw what has landed.
  if (!m.Downloading()) m.ShowTiles();
  DrawTiles(m, dc, transform, clip, client);
  return true;
}
