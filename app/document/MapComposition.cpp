#include "app/document/MapComposition.h"

#include <QColor>
#include <QObject>
#include <QPainter>

#include <tuple>

#include "app/document/DocCommandHost.h"
#include "app/document/DocManagerAccess.h"
#include "app/document/DocManagerTable.h"
#include "app/document/LayerBands.h"
#include "app/document/RasterOrder.h"
#include "app/document/UserLayerManager.h"
#include "basemaps/KbnBackgroundManager.h"
#include "basemaps/KkdBackgroundManager.h"
#include "basemaps/SalBackgroundManager.h"
#include "draw/GenDraw.h"
#include "draw/GyoDraw.h"
#include "draw/KivDraw.h"
#include "layers/ManagerHost.h"

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The cached images are reused only for exactly the transform they were made with.
bool SameTransform(const VcTransform& a, const VcTransform& b) {
  auto fields = [](const VcTransform& t) {
    return std::tie(t.scaleX, t.scaleY, t.offsetX, t.offsetY, t.scaleDenominator, t.reserved,
                    t.outputMode, t.dpi, t.brushOriginX, t.brushOriginY, t.webMercator);
  };
  return fields(a) == fields(b);
}

bool HasSize(const QImage& image, int width, int height) {
  return !image.isNull() && image.width() == width && image.height() == height;
}

}  // namespace

MapComposition::MapComposition(DocCommandHost& doc, const ManagerHost& host,
                               const std::vector<std::unique_ptr<DocLayerManager>>& managers,
                               const RasterOrder& rasterOrder, QObject& context,
                               std::function<void()> drawnAside)
    : doc_(doc), host_(host), managers_(managers), rasterOrder_(rasterOrder), context_(context),
      drawnAside_(std::move(drawnAside)) {
  mapaside::SetFinisher([this] { FinishDrawsAside(); });
}

MapComposition::~MapComposition() { StopDrawingAside(); }

void MapComposition::StopDrawingAside() {
  mapaside::SetFinisher({});
  asideDrawer_.reset();
}

void MapComposition::DropViewDraws() {
  // The shade of a draw aside belongs to the view that asked for it.
  FinishDrawsAside();
  asideShade_ = nullptr;
}

QImage* MapComposition::CurrentLayerImage(const VcTransform& transform, const RECT& client) {
  if (!HasSize(layerBitmap_, Width(client), Height(client)) || !(layerRect_ == client) ||
      !SameTransform(layerTransform_, transform) || layerStale_ || rasterStale_ ||
      printShadeStale_) {
    return nullptr;
  }
  return &layerBitmap_;
}

bool MapComposition::DrawMap(platform::Dc& dc, const VcTransform& transform, const RECT& client,
                      const RECT& update, const ViewPaintState& view) {
  // While the scroll thumb is dragged the line names of the fundamental data stay away.
  for (int kind : {kDataKindKbnBasic, kDataKindKbn2500, kDataKindKbn25000}) {
    if (KbnBackgroundManager* kbn = KbnOf(host_, kind)) {
      kbn->SetLabelSuppression(view.scrollTracking && transform.outputMode == kOutputScreen);
    }
  }
  if (auto* sal = dynamic_cast<SalBackgroundManager*>(host_.ManagerOfKind(kDataKindDigitalMap25000))) {
    sal->SetLabelSuppression(view.scrollTracking && transform.outputMode == kOutputScreen);
  }
  if (KkdBackgroundManager* kkd = KkdOf(host_)) kkd->SetScrolling(view.scrollTracking);
  const bool tracking = view.scrollTracking && transform.outputMode == kOutputScreen;
  for (const auto& layer : doc_.Users().Layers()) {
    if (auto* drawer = dynamic_cast<GenDraw*>(KivDrawOf(*layer))) drawer->SetScrollTracking(tracking);
  }
  layerbands::SetScrollTracking(tracking);
  if (transform.outputMode != kOutputScreen) {
    // Printing and image output come from commands, which finished every draw aside.
    DrawRasterLayers(&dc, transform, client, update);
    DrawVectorLayers(dc, transform, client, update);
    SetLayerImageStale();
    return true;
  }
  const int w = Width(update);
  const int h = Height(update);
  if (w <= 0 || h <= 0) return true;
  if (CurrentLayerImage(transform, client) != nullptr) {
    ++counts_.cachedPaints;
    dc.BitBlt(update.left, update.top, w, h, layerBitmap_, update.left - client.left,
              update.top - client.top);
    // A quick redraw drew objects over the layers above theirs: shown once, never kept.
    if (layerPatched_) {
      layerPatched_ = false;
      SetLayerImageStale();
    }
    return true;
  }
  if (asideInFlight_) {
    const bool same = SameTransform(asideTransform_, transform) && asideClient_ == client;
    if (same || !(update == client)) {
      PaintMeanwhile(dc, transform, client, update);
      // A part of another view: the whole window follows, which asks for its own draw.
      if (!same) drawnAside_();
      return false;
    }
  }
  if (update == client && mapaside::Enabled() && !mapaside::InChange()) {
    if (auto paint = doc_.Users().PlanDrawAside(transform, client)) {
      StartDrawAside(transform, client, view, std::move(paint));
      PaintMeanwhile(dc, transform, client, update);
      return false;
    }
  }
  // Drawn here, the layers must not be read by a draw aside of an older view meanwhile.
  FinishDrawsAside();
  if (!HasSize(layerBitmap_, w, h)) layerBitmap_ = QImage(w, h, QImage::Format_RGB32);
  // A failed allocation leaves a null image; the blit then copies nothing.
  if (layerBitmap_.isNull()) return true;
  layerBitmap_.fill(QColor(platform::RedOf(kMapBackground), platform::GreenOf(kMapBackground),
                           platform::BlueOf(kMapBackground)));
  ++counts_.layerCompositions;
  DrawRasterCached(layerBitmap_, transform, client, update, view.scrollTracking);
  {
    platform::Dc memory(&layerBitmap_);
    DrawVectorLayers(memory, transform, client, update, &layerBitmap_);
  }
  layerTransform_ = transform;
  layerRect_ = update;
  layerStale_ = false;
  layerPatched_ = false;
  printShadeStale_ = false;
  // The shade of a pending tile-download area is drawn here once tile downloads exist.
  if (view.shade) view.shade(layerBitmap_, transform, update);
  dc.BitBlt(update.left, update.top, w, h, layerBitmap_, 0, 0);
  return true;
}

