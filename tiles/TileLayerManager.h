// TileLayerManager: the document's raster tile layers, one fixed object per slot for the
// document's whole life (data kinds 57, 59, 61, 62, 63-152, and the photo-period vector
// tiles of kind 56; kinds 58 and 60 have none). Opening a tile map fills
// a slot and lists its kind in the tile drawing order; closing resets the slot.
//
// Tiles never hold up a paint or the user: the raster pass draws what memory and the disk
// cache give, and right after a paint of the window the cells still missing are asked of
// the manager's download queue, which runs beside the event loop. Each tile that lands
// repaints the map, so the view fills tile by tile while keys and clicks go on working; a
// pan or a zoom cancels the requests for what left the view, and a layer no longer drawn
// (closed, hidden, beyond its scales) has its requests cancelled. Prints and images draw
// what there is and ask for nothing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/DataKinds.h"
#include "layers/DocLayerManager.h"
#include "platform/HttpQueue.h"
#include "tiles/TileLayers.h"
#include "tiles/VecTileLayer.h"

class ManagerHost;

// What the tile layers are drawn with, which the application gives (the drawing code);
// without it nothing is drawn.
struct TilePainting {
  // Draws what memory and the disk cache hold of layer's tiles; true when it drew tiles.
  std::function<bool(TileLayer& layer, const MapDrawTarget& target)> drawLayer;
  // Writes the credit of a layer of dataKind that drew tiles of zoom (with the level when
  // showZoomLevel is set) in the bottom-left corner of target.
  std::function<void(const MapDrawTarget& target, int dataKind, bool showZoomLevel, int zoom)> drawCredit;
  // Draws what memory and the disk cache hold of the photo-period tiles; true when it drew.
  std::function<bool(VecTileLayer& layer, const MapDrawTarget& target)> drawVecTiles;
};

class TileLayerManager : public DocLayerManager {
 public:
  TileLayerManager(ManagerHost& doc, TilePainting painting);
  ~TileLayerManager() override;

  // The layer of a tile data kind; nullptr for kinds without a raster tile layer.
  TileLayer* LayerOfKind(int dataKind);
  GsimapLayer& Gsi(int slot) { return *gsi_[static_cast<std::size_t>(slot)]; }
  OsmLayer& Service(int dataKind);  // 57, 59, 61 or 62
  OsmLayer& LocalFolder(int slot) { return *local_[static_cast<std::size_t>(slot)]; }
  OsmLayer& Template(int slot) { return *template_[static_cast<std::size_t>(slot)]; }
  KjmapLayer& Kjmap(int slot) { return *kjmap_[static_cast<std::size_t>(slot)]; }
  // The photo-period vector tiles (kind 56).
  VecTileLayer& VecTiles() { return *vecTiles_; }
  const VecTileLayer& VecTiles() const { return *vecTiles_; }

  // The tile kinds in drawing order (the first lies lowest); the display-items panel
  // reorders it.
  const std::vector<int>& Order() const { return order_; }
  std::vector<int>& Order() { return order_; }
  // Lists kind on top of the others unless it is listed already, and then switches its
  // display-items check on; Remove takes it out and switches the check off. A kind is drawn
  // while its layer is open and its check is on.
  void AddKind(int dataKind);
  void RemoveKind(int dataKind);

  // Every tile layer is switched to Web Mercator (the view shows it).
  void SwitchToWebMercator();

  bool IsClosed() const override;
  void CloseAll() override;
  // The raster pass: an entry draws its kind's layer (with its credit when it drew);
  // without one every listed kind is drawn in the tile order. The requests for the cells
  // still missing start after EndRasterPass.
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;
  void EndRasterPass(const MapDrawTarget& target) override;
  // The work-file line of one listed kind (none for a layer that is not open), its cache
  // folder relative to workFile unless the layer keeps it absolute.
  void WriteKindLines(int dataKind, const std::string& workFile, std::vector<std::string>& lines) const;
  void WriteWorkFileLines(std::vector<std::string>& lines) const override;
  // Cache folders relative to the work file being written ("save as" names it before it
  // becomes the document's), unless a layer keeps its folder absolute.
  void WriteWorkFileLinesFor(const std::string& workFile, std::vector<std::string>& lines) const override;
  std::vector<std::string> WorkFileKeys() const override;
  // A line read opens its layer; its cache folder becomes the folder the kind's settings
  // dialog starts in.
  bool ReadWorkFileLine(std::string_view key, std::string_view value) override;

  // Hands each layer the last paint of the window drew the cells it left missing, and
  // cancels the requests of the others; returns at once, the map repaints as each tile
  // lands.
  void RunDownloads();

 private:
  void SetKindShown(int dataKind, bool shown);
  // Draws the layer of one kind in a raster pass.
  void DrawKind(int dataKind, const MapDrawTarget& target);
  // The work-file key of a kind; empty for kinds without a line.
  static std::string KeyOfKind(int dataKind);

  ManagerHost& doc_;
  TilePainting painting_;
  // Before the layers: their managers cancel their requests when they go.
  HttpQueue downloads_;
  std::array<std::unique_ptr<GsimapLayer>, kGsiTileSlots> gsi_;
  std::unique_ptr<OsmLayer> olk500k_;
  std::unique_ptr<OsmLayer> osm_;
  std::unique_ptr<OsmLayer> kanto_;
  std::unique_ptr<OsmLayer> tokyo_;
  std::array<std::unique_ptr<OsmLayer>, kTileFolderSlots> local_;
  std::array<std::unique_ptr<OsmLayer>, kOtherTileSlots> template_;
  std::array<std::unique_ptr<KjmapLayer>, kKjmapMaxPeriods> kjmap_;
  std::unique_ptr<VecTileLayer> vecTiles_;
  std::vector<int> order_;
  // The kinds the last paint of the window drew (in view and at a scale they draw at).
  std::vector<int> drawnOnScreen_;
  // A raster pass on the screen drew a kind and has not ended yet.
  bool passDrawing_ = false;
  bool downloadQueued_ = false;
};
