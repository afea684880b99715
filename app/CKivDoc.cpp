#include "app/CKivDoc.h"

#include <cstring>
#include <vector>

#include "app/CKivView.h"
#include "common/CsvFields.h"
#include "common/FileUtil.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "app/CKivApp.h"
#include "draw/GenDraw.h"
#include "draw/KivDraw.h"
#include "layers/Gen.h"
#include "layers/GenRecords.h"
#include "layers/ExtentUnion.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"

namespace {

constexpr const char* kSettingsSection = "Settings";
constexpr const char* kInfoStyleKeys[2] = {"fontInfo", "fontInfo2"};
// A stored style is read through a working buffer of this many bytes; longer texts are cut.
constexpr std::size_t kStyleTextBytes = 127;
constexpr int kStyleFieldsMax = 10;
constexpr int kStyleFieldsMin = 9;
// The key of remembered zoom scales, removed at every exit.
constexpr const char* kZoomScaleSection = "ZoomScale";

struct FurnitureStyle {
  int height;
  int weight;          // 0: the default weight stays
  const char* face;    // nullptr: the default face stays
};

// Map title; graph legend first and second; colour-class legend first and second; elevation
// legend first and second.
constexpr FurnitureStyle kFurnitureStyles[CKivDoc::kFurnitureStyleCount] = {
    {-21, 700, nullptr},
    {-13, 700, nullptr},
    {-12, 0, nullptr},
    {-13, 700, "ＭＳ Ｐゴシック"},
    {-14, 0, "ＭＳ ゴシック"},
    {-12, 0, "ＭＳ Ｐゴシック"},
    {-12, 0, "ＭＳ ゴシック"},
};

void SetInfoStyleDefaults(FontInfo& style, int index) {
  style = FontInfo{};
  style.font.height = index == CKivDoc::kInfoStyleMaximised ? 80 : -14;
  style.font.weight = 400;
  style.font.charSet = 128;
  style.font.faceName = "ＭＳ Ｐゴシック";
  style.textColor = 0;
  style.backColor = 0xFFFFFF;
  style.backMode = FontInfo::kBackOpaque;
  style.horzPlace = 0;
  style.vertPlace = 0;
}

}  // namespace

const std::array<const char*, CKivDoc::kLastFolderCount> CKivDoc::kLastFolderKeys = {
    "Gen",      "Wrk",       "Csv",       "Vle",      "Vlk",      "Dm",        "Dxf",
    "Gpx",      "Kkd",       "Kml",       "Sal",      "Shp",      "Zmn",       "GeoJson",
    "GenShp",   "Plaza",     "Camera",    "Import",   "Export",   "ImgGsi",    "ImgGsi2",
    "ImgJmc",   "ImgNrm",    "ImgMap",    "Dem50cm",  "Dem2",     "Dem5",      "Dem50",
    "Dem250",   "Dem1km",    "DemGml5",   "DemGml10", "DemGml50", "DemGml250", "DemAster",
    "DemTiff",  "Kbn",       "Kbn2500",   "Kbn25000", "Sokuchi",  "Veldra50",  "Osm",
    "IntraTile", "AutoEtc",  "Gsimap",    "Jinsoku",  "TokyoMj",
};

CKivDoc::CKivDoc(CKivApp* app) : app_(app) {
  MapFileCommands();
  MapLayerCommands();
  MapCommandStates();
  for (FontInfo& style : infoStyles_) style.SetDefaults();
  for (int i = 0; i < kFurnitureStyleCount; ++i) {
    FontInfo& style = furnitureStyles_[static_cast<std::size_t>(i)];
    style.SetDefaults();
    style.font.height = kFurnitureStyles[i].height;
    if (kFurnitureStyles[i].weight != 0) style.font.weight = kFurnitureStyles[i].weight;
    if (kFurnitureStyles[i].face != nullptr) style.font.faceName = kFurnitureStyles[i].face;
  }

  platform::Settings& settings = platform::Settings::Instance();
  for (int i = 0; i < kLastFolderCount; ++i) {
    lastFolders_[static_cast<std::size_t>(i)] =
        settings.GetString(kDataDirectorySection, kLastFolderKeys[static_cast<std::size_t>(i)], "");
  }
  for (int i = 0; i < 2; ++i) {
    ReadTextStyleSetting(settings.GetString(kSettingsSection, kInfoStyleKeys[i], ""), i);
  }
}

