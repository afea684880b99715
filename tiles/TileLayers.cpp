/*
 * Holds what the user sets for each tile layer, passes it to the layer's manager, decides whether
 * a view can show the layer, and converts the settings to and from work-file lines. Reading a line
 * fills the layer and some fields of its manager, ApplySettings then pushes the remaining options,
 * and ChooseGrid turns a view into the box of degrees for which the manager works out tiles. Each
 * pair of write and read methods shares a layout by field number, counted from 1, so a field added
 * or moved on one side shifts everything after it on the other. The readers make their checks
 * first, so a refused line changes nothing.
 */
#include "tiles/TileLayers.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/WebMercator.h"
#include "platform/TextCodec.h"
#include "tiles/TileCache.h"
#include "tiles/TileLineParts.h"
#include "tiles/TileSettingsFile.h"

namespace {

using namespace tileline;

// The latitude at which the Web Mercator world becomes a square; tiles of that scheme end there.
constexpr double kMaxMercatorLat = 85.051128;
constexpr double kWorldWest = -180.0;
// Beyond 180 so that a view across the date line stays in one piece: 170 to 190 is kept whole.
constexpr double kWorldEast = 360.0;
// The 1:500,000 map images and the historical maps cover Japan only.
constexpr FRECT kJapanBox{120.0, 20.0, 156.0, 46.0};
// The Kanto rapid survey map and the Tokyo 1:5000 map.
constexpr FRECT kKantoBox{138.95, 34.86, 140.89, 36.45};
constexpr FRECT kTokyoBox{139.71, 35.65, 139.8, 35.72};
// The GSI line's name field holds at most this many bytes.
constexpr std::size_t kGsiNameBytes = 43;
constexpr int kGsiLineFirstThreshold = 20;  // field 21, zero-based
constexpr int kGsiLineTopZoom = 18;
constexpr int kTableZoomsFrom1 = 21;        // thresholds of zoom 1 to 21

bool WorldCovers(const FRECT& b) {
  // Tests for overlap, not containment: one shared edge is enough, and b may reach far outside the
  // world.
  return !(b.xmax < kWorldWest || b.xmin > kWorldEast || b.ymax < -kMaxMercatorLat ||
           b.ymin > kMaxMercatorLat);
}

bool BoxCovers(const FRECT& area, const FRECT& b) {
  // The same overlap test against a smaller area: against 120 to 156 degrees east, a view from 100
  // to 121 passes and one from 100 to 119 does not.
  return !(b.xmax < area.xmin || b.xmin > area.xmax || b.ymax < area.ymin || b.ymin > area.ymax);
}

// A zoom limit of a line: -1 (none) to 21.
int ClampZoom(int z) { return z < -1 ? -1 : (z >= kScaleTableSize ? kScaleTableSize - 1 : z); }

// The scale range of a display setting: its switch and the two denominators, in that order.
void WriteScaleRange(LineWriter& w, const ImageDispSetting& d) {
  w.Int(d.scaleLimit);
  w.Denominator(d.maxDenominator);
  w.Denominator(d.minDenominator);
}

void ReadScaleRange(const LineFields& f, int first, ImageDispSetting& d) {
  d.scaleLimit = f.Int(first);
  d.maxDenominator = f.Number(first + 1);
  d.minDenominator = f.Number(first + 2);
}

// Reads the scale range only when the line is long enough to hold it (older lines end
// before it).
void ReadScaleRangeIfPresent(const LineFields& f, int first, ImageDispSetting& d) {
  // With first = 41 this asks for 43 fields or more, and 43 is the last one ReadScaleRange takes.
  if (f.Count() > first + 1) ReadScaleRange(f, first, d);
}

// The eight fields that open the GSI and tile-service lines: four display fields, the
// shown, save and offline switches with an unused field before offline.
void WriteServiceHead(LineWriter& w, const ImageDispSetting& d, int shown, int saveTiles, int offline) {
  for (int v : {d.tone, d.alpha, d.stretchMode, d.multiply, shown, saveTiles, 0, offline}) w.Int(v);
}

// The display setting of a GSI or tile-service line: the four head fields, the tile-label
// switch (which also draws the frame) at labelField and the scale range from rangeField.
ImageDispSetting ReadServiceDisplay(const LineFields& f, int labelField, int rangeField) {
  // Starts from zeros, so a line that ends before the scale range leaves scaleLimit at 0, and
  // ChooseGrid then ignores the two denominators.
  ImageDispSetting d{};
  d.tone = f.Int(1);
  d.alpha = f.Int(2);
  d.stretchMode = f.Int(3);
  d.multiply = f.Int(4);
  d.frame = d.tileLabel = f.Int(labelField);
  ReadScaleRangeIfPresent(f, rangeField, d);
  return d;
}

// The six display fields that open the tile-folder and URL-template lines.
void WriteDisplayHead(LineWriter& w, const ImageDispSetting& d) {
  for (int v : {d.frame, d.tileLabel, d.tone, d.alpha, d.multiply, d.stretchMode}) w.Int(v);
}

void ReadDisplayHead(const LineFields& f, ImageDispSetting& d) {
  d.frame = f.Int(1);
  d.tileLabel = f.Int(2);
  d.tone = f.Int(3);
  d.alpha = f.Int(4);
  d.multiply = f.Int(5);
  d.stretchMode = f.Int(6);
}

// The display setting of a tile-folder or URL-template line: the six head fields and the
// scale range from rangeField.
ImageDispSetting ReadFolderDisplay(const LineFields& f, int rangeField) {
  ImageDispSetting d{};
  ReadDisplayHead(f, d);
  ReadScaleRangeIfPresent(f, rangeField, d);
  return d;
}

// The zoom limits at fields first and first + 1; a line older than them gives the old
// limits.
void ReadZoomRange(const LineFields& f, int first, RasManager& m) {
  // Both limits or neither: with first = 39 the line needs 40 fields.
  const bool zooms = f.Count() >= first + 1;
  m.minZoom = zooms ? ClampZoom(f.Int(first)) : kOldLineMinZoom;
  m.maxZoom = zooms ? ClampZoom(f.Int(first + 1)) : kOldLineMaxZoom;
}

}  // namespace