void MapComposition::StartDrawAside(const VcTransform& transform, const RECT& client,
                             const ViewPaintState& view,
                             std::function<void(QImage&, const std::atomic<bool>&)> paint) {
  // The backgrounds are composed here, where their managers live; the user layers over a
  // copy of them on the drawing thread.
  QImage base(Width(client), Height(client), QImage::Format_RGB32);
  if (base.isNull()) return;
  base.fill(QColor(platform::RedOf(kMapBackground), platform::GreenOf(kMapBackground),
                   platform::BlueOf(kMapBackground)));
  ++counts_.layerCompositions;
  DrawRasterCached(base, transform, client, client, view.scrollTracking);
  {
    platform::Dc memory(&base);
    DrawVectorLayers(memory, transform, client, client, &base, false);
  }
  // Hit tests measure their pixel tolerances with the scales of the view shown.
  doc_.Users().FollowDrawAside(transform, client);
  auto draw = std::make_shared<mapaside::Draw>();
  draw->id = ++asideRequests_;
  draw->epoch = asideEpoch_;
  draw->serial = staleCount_;
  draw->transform = transform;
  draw->client = client;
  draw->image = base.copy();
  draw->paint = std::move(paint);
  asideTransform_ = transform;
  asideClient_ = client;
  asideBase_ = std::move(base);
  asideShade_ = view.shade;
  asideInFlight_ = true;
  if (!asideDrawer_) {
    asideDrawer_ = std::make_unique<mapaside::Drawer>([this](std::shared_ptr<mapaside::Draw> done) {
      QMetaObject::invokeMethod(&context_, [this, done] { TakeDrawAside(done); }, Qt::QueuedConnection);
    });
  }
  asideDrawer_->Start(std::move(draw));
}

void MapComposition::PaintMeanwhile(platform::Dc& dc, const VcTransform& transform, const RECT& client,
                             const RECT& update) {
  const int w = Width(update);
  const int h = Height(update);
  QImage meanwhile(w, h, QImage::Format_RGB32);
  if (meanwhile.isNull()) return;
  meanwhile.fill(Qt::white);
  if (SameTransform(asideTransform_, transform) && asideClient_ == client &&
      HasSize(asideBase_, Width(client), Height(client))) {
    QPainter painter(&meanwhile);
    painter.drawImage(0, 0, asideBase_, update.left - client.left, update.top - client.top, w, h);
  }
  // The last finished map, moved and scaled to this view, over the backgrounds.
  mapaside::DrawScaledMap(meanwhile, update.left, update.top, transform, layerBitmap_, layerRect_,
                          layerTransform_);
  dc.BitBlt(update.left, update.top, w, h, meanwhile, 0, 0);
}