CKivDoc::~CKivDoc() {
  platform::Settings& settings = platform::Settings::Instance();
  for (int i = 0; i < kLastFolderCount; ++i) {
    settings.SetString(kDataDirectorySection, kLastFolderKeys[static_cast<std::size_t>(i)],
                       lastFolders_[static_cast<std::size_t>(i)]);
  }
  for (int i = 0; i < 2; ++i) {
    settings.SetString(kSettingsSection, kInfoStyleKeys[i],
                       FormatTextStyleSetting(infoStyles_[static_cast<std::size_t>(i)]));
  }
  settings.RemoveSection(kZoomScaleSection);
  DeleteTempFiles();
}

void CKivDoc::ReadTextStyleSetting(std::string_view text, int index) {
  if (index < 0 || index > 1) return;
  FontInfo& style = infoStyles_[static_cast<std::size_t>(index)];
  SetInfoStyleDefaults(style, index);
  std::string buffer = platform::CutToCp932Bytes(text, kStyleTextBytes);
  std::vector<std::string> fields;
  int n = SplitCsvLine(buffer, kStyleFieldsMax, fields);
  if (n < kStyleFieldsMin) return;
  std::uint32_t defaultBack = style.backColor;
  style.ParseSettingFields(fields);
  if (n < kStyleFieldsMax) style.backColor = defaultBack;
}

bool CKivDoc::IsWorkFilePath(std::string_view path) {
  return EqualsIgnoreCase(GetExtensionPart(path), ".wrk");
}

bool CKivDoc::IsGeographicDisplay() { return !MercatorDisplayFlag(); }

namespace {

bool IsGroupEntry(const KivData& layer) { return CKivDoc::IsUserGroupKind(layer.DataKind()); }

// The edit layer when user layers exist; the queries about it are false without one.
const KivData* ActiveEditLayer(const LayerList& userLayers, const KivData* edit) {
  return userLayers.empty() ? nullptr : edit;
}

bool IsEditableOfKind(const KivData* edit, int geometryKind) {
  return edit != nullptr && edit->GetTotalObjectCount() > 0 && !edit->IsReadOnly() &&
         edit->GeometryKind() == geometryKind;
}

}  // namespace

bool CKivDoc::IsEmpty() const { return userLayers_.empty() && IsBackgroundClosed(); }

bool CKivDoc::IsBackgroundClosed() const {
  return IsVectorBackgroundClosed() && IsRasterClosed();
}

bool CKivDoc::IsVectorBackgroundClosed() const {
  for (BackgroundList list : {kDxf, kDigitalMap2500, kDigitalMap25000, kShpGeographic,
                              kShpPlane, kShpUtm}) {
    if (!backgrounds_[list].empty()) return false;
  }
  return true;
}

bool CKivDoc::IsRasterClosed() const {
  for (BackgroundList list : {kMapViewerImages, kGsiTileImages, kReliefImages,
                              kNormalisedImages, kAlignedImages, kKmlOverlays}) {
    if (!backgrounds_[list].empty()) return false;
  }
  return true;
}

bool CKivDoc::AreAllLayersEmpty() const {
  for (const auto& layer : userLayers_) {
    if (layer->GetTotalObjectCount() != 0) return false;
  }
  return true;
}

bool CKivDoc::IsEditLayerEmpty() const {
  const KivData* edit = ActiveEditLayer(userLayers_, editLayer_);
  return edit == nullptr || edit->GetTotalObjectCount() == 0;
}

bool CKivDoc::IsEditLayerCsvEmpty() const {
  const KivData* edit = ActiveEditLayer(userLayers_, editLayer_);
  return edit == nullptr || edit->GetJoinedRowCount() <= 0;
}

bool CKivDoc::EditLayerHasSelection() const {
  const KivData* edit = ActiveEditLayer(userLayers_, editLayer_);
  return edit != nullptr && edit->AnySelected();
}

bool CKivDoc::AnyLayerHasSelection() const {
  for (auto it = userLayers_.rbegin(); it != userLayers_.rend(); ++it) {
    if ((*it)->AnySelected()) return true;
  }
  return false;
}

bool CKivDoc::IsEditLayerReadOnly() const {
  const KivData* edit = ActiveEditLayer(userLayers_, editLayer_);
  return edit != nullptr && edit->IsReadOnly();
}

bool CKivDoc::IsEditLayerDbf() const { return IsDbfLayer(ActiveEditLayer(userLayers_, editLayer_)); }

bool CKivDoc::IsDbfLayer(const KivData* layer) {
  return layer != nullptr && layer->DataKind() == kDataKindGenEx;
}