// --- TileLayer ------------------------------------------------------------------------------

void TileLayer::SwitchToWebMercator() {
  // Reset does not clear this, so a layer closed and opened again stays in Web Mercator.
  webMercator = true;
  scaleLimit = kTileScaleLimitMercator;
  Manager().webMercator = true;
}

bool TileLayer::ApplyDisplaySetting(const ImageDispSetting& setting) {
  // An equal setting returns before the manager is touched. True tells the caller that something
  // changed.
  if (setting == display) return false;
  Manager().SetDisplaySetting(setting);
  display = setting;
  return true;
}

void TileLayer::ResetDisplay() {
  display.frame = 0;
  display.tone = 0;
  display.alpha = 255;
  display.stretchMode = kStretchModeQuality;
  // With the switch at 0 the two denominators below have no effect; they are the widest range,
  // ready for when it is set to 1.
  display.scaleLimit = 0;
  display.maxDenominator = 100000000.0;
  display.minDenominator = 1.0;
}

// Goes from the cheap refusals (closed, scale) to the geometry: client rectangle to map box, to
// degrees, to the part inside the tile world. False means that there is nothing to draw for this
// view.
bool TileLayer::ChooseGrid(const VcTransform& transform, const RECT& client) {
  if (shown == 0) return false;
  const double d = transform.scaleDenominator;
  // Written as a negated <= so that a NaN denominator is refused too. The zero tests protect the
  // divisions below.
  if (!(d <= kTileMaxDenominator) || transform.scaleX == 0 || transform.scaleY == 0) return false;
  // The limits are compared with the rounded value: at 25000.4 a layer limited to 25000 still
  // draws, at 25000.6 it does not.
  const double n = std::round(d);
  if (display.scaleLimit == 1 && (n < display.minDenominator || n > display.maxDenominator)) {
    return false;
  }
  // This limit belongs to the layer itself and holds even when the user's scale range is off.
  if (n > scaleLimit) return false;
  // Undoes the view transform. Client y grows downwards and map y upwards, hence the minus signs
  // and the bottom edge giving ymin: with offsetY 200 and scaleY 2, a bottom of 400 gives -100 and
  // a top of 0 gives 100.
  FRECT box{(client.left - transform.offsetX) / transform.scaleX,
            -(client.bottom - transform.offsetY) / transform.scaleY,
            (client.right - transform.offsetX) / transform.scaleX,
            -(client.top - transform.offsetY) / transform.scaleY};
  // In a Web Mercator view the box is in projected units, while Covers and the limits below are in
  // degrees.
  if (webMercator) {
    FRECT degrees{};
    MercatorRectToLonLat(box, degrees);
    box = degrees;
  }
  if (!Covers(box)) return false;
  // Trimming comes after Covers, which has made sure that the box meets the world, so the edges
  // cannot cross: -200 to -170 becomes -180 to -170.
  box.xmin = std::max(box.xmin, kWorldWest);
  box.ymin = std::max(box.ymin, -kMaxMercatorLat);
  box.xmax = std::min(box.xmax, kWorldEast);
  box.ymax = std::min(box.ymax, kMaxMercatorLat);
  return Manager().ComputeTileGrid(n, box);
}

