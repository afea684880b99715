// The map below the view's overlays, composed from the document's managers: the rasters in
// raster order, the vector backgrounds in their three passes, the built-in coastline map and
// the user layers. On screen it goes through two cached images (the rasters of the whole
// window, and the composition of everything) and, for a large user layer, through a draw
// aside (MapDrawAside.h); printer and image output draw straight onto their surface.
//
// The document holds one for its whole life, made before its managers and gone after them:
// the managers' closing at the end still marks the images stale.
#pragma once

#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/document/MapDrawAside.h"
#include "common/VcCoord.h"
#include "layers/DocLayerManager.h"
#include "platform/Dc.h"

class DocCommandHost;
class GyoDraw;
class ManagerHost;
class QObject;
class RasterOrder;

// What the map view adds to one screen composition of the document.
struct ViewPaintState {
  // The scroll thumb is being dragged: only the newly exposed strip of rasters is drawn.
  bool scrollTracking = false;
  // Drawn over the composed layer image of the update rectangle before the image is kept
  // (the print-range shade); none draws nothing.
  std::function<void(QImage& image, const VcTransform& transform, const RECT& update)> shade;
};

class MapComposition {
 public:
  static constexpr platform::Colour kMapBackground = 0xFFFFFF;

  // doc: the user layers and the vector order; host: the managers by kind; managers: the
  // document's manager table; context: the object in whose thread a finished draw aside is
  // taken in; drawnAside: told when a draw aside ended (the document's MapDrawnAside).
  MapComposition(DocCommandHost& doc, const ManagerHost& host,
                 const std::vector<std::unique_ptr<DocLayerManager>>& managers,
                 const RasterOrder& rasterOrder, QObject& context, std::function<void()> drawnAside);
  ~MapComposition();
  MapComposition(const MapComposition&) = delete;
  MapComposition& operator=(const MapComposition&) = delete;

  // Composes the map for one paint: client is the whole target in logical units, update
  // the part to paint now. The cached layer image serves a later paint while the window
  // size, its rectangle and the transform are unchanged byte for byte and nothing is stale
  // (a partial composition therefore serves no later paint).
  //
  // A whole-window screen composition with a large user layer draws its user layers aside
  // when the application allows it: the paint then shows the backgrounds with the last
  // finished map scaled over them, answers false, and drawnAside follows once the map is
  // finished (or the draw was dropped), after which a paint finds it current. True when
  // the paint shows the finished map.
  bool DrawMap(platform::Dc& dc, const VcTransform& transform, const RECT& client,
               const RECT& update, const ViewPaintState& view = {});
  // The layer image when it holds a current composition of the whole client rectangle
  // for transform (nothing stale); nullptr otherwise.
  QImage* CurrentLayerImage(const VcTransform& transform, const RECT& client);

  // Cancels the draw aside in flight and waits until its thread is idle; its result is
  // thrown away. What may change the document calls this first (mapaside::ChangeScope).
  void FinishDrawsAside();
  // A draw aside was requested and its result has not come back yet.
  bool IsDrawingAside() const { return asideInFlight_; }
  // The view that asked for draws aside is replaced: the draw in flight goes with its shade.
  void DropViewDraws();
  // Ends the drawing thread; the document calls it first when it goes, before the layers
  // the thread reads.
  void StopDrawingAside();

  // The built-in coastline and prefecture map, which the map view owns and the composition
  // draws among the vector backgrounds; none draws no map.
  void AttachCoastlineMap(GyoDraw* map) { coastline_ = map; }
  GyoDraw* CoastlineMap() const { return coastline_; }

