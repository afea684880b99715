// The drawing of a tile manager's visible tiles into one map composition: each tile as an
// axis-parallel image (ImgNrmDraw), most recently visible first; a tile without data only
// when the manager shows them, as its ivory placeholder with "No Data" centred on it.
#pragma once

#include <string>
#include <string_view>

#include "common/VcCoord.h"
#include "platform/Dc.h"

class ImgAuto;
class RasManager;
class TileLayer;

inline constexpr platform::Colour kNoDataLabelColour = 0x404040;

// drawRect and areaRect as for ImgNrmDraw::Draw. Returns the tiles drawn.
int DrawTiles(RasManager& manager, platform::Dc* dc, const VcTransform& transform,
              const RECT& drawRect, const RECT& areaRect);

// "No Data" in the bold label font, centred on the tile's device rectangle. Nothing
// without a surface.
void DrawNoDataLabel(ImgAuto& tile, platform::Dc* dc, const VcTransform& transform,
                     const RECT& drawRect);
// The same for a tile whose extent (world units) is given.
void DrawNoDataLabelAt(const FRECT& extent, platform::Dc* dc, const VcTransform& transform, const RECT& drawRect);

// One tile layer of the document in one composition: nothing when the layer is closed or
// the view is outside its scale range or coverage; else the tiles memory and the disk hold
// for the view (the layer's manager keeps the cells still to download, for a batch after
// the paint). client is the composition's whole rectangle, clip the part drawn now. True
// when the layer drew.
bool DrawTileLayer(TileLayer& layer, platform::Dc* dc, const VcTransform& transform,
                   const RECT& client, const RECT& clip);

// The attribution text a tile layer of dataKind writes after it drew tiles of zoom: the
// service's credit, with " レベル %d " when the layer shows its zoom level; local folders and
// URL templates have no credit of their own. Empty: nothing to write.
std::string TileAttributionText(int dataKind, bool showZoomLevel, int zoom);

// The attribution box: text in black on a white box 2c pixels from the left and bottom
// edges of the map (c = dpi / 96), in the 12-pixel proportional Gothic face scaled to the
// output. Every tile layer writes at the same place, so the last one drawn is on top.
void DrawTileAttribution(platform::Dc& dc, const VcTransform& transform, const RECT& client,
                         const RECT& update, std::string_view text);