void OptionTileLayer::ResetOptions() {
  shown = 0;
  saveTiles = 0;
  offline = 0;
  showZoomLevel = 0;
  showNoData = 1;
  absolutePaths = 0;
  // OsmLayer::Reset replaces this limit afterwards for a tile folder, so it has to call
  // ResetOptions first.
  scaleLimit = DefaultScaleLimit();
  cacheFolder.clear();
  ResetDisplay();
}

void OptionTileLayer::PushOptions(RasManager& m) {
  // Tiles in memory may come from the folder or settings that are about to be replaced.
  m.FreeTiles();
  m.cacheRoot = AddBackslash(cacheFolder);
  m.saveTiles = saveTiles != 0;
  m.offline = offline != 0;
  m.showNoData = showNoData != 0;
  m.SetDisplaySetting(display);
}

// --- GsimapLayer ----------------------------------------------------------------------------

GsimapLayer::GsimapLayer(int index)
    : layerIndex(index), manager_(std::make_unique<GsimapManager>(index)) {
  // Runs in the body because Reset already uses manager_.
  Reset();
}

void GsimapLayer::Reset() {
  ResetOptions();
  manager_->FreeTiles();
  // The slots below this number are fixed layers and keep their definition; only the user's own
  // slots lose theirs on closing.
  if (layerIndex >= kGsiFixedLayers) {
    manager_->ClearUserLayer();
    manager_->ResetZoomRange();
  }
}

void GsimapLayer::ApplySettings() {
  // A closed layer leaves the manager's tiles, folder and switches as they were.
  if (shown == 0) return;
  PushOptions(*manager_);
}

bool GsimapLayer::Covers(const FRECT& box) const { return WorldCovers(box); }

std::string GsimapLayer::WriteLine(std::string_view key, std::string_view base) const {
  const GsimapManager& m = *manager_;
  LineWriter w(key);
  WriteServiceHead(w, display, shown, saveTiles, offline);
  // Field 9, which ReadLine does not take back: the slot is decided by the key.
  w.Int(layerIndex);
  w.Int(showZoomLevel);
  w.Int(m.imageFormat);
  w.Int(m.minZoom);
  w.Int(m.maxZoom);
  w.Int(display.tileLabel);
  w.Int(showNoData);
  w.Text(FolderForLine(cacheFolder, base, absolutePaths));
  w.Text(m.name);
  w.Text(m.layerId);
  w.Int(absolutePaths);
  // Holds field 20; the thresholds start at 21.
  w.Int(0);
  // Written from zoom 18 down to zoom 1, the reverse of the other tile lines. Zooms 0 and 19 to 21
  // have no field.
  for (int z = kGsiLineTopZoom; z >= 1; --z) w.Int(m.userScaleTable[static_cast<std::size_t>(z)]);
  // These two hold fields 39 and 40, so that the scale range starts at 41, where ReadLine looks
  // for it.
  w.Int(0);
  w.Int(0);
  WriteScaleRange(w, display);
  return w.Finish();
}

