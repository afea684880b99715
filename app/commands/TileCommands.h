// The web map tile commands of the document: opening (33108) and closing (33109) tile maps
// through the menu of tile kinds and the kinds' settings and list dialogs, the scale ranges
// and scale tables of the tile layers, and the names of the tile layers of each family.
#pragma once

#include <optional>
#include <string>

#include "app/CommandTarget.h"
#include "app/document/DocCommandHost.h"

class TileLayerManager;

// The remembered folder the settings dialogs of a tile kind start in (the GSI maps, the
// single services, the local folders and the URL templates); none for other kinds.
std::optional<DocCommandHost::LastFolder> TileKindLastFolder(int dataKind);

class TileCommands : public CommandTarget {
 public:
  explicit TileCommands(DocCommandHost& doc);

  // Command 33108: the menu of tile kinds, then the kind's settings dialog; on OK the
  // kind's layers open and the map redraws. Command 33109: the close menu of the open
  // kinds; the chosen kind's layers close.
  void OnOpenTileMap();
  void OnCloseTileMap();
  // The scale-range dialog of the tile kind's manager (GSI kinds, or the other services);
  // after OK the raster image is redrawn. Other kinds do nothing.
  void EditTileScaleRange(int dataKind);
  int GetTileScalePreset(int dataKind) const;
  void SetTileScalePreset(int dataKind, int preset);
  // The name of the tile layer of a kind of each family (its manager's); empty for kinds of
  // other families.
  std::string GetGsimapLayerName(int dataKind) const;
  std::string GetLocalTileLayerName(int dataKind) const;
  std::string GetUserTileLayerName(int dataKind) const;
  std::string GetKjmapLayerName(int dataKind) const;

 private:
  TileLayerManager& TileLayers() const;
  // The raster image is drawn again and the map repainted.
  void Redraw();
  // The display check of a tile kind (the panel's): on when the kind opens, even when the
  // user had switched it off before, and off when it closes.
  void SetKindShown(int dataKind, bool shown);

  DocCommandHost& doc_;
};