bool CKivDoc::IsEditLayerSpecialLayout() const {
  const KivData* edit = ActiveEditLayer(userLayers_, editLayer_);
  return edit != nullptr && (edit->AttributeLayout() == 2 || edit->AttributeLayout() == 3);
}

bool CKivDoc::IsEditLayerGraphShown() const {
  const KivData* edit = ActiveEditLayer(userLayers_, editLayer_);
  return edit != nullptr && (edit->GetDrawSettings().thematicFlags & DrawSetting::kGraphsShown) != 0;
}

bool CKivDoc::IsEditableLineLayer() const {
  return IsEditableOfKind(ActiveEditLayer(userLayers_, editLayer_), 2);
}

bool CKivDoc::IsEditablePolygonLayer() const {
  return IsEditableOfKind(ActiveEditLayer(userLayers_, editLayer_), 3);
}

bool CKivDoc::HasImageToAlign() const {
  for (const auto& layer : backgrounds_[kAlignedImages]) {
    if (layer->DataKind() == kDataKindAlignedImages && layer->IsSelectableNow() &&
        !layer->IsPositionLocked()) {
      return true;
    }
  }
  return false;
}

int CKivDoc::GetLayerCount() const {
  int count = 0;
  for (const auto& layer : userLayers_) {
    if (!IsGroupEntry(*layer)) ++count;
  }
  return count;
}

bool CKivDoc::AnyLayerShowsTooltips() const {
  for (const auto& layer : userLayers_) {
    if (!IsGroupEntry(*layer) && layer->GetTooltipSettings().on != 0) return true;
  }
  return false;
}

bool CKivDoc::GetEditLayerExtent(FRECT& out) const {
  if (userLayers_.empty()) return false;
  out = editLayer_ != nullptr ? editLayer_->Extent() : FRECT{};
  return true;
}

bool CKivDoc::GetDataExtent(FRECT& out) const {
  // The frames of candidate map files count first once their overlay exists.
  if (IsEmpty()) {
    out = CKivView::GetCoastlineExtent();
    return true;
  }
  ExtentUnion all;
  auto addShown = [&all](const LayerList& list, bool skipGroups) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      const KivData& layer = **it;
      if (skipGroups && IsGroupEntry(layer)) continue;
      if (layer.IsSelectableNow()) all.Add(layer.Extent());
    }
  };
  addShown(userLayers_, true);
  for (BackgroundList list : {kShpGeographic, kShpPlane, kShpUtm, kDxf}) {
    addShown(backgrounds_[list], false);
  }
  // Images, Digital Map sets, elevation meshes, fundamental data and DM backgrounds add
  // their extents here, after the vectors, once they can be opened. Tile layers never count.
  out = all.first ? CKivView::GetCoastlineExtent() : all.extent;
  return true;
}

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The cached images are reused only for exactly the transform they were made with.
bool SameTransform(const VcTransform& a, const VcTransform& b) {
  static_assert(sizeof(VcTransform) == 6 * sizeof(double) + 4 * sizeof(std::int32_t),
                "no padding inside the compared transform");
  return std::memcmp(&a, &b, sizeof(VcTransform)) == 0;
}

bool HasSize(const QImage& image, int width, int height) {
  return !image.isNull() && image.width() == width && image.height() == height;
}

void DrawLayer(KivData& layer, platform::Dc& dc, const VcTransform& transform, const RECT& client,
               const RECT& update) {
  KivDraw* drawer = KivDrawOf(layer);
  if (drawer == nullptr) return;
  // The layer's hit tests measure their pixel tolerances with the scales last drawn.
  layer.SetScaleOffset(transform.scaleX, transform.scaleY, transform.offsetX, transform.offsetY);
  PrepareDrawer(*drawer, &dc, transform, client, update);
  drawer->Draw();
  drawer->SetSurface(nullptr);
}

}  // namespace

void CKivDoc::AttachUserLayerDrawer(Gen& layer) {
  layer.SetEnvironment(Environment());
  layer.SetDrawer(CreateUserLayerDrawer(layer));
}

const SysEnvSettings& CKivDoc::Environment() const {
  return app_ != nullptr ? app_->Environment() : kDefaultSysEnvSettings;
}

void CKivDoc::AttachView(CKivView* view) {
  view_ = view;
  // The drawers' quick redraws go to the view that shows them, and to none without one.
  for (const auto& layer : userLayers_) {
    if (KivDraw* drawer = KivDrawOf(*layer)) drawer->SetHost(view);
  }
}