bool GsimapLayer::ReadLine(std::string_view value, std::string_view base) {
  const LineFields f(value, kTileLineMaxFieldsLong);
  if (f.Count() < kGsiLineMinFields) return false;
  // The layer id names a folder of the cache and a part of the URL.
  const std::string id = f.Text(18);
  if (!id.empty() && !IsSafeCachePart(id)) return false;
  // Without a base folder the line's own folder has to pass this check before anything is stored.
  if (base.empty() && !IsSafeSettingsFolder(f.Text(16))) return false;
  ApplyDisplaySetting(ReadServiceDisplay(f, 14, 41));
  GsimapManager& m = *manager_;
  shown = f.Int(5);
  saveTiles = f.Int(6);
  offline = f.Int(8);
  // The slot is the document's; a line read into it keeps it.
  showZoomLevel = f.Int(10);
  m.imageFormat = f.Int(11);
  m.minZoom = ClampZoom(f.Int(12));
  m.maxZoom = ClampZoom(f.Int(13));
  showNoData = f.Int(15);
  // Counted in bytes of code page 932, not in characters: a name of 30 two-byte characters takes
  // 60 bytes and is cut.
  m.name = platform::CutToCp932Bytes(f.Text(17), kGsiNameBytes);
  m.layerId = id;
  // Read before the folder, because FolderFromLine needs it to interpret the path.
  absolutePaths = f.Int(19);
  cacheFolder = FolderFromLine(f.Text(16), base, absolutePaths);
  ScaleTable t{};
  for (int i = 0; i < kGsiLineTopZoom; ++i) {
    // Field 21 goes to zoom 18 and field 38 to zoom 1; the zooms without a field stay 0.
    t[static_cast<std::size_t>(kGsiLineTopZoom - i)] = f.Int(kGsiLineFirstThreshold + 1 + i);
  }
  m.SetScaleTable(t, true);
  return true;
}

// --- OsmLayer -------------------------------------------------------------------------------

OsmLayer::OsmLayer(int subKind_, int service)
    : subKind(subKind_), service_(service), manager_(std::make_unique<OsmManager>(subKind_, service)) {
  Reset();
}

void OsmLayer::Reset() {
  ResetOptions();
  if (service_ == kTileServiceLocal) {
    scaleLimit = kTileScaleLimitMercator;
    // Overrides the 0 that ResetOptions has just set.
    offline = 1;
    subKind = 0;
  } else if (service_ != kTileServiceTemplate) {
    subKind = 0;
  }
  manager_->FreeTiles();
  manager_->ResetZoomRange();
}

void OsmLayer::ApplySettings() {
  if (shown == 0) return;
  // The readers change subKind on the layer only; the manager learns of it here.
  manager_->layerIndex = subKind;
  PushOptions(*manager_);
}

bool OsmLayer::Covers(const FRECT& box) const {
  switch (service_) {
    case kTileServiceOlk500k:
      return BoxCovers(kJapanBox, box);
    case kTileServiceKanto:
      return BoxCovers(kKantoBox, box);
    case kTileServiceTokyo5000:
      return BoxCovers(kTokyoBox, box);
    default:
      // OpenStreetMap, tile folders and URL templates have no area of their own, so only the
      // bounds of the tile world apply.
      return WorldCovers(box);
  }
}

