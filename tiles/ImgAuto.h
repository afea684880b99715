// ImgAuto: one web map tile, an ImgNrm whose label is "z/x/y". It remembers which layer and
// zoom it belongs to, its column and row, whether the fetch that last ran made it part of
// the grid being drawn (visible), and whether it is only the placeholder of a tile that has
// no data.
#pragma once

#include <string>

#include "common/FPoint.h"
#include "raster/ImgNrm.h"

class ImgAuto : public ImgNrm {
 public:
  // webMercator: the tile's extent is kept in Web Mercator metres (coordinate kind 3).
  ImgAuto(int layerIndex, int zoom, bool webMercator, int imageFormat);
  ~ImgAuto() override = default;

  // Path, label, column and row; extent = box (degrees; converted when the tile is in Web
  // Mercator); a fresh tile's lightening steps to its display's tone; the pixel
  // scale follows.
  void SetTilePosition(const std::string& path, int column, int row, const FRECT& box);

  // Fills the bitmap with the placeholder colour (RGB 255, 255, 240). False without memory.
  bool MakePlaceholder();

  bool visible = false;
  bool noData = false;
  int zoom = 0;
  int column = 0;
  int row = 0;
  int imageFormat = 0;
  int layerIndex = 0;
};