  // A stale layer image (background and layers) is composed again at the next screen
  // paint; a stale raster image is drawn again under it.
  bool IsLayerImageStale() const { return layerStale_; }
  void SetLayerImageStale(bool stale = true) {
    layerStale_ = stale;
    if (stale) ++staleCount_;
  }
  bool IsRasterImageStale() const { return rasterStale_; }
  void SetRasterImageStale(bool stale = true) {
    rasterStale_ = stale;
    if (stale) ++staleCount_;
  }
  // Images stale as the setters make them, without the count a draw aside in flight is
  // checked against: what the managers' change notices and a work file's reading mark.
  void MarkStaleUncounted(bool layer, bool raster) {
    if (layer) layerStale_ = true;
    if (raster) rasterStale_ = true;
  }
  // A quick redraw drew objects over the layers above theirs in the layer image: it serves
  // one more paint, then is stale.
  void PatchLayerImage() { layerPatched_ = true; }
  // The print range or download area is drawn over the layer image; a changed range makes
  // the image stale.
  bool IsPrintRangeShown() const { return printRangeShown_; }
  void ShowPrintRange() { printRangeShown_ = true; }
  bool IsPrintShadeStale() const { return printShadeStale_; }
  void SetPrintShadeStale() {
    printShadeStale_ = true;
    ++staleCount_;
  }
  // The tile attribution texts are left out while a page image or the print settings'
  // picture of the range is composed.
  void SuppressAttributions(bool on) { attributionsSuppressed_ = on; }
  bool AttributionsSuppressed() const { return attributionsSuppressed_; }

  // How often each cached image was composed, and how often a paint was served by a copy
  // of the layer image alone; for measuring the caches.
  struct CompositionCounts {
    int layerCompositions = 0;
    int rasterCompositions = 0;
    int cachedPaints = 0;
  };
  const CompositionCounts& Counts() const { return counts_; }

 private:
  // Copies the part of the raster image under update into composition (of the update
  // rectangle's size), composing the raster image first when it is not current.
  void DrawRasterCached(QImage& composition, const VcTransform& transform, const RECT& client,
                        const RECT& update, bool scrollTracking);
  // The raster backgrounds in raster order with their attributions.
  void DrawRasterLayers(platform::Dc* dc, const VcTransform& transform, const RECT& client,
                        const RECT& update);
  // The vector backgrounds in their three passes (areas, lines, points and names), then the
  // user layers in list order. image: the image dc paints when it is the screen composition,
  // which lets large user layers be drawn in bands on several threads; without userLayers
  // the user layers are left out (they are drawn aside).
  void DrawVectorLayers(platform::Dc& dc, const VcTransform& transform, const RECT& client,
                        const RECT& update, QImage* image = nullptr, bool userLayers = true);
  // The draw aside: its request with the backgrounds composed for it, the paint shown
  // meanwhile, and its result taken in.
  void StartDrawAside(const VcTransform& transform, const RECT& client, const ViewPaintState& view,
                      std::function<void(QImage&, const std::atomic<bool>&)> paint);
  void PaintMeanwhile(platform::Dc& dc, const VcTransform& transform, const RECT& client,
                      const RECT& update);
  void TakeDrawAside(const std::shared_ptr<mapaside::Draw>& draw);

  DocCommandHost& doc_;
  const ManagerHost& host_;
  const std::vector<std::unique_ptr<DocLayerManager>>& managers_;
  const RasterOrder& rasterOrder_;
  QObject& context_;
  std::function<void()> drawnAside_;
  GyoDraw* coastline_ = nullptr;

  bool layerStale_ = false;
  bool layerPatched_ = false;
  bool rasterStale_ = false;
  bool printRangeShown_ = false;
  bool printShadeStale_ = false;
  bool attributionsSuppressed_ = false;
  // The cached images with the rectangle and transform each was composed for.
  QImage layerBitmap_;
  RECT layerRect_{};
  VcTransform layerTransform_{};
  QImage rasterBitmap_;
  RECT rasterRect_{};
  VcTransform rasterTransform_{};
  CompositionCounts counts_;
  // Counts every time an image went stale: a draw aside is taken only while it stands.
  std::uint64_t staleCount_ = 0;
  // The draw aside in flight: what it was asked for, the backgrounds composed for it, and
  // the shade of the paint that asked, drawn once the map is taken in.
  std::unique_ptr<mapaside::Drawer> asideDrawer_;
  std::uint64_t asideRequests_ = 0;
  std::uint64_t asideEpoch_ = 0;
  bool asideInFlight_ = false;
  VcTransform asideTransform_{};
  RECT asideClient_{};
  QImage asideBase_;
  std::function<void(QImage&, const VcTransform&, const RECT&)> asideShade_;
};