namespace {

using namespace tileline;

void WriteTableFrom1(LineWriter& w, const ScaleTable& t) {
  for (int z = 1; z <= kTableZoomsFrom1; ++z) w.Int(t[static_cast<std::size_t>(z)]);
}

// Thresholds of zoom 1 to 21 from field first on; zoom 0 from keep.
ScaleTable ReadTableFrom1(const LineFields& f, int first, const ScaleTable& keep) {
  ScaleTable t{};
  // The lines have no field for zoom 0, so its present threshold is carried over instead of
  // becoming 0.
  t[0] = keep[0];
  // 21 fields in rising order: with first = 13, zoom 1 is field 13 and zoom 21 is field 33.
  for (int z = 1; z <= kTableZoomsFrom1; ++z) t[static_cast<std::size_t>(z)] = f.Int(first + z - 1);
  return t;
}

}  // namespace

std::string OsmLayer::WriteServiceLine(std::string_view key, std::string_view base) const {
  LineWriter w(key);
  WriteServiceHead(w, display, shown, saveTiles, offline);
  w.Int(subKind);
  w.Int(showZoomLevel);
  w.Int(display.tileLabel);
  w.Text(FolderForLine(cacheFolder, base, absolutePaths));
  WriteTableFrom1(w, manager_->userScaleTable);
  WriteScaleRange(w, display);
  return w.Finish();
}

bool OsmLayer::ReadServiceLine(std::string_view value, std::string_view base) {
  const LineFields f(value, kTileLineMaxFieldsShort);
  if (f.Count() < kServiceLineMinFields) return false;
  // Label switch at 11, scale range from 34, right after the thresholds in 13 to 33.
  ApplyDisplaySetting(ReadServiceDisplay(f, 11, 34));
  shown = f.Int(5);
  saveTiles = f.Int(6);
  offline = f.Int(8);
  // OpenStreetMap has a single sub-kind, so whatever its line says is ignored.
  subKind = service_ == kTileServiceOsm ? 0 : f.Int(9);
  showZoomLevel = f.Int(10);
  // This line has no field for absolutePaths; the layer's present value decides how the path is
  // read.
  cacheFolder = FolderFromLine(f.Text(12), base, absolutePaths);
  manager_->SetScaleTable(ReadTableFrom1(f, 13, manager_->userScaleTable), true);
  return true;
}

std::string OsmLayer::WriteFolderLine(std::string_view key, std::string_view base) const {
  const OsmManager& m = *manager_;
  LineWriter w(key);
  WriteDisplayHead(w, display);
  w.Int(shown);
  // Holds field 8, which the reader skips.
  w.Int(0);
  w.Int(showZoomLevel);
  w.Int(subKind);
  w.Int(showNoData);
  w.Int(m.imageFormat);
  w.Text(FolderForLine(cacheFolder, base, absolutePaths));
  w.Text(m.name);
  WriteTableFrom1(w, m.userScaleTable);
  WriteScaleRange(w, display);
  w.Int(m.minZoom);
  w.Int(m.maxZoom);
  return w.Finish();
}

bool OsmLayer::ReadFolderLine(std::string_view value, std::string_view base) {
  const LineFields f(value, kTileLineMaxFieldsShort);
  if (f.Count() < kFolderLineMinFields) return false;
  ApplyDisplaySetting(ReadFolderDisplay(f, 36));
  OsmManager& m = *manager_;
  // The line has no save or offline field, so both switches stay as they are; Reset has set
  // offline to 1 for a tile folder.
  shown = f.Int(7);
  showZoomLevel = f.Int(9);
  subKind = f.Int(10);
  showNoData = f.Int(11);
  m.imageFormat = f.Int(12);
  cacheFolder = FolderFromLine(f.Text(13), base, absolutePaths);
  m.name = f.Text(14);
  m.SetScaleTable(ReadTableFrom1(f, 15, m.userScaleTable), true);
  // The limits stand last, in 39 and 40, so that lines written before they existed still read
  // correctly up to there.
  ReadZoomRange(f, 39, m);
  return true;
}