QImage* CKivDoc::CurrentLayerImage(const VcTransform& transform, const RECT& client) {
  if (!HasSize(layerBitmap_, Width(client), Height(client)) || !(layerRect_ == client) ||
      !SameTransform(layerTransform_, transform) || layerBitmapStale || backgroundBitmapStale ||
      printRangeStale) {
    return nullptr;
  }
  return &layerBitmap_;
}

void CKivDoc::DrawMap(platform::Dc& dc, const VcTransform& transform, const RECT& client,
                      const RECT& update) {
  if (transform.outputMode != kOutputScreen) {
    DrawRasterLayers(&dc, transform, client, update);
    DrawVectorLayers(dc, transform, client, update);
    layerBitmapStale = true;
    return;
  }
  const int w = Width(update);
  const int h = Height(update);
  if (w <= 0 || h <= 0) return;
  if (CurrentLayerImage(transform, client) != nullptr) {
    ++counts_.cachedPaints;
    dc.BitBlt(update.left, update.top, w, h, layerBitmap_, update.left - client.left,
              update.top - client.top);
    return;
  }
  if (!HasSize(layerBitmap_, w, h)) layerBitmap_ = QImage(w, h, QImage::Format_RGB32);
  // A failed allocation leaves a null image; the blit then copies nothing.
  if (layerBitmap_.isNull()) return;
  layerBitmap_.fill(QColor(platform::RedOf(kMapBackground), platform::GreenOf(kMapBackground),
                           platform::BlueOf(kMapBackground)));
  ++counts_.layerCompositions;
  DrawRasterCached(layerBitmap_, transform, client, update);
  {
    platform::Dc memory(&layerBitmap_);
    DrawVectorLayers(memory, transform, client, update);
  }
  layerTransform_ = transform;
  layerRect_ = update;
  layerBitmapStale = false;
  printRangeStale = false;
  // The shade of a pending tile-download area is drawn here once tile downloads exist.
  if (view_ != nullptr) view_->DrawPrintRangeShade(layerBitmap_, transform, update);
  dc.BitBlt(update.left, update.top, w, h, layerBitmap_, 0, 0);
}

void CKivDoc::DrawRasterCached(QImage& composition, const VcTransform& transform,
                               const RECT& client, const RECT& update) {
  int dx = update.left - client.left;
  int dy = update.top - client.top;
  const bool current = HasSize(rasterBitmap_, Width(client), Height(client)) &&
                       rasterRect_ == client && SameTransform(rasterTransform_, transform) &&
                       !backgroundBitmapStale;
  if (!current) {
    RECT target = client;
    // While the thumb drags the map only the newly exposed strip is drawn.
    if (view_ != nullptr && view_->IsScrollTracking()) {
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
    backgroundBitmapStale = false;
  }
  platform::Dc memory(&composition);
  memory.BitBlt(0, 0, Width(update), Height(update), rasterBitmap_, dx, dy);
}

void CKivDoc::DrawRasterLayers(platform::Dc* /*dc*/, const VcTransform& /*transform*/,
                               const RECT& /*client*/, const RECT& /*update*/) {
  // The raster order (elevation meshes, relief, map-viewer and hand-loaded map images,
  // image overlays, vector tiles, tile layers, georeferenced images) is walked here, each
  // shown entry drawn over the earlier ones with its attribution, once those layers exist.
}

void CKivDoc::DrawVectorLayers(platform::Dc& dc, const VcTransform& transform,
                               const RECT& client, const RECT& update) {
  // The Digital Map, DM and fundamental-data backgrounds set up their files here and draw
  // their phases in the three passes below, and the relief shading of the Digital Map
  // 25000 goes under everything, once those backgrounds exist.
  auto pass = [&](int geometryKind) {
    for (const OrderEntry& entry : vectorOrder_) {
      if (entry.layer == nullptr) continue;
      // DXF backgrounds draw their shapes in the line pass and their texts in the point
      // pass through their own drawer, once it exists.
      if (geometryKind != kKindPolygon && entry.layer->DataKind() == kDataKindDxfBackground) continue;
      if (entry.layer->GeometryKind() == geometryKind) {
        DrawLayer(*entry.layer, dc, transform, client, update);
      }
    }
  };
  pass(kKindPolygon);
  // The built-in coastline and prefecture map lies here, over the areas.
  pass(kKindLine);
  // The prefecture names lie here.
  pass(kKindPoint);
  for (const auto& layer : userLayers_) {
    if (IsGroupEntry(*layer)) continue;
    DrawLayer(*layer, dc, transform, client, update);
  }
}