void MapComposition::TakeDrawAside(const std::shared_ptr<mapaside::Draw>& draw) {
  // A newer request is in flight: its own result follows.
  if (draw->id != asideRequests_) return;
  const bool current = asideInFlight_ && !draw->cancelled && draw->epoch == asideEpoch_ &&
                       draw->serial == staleCount_;
  asideInFlight_ = false;
  asideBase_ = QImage();
  if (current) {
    layerBitmap_ = std::move(draw->image);
    layerTransform_ = draw->transform;
    layerRect_ = draw->client;
    layerStale_ = false;
    layerPatched_ = false;
    printShadeStale_ = false;
    if (asideShade_) asideShade_(layerBitmap_, draw->transform, draw->client);
    doc_.Users().FollowDrawAside(draw->transform, draw->client);
  }
  asideShade_ = nullptr;
  drawnAside_();
}

void MapComposition::FinishDrawsAside() {
  if (!asideInFlight_) return;
  if (asideDrawer_) asideDrawer_->CancelAndWait();
  // The result still on its way is thrown away; the view paints again when it comes.
  ++asideEpoch_;
  asideInFlight_ = false;
  asideBase_ = QImage();
}

void MapComposition::DrawRasterCached(QImage& composition, const VcTransform& transform,
                               const RECT& client, const RECT& update, bool scrollTracking) {
  int dx = update.left - client.left;
  int dy = update.top - client.top;
  const bool current = HasSize(rasterBitmap_, Width(client), Height(client)) &&
                       rasterRect_ == client && SameTransform(rasterTransform_, transform) &&
                       !rasterStale_;
  if (!current) {
    RECT target = client;
    // While the thumb drags the map only the newly exposed strip is drawn.
    if (scrollTracking) {
      target = update;
      dx = 0;
      dy = 0;
    }
    rasterBitmap_ = QImage(Width(target), Height(target), QImage::Format_RGB32);
    if (rasterBitmap_.isNull()) return;
    rasterBitmap_.fill(Qt::white);
    ++counts_.rasterCompositions;
    {
      platform::Dc raster(&rasterBitmap_);
      DrawRasterLayers(&raster, transform, client, target);
    }
    rasterTransform_ = transform;
    rasterRect_ = target;
    rasterStale_ = false;
  }
  platform::Dc memory(&composition);
  memory.BitBlt(0, 0, Width(update), Height(update), rasterBitmap_, dx, dy);
}

void MapComposition::DrawRasterLayers(platform::Dc* dc, const VcTransform& transform,
                               const RECT& client, const RECT& update) {
  // The query pass without a surface comes with the print path.
  if (dc == nullptr) return;
  // Each entry is drawn by its kind's manager over the earlier ones, with its credit.
  const MapDrawTarget target{*dc, transform, client, update};
  for (const DocOrderEntry& entry : rasterOrder_.RasterOrderEntries()) {
    if (DocLayerManager* manager = rasterOrder_.RasterManagerOf(entry)) {
      manager->Draw(DocLayerManager::Pass::kRaster, &entry, target);
    }
  }
  const std::vector<DocManagerRow>& rows = DocManagerRows();
  for (std::size_t i = 0; i < managers_.size(); ++i) {
    if (rows[i].role == DocLayerManager::Role::kRaster) managers_[i]->EndRasterPass(target);
  }
}

void MapComposition::DrawVectorLayers(platform::Dc& dc, const VcTransform& transform,
                               const RECT& client, const RECT& update, QImage* image,
                               bool userLayers) {
  // The Digital Map, DM and fundamental-data backgrounds set up their files here and draw
  // their phases in the three passes below, and the relief shading of the Digital Map
  // 25000 goes under everything, once those backgrounds exist.
  const MapDrawTarget target{dc, transform, client, update};
  auto pass = [&](DocLayerManager::Pass which) {
    for (const DocOrderEntry& entry : doc_.VectorOrder()) {
      if (DocLayerManager* manager = host_.ManagerOfKind(entry.DataKind())) {
        manager->Draw(which, &entry, target);
      }
    }
  };
  pass(DocLayerManager::Pass::kAreas);
  // The built-in coastline and prefecture map lies over the areas, its names over the lines.
  if (coastline_ != nullptr) coastline_->Draw(dc, transform, client, update);
  pass(DocLayerManager::Pass::kLines);
  if (coastline_ != nullptr) coastline_->DrawNames(dc, transform, client, update);
  pass(DocLayerManager::Pass::kPoints);
  if (!userLayers) return;
  const MapDrawTarget users{dc, transform, client, update, image};
  for (const auto& manager : managers_) {
    manager->Draw(DocLayerManager::Pass::kUserLayers, nullptr, users);
  }
}