std::string OsmLayer::WriteTemplateLine(std::string_view key, std::string_view base) const {
  const OsmManager& m = *manager_;
  LineWriter w(key);
  WriteDisplayHead(w, display);
  w.Int(shown);
  w.Int(saveTiles);
  w.Int(offline);
  w.Int(0);
  w.Int(showZoomLevel);
  w.Int(showNoData);
  w.Int(absolutePaths);
  w.Int(subKind);
  w.Int(m.imageFormat);
  // Here the scale range comes before the folder, in 16 to 18, and not after the thresholds as in
  // the other lines.
  WriteScaleRange(w, display);
  w.Text(FolderForLine(cacheFolder, base, absolutePaths));
  w.Text(m.name);
  w.Text(m.urlBase);
  w.Text(m.urlSuffix);
  WriteTableFrom1(w, m.userScaleTable);
  w.Int(m.minZoom);
  w.Int(m.maxZoom);
  return w.Finish();
}

bool OsmLayer::ReadTemplateLine(std::string_view value, std::string_view base) {
  const LineFields f(value, kTileLineMaxFieldsLong);
  if (f.Count() < kTemplateLineMinFields) return false;
  if (base.empty() && !IsSafeSettingsFolder(f.Text(19))) return false;
  ApplyDisplaySetting(ReadFolderDisplay(f, 16));
  OsmManager& m = *manager_;
  shown = f.Int(7);
  saveTiles = f.Int(8);
  offline = f.Int(9);
  showZoomLevel = f.Int(11);
  showNoData = f.Int(12);
  absolutePaths = f.Int(13);
  // A URL-template layer's sub-kind is its slot: a line from another slot (or from a tile
  // settings file) does not move it.
  if (service_ != kTileServiceTemplate) subKind = f.Int(14);
  m.imageFormat = f.Int(15);
  cacheFolder = FolderFromLine(f.Text(19), base, absolutePaths);
  m.name = f.Text(20);
  m.urlBase = f.Text(21);
  m.urlSuffix = f.Text(22);
  // Thresholds fill 23 to 43, which puts the zoom limits at 44 and 45.
  m.SetScaleTable(ReadTableFrom1(f, 23, m.userScaleTable), true);
  ReadZoomRange(f, 44, m);
  return true;
}

// --- KjmapLayer -----------------------------------------------------------------------------

KjmapLayer::KjmapLayer(int periodSlot_)
    : periodSlot(periodSlot_), manager_(std::make_unique<KjmapManager>(periodSlot_)) {
  Reset();
}

void KjmapLayer::Reset() {
  shown = 0;
  scaleLimit = DefaultScaleLimit();
  manager_->FreeTiles();
  ResetDisplay();
}

void KjmapLayer::ApplySettings() {
  if (shown == 0) return;
  // The tiles held may belong to the area shown before, so they go before SetArea.
  manager_->FreeTiles();
  manager_->SetArea(area);
  manager_->SetDisplaySetting(display);
}

bool KjmapLayer::Covers(const FRECT& box) const { return BoxCovers(kJapanBox, box); }

std::string KjmapLayer::WriteLine(std::string_view key) const {
  LineWriter w(key);
  w.Int(display.tone);
  w.Int(display.alpha);
  w.Int(display.multiply);
  w.Int(display.stretchMode);
  w.Int(shown);
  w.Int(area);
  w.Int(periodSlot);
  WriteScaleRange(w, display);
  return w.Finish();
}

bool KjmapLayer::ReadLine(std::string_view value) {
  const LineFields f(value, kTileLineMaxFieldsShort);
  if (f.Count() < kKjmapLineMinFields) return false;
  const int areaRead = f.Int(6);
  // -1 is accepted besides the area numbers 0 to kKjmapAreaCount - 1. Anything else refuses the
  // line before the layer is changed.
  if (areaRead < -1 || areaRead >= kKjmapAreaCount) return false;
  ImageDispSetting d{};
  d.tone = f.Int(1);
  d.alpha = f.Int(2);
  d.multiply = f.Int(3);
  d.stretchMode = f.Int(4);
  // The line stores neither switch, so a historical map read from it has no frame and no labels.
  d.frame = d.tileLabel = 0;
  ReadScaleRange(f, 8, d);
  ApplyDisplaySetting(d);
  shown = f.Int(5);
  area = areaRead;
  // Field 7 repeats the period; slot i always shows period i, whatever a line says.
  return true;
}
