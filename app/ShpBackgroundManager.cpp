/*
 * Loads shapefiles as read-only map backgrounds and keeps one list per data kind: geographic,
 * plane or UTM. A load checks the file kind, reads the file, and brings its coordinates to
 * longitude and latitude, with a datum shift where it is on the Tokyo datum. Register then
 * attaches the drawer, projects the layer for the display if needed and enters it both in the
 * manager's own list and in the document's shared vector order. Work files store a path line and a
 * display line per layer, and the reader relies on that order through a pending flag.
 */
#include "app/ShpBackgroundManager.h"

#include <algorithm>
#include <new>

#include <QApplication>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "common/DataKinds.h"
#include "common/CsvFields.h"
#include "common/PathUtil.h"
#include "common/SheetCorners.h"
#include "draw/ShpDraw.h"
#include "formats/shp/Shp.h"
#include "formats/shp/ShpWorkLines.h"
#include "formats/ui/CFileOptionDlg.h"
#include "layers/ExtentUnion.h"
#include "layers/GenRecords.h"

namespace {

constexpr int kCoordGeographic = 1;
constexpr int kCoordPlane = 2;
constexpr int kCoordUtm = 4;
constexpr int kUnitDegree = 1;
// Datum 0 on a layer means that none was named, and a zone of 0 means the same for zones; the
// loaders test for both.
constexpr int kDatumTokyo = 1;
constexpr int kDatumJgd2011 = 3;

constexpr const char* kNotShapefile = "%s を開けませんでした。\nシェープファイル ではありません。\n";
constexpr const char* kNotGeographic =
    "\"%s\" の読み込みを中止しました。\n\nこのファイルの座標形式は、経緯度（度単位）ではありません。\n\n平面直角座標系で開いてみて下さい。\n";
constexpr const char* kNoUtm = "\"%s\" の読み込みを中止しました。\n\nUTMの投影情報がありません。";
constexpr const char* kAlreadyOpen = "%s は既に開いてます。";

// The kind test of every loader: false after the sniffer's or our message.
bool IsShapefile(const std::string& path) {
  const int kind = CKivDoc::SniffFileKind(path);
  if (kind == 0) return false;
  if (kind != kDataKindShpBackgroundGeographic) {
    ShowWarning(kNotShapefile, path.c_str());
    return false;
  }
  return true;
}

// Shows the error itself and returns null, so the callers just pass the null on.
std::unique_ptr<Shp> LoadWhole(const std::string& path) {
  auto layer = std::make_unique<Shp>();
  const ResultCode rc = layer->Load(path, true);
  if (rc != kResultSuccess) {
    ShowFileError(rc, path);
    return nullptr;
  }
  return layer;
}

// Reads the header alone first, so that a file whose extent is not geographic is refused before
// its whole content is loaded.
std::unique_ptr<Shp> LoadGeographic(const std::string& path, bool tokyo) {
  Shp header;
  const ResultCode rc = header.ReadMainHeader(path);
  if (rc != kResultSuccess) {
    ShowFileError(rc, path);
    return nullptr;
  }
  if (!header.IsGeographicExtent()) {
    ShowWarning(kNotGeographic, path.c_str());
    return nullptr;
  }
  std::unique_ptr<Shp> layer = LoadWhole(path);
  if (!layer) return nullptr;
  layer->SetCoordinateKind(kCoordGeographic);
  layer->SetUnit(kUnitDegree);
  // The answer "Tokyo datum" stands for a file that does not name its datum; a projection
  // file that names JGD2011 is believed, or its data would be shifted a second time.
  if ((tokyo && layer->Datum() == 0) || layer->Datum() == kDatumTokyo) {
    // Reached with datum 1 whatever the answer was, and with datum 0 only when tokyo is true.
    // Datum 3 with tokyo true skips the shift.
    if (!layer->ConvertTokyoDatum()) return nullptr;
  }
  return layer;
}

// Fills in the datum and zone first, then converts plane coordinates to longitude and latitude,
// and only then shifts the datum. The projection needs the zone set, and the other loaders
// likewise shift only geographic coordinates.
std::unique_ptr<Shp> LoadPlane(const std::string& path, bool tokyo, int zone, bool zoneFromFileName) {
  std::unique_ptr<Shp> layer = LoadWhole(path);
  if (!layer) return nullptr;
  if (zoneFromFileName) {
    // A zone found in the file title replaces the answered one; 0 means none was found and keeps
    // the answer. Either way it is used only if the layer has no zone yet.
    if (const int named = ParseZoneNumber(GetFileTitlePart(path)); named != 0) zone = named;
  }
  // What the projection file named stays; the answers fill what it left open.
  if (layer->Datum() == 0) layer->SetDatum(tokyo ? kDatumTokyo : kDatumJgd2011);
  // Noted before the projection step, so the Tokyo test below does not depend on what that step
  // does to the layer's datum.
  const int datum = layer->Datum();
  if (layer->PlaneZone() == 0) layer->SetPlaneZone(zone);  // a zone outside 1-19 stays unset
  layer->SetCoordinateKind(kCoordPlane);
  if (!layer->PlaneToGeographic()) return nullptr;
  if (datum == kDatumTokyo) {
    if (!layer->ConvertTokyoDatum()) return nullptr;
  }
  return layer;
}

std::unique_ptr<Shp> LoadUtm(const std::string& path) {
  std::unique_ptr<Shp> layer = LoadWhole(path);
  if (!layer) return nullptr;
  // Nothing is asked for UTM files, so datum, coordinate kind and zone must all be known once the
  // file is loaded. If one is missing, the file is refused.
  if (layer->Datum() == 0 || layer->CoordinateKind() != kCoordUtm || layer->UtmZone() == 0) {
    ShowWarning(kNoUtm, path.c_str());
    return nullptr;
  }
  if (!layer->UtmToGeographic()) return nullptr;
  if (layer->Datum() == kDatumTokyo && !layer->ConvertTokyoDatum()) return nullptr;
  return layer;
}

// True when the projection file beside path can be read; otherwise the datum (and for
// plane coordinates the zone) are asked.
bool HasReadablePrj(const std::string& path) {
  // The scratch layer is thrown away; only whether the read succeeded counts.
  Shp scratch;
  return scratch.ReadPrj(path) == kResultSuccess;
}

// The coordinate questions of one file of a batch of kind 15 or 16 (nothing is asked when
// its projection file can be read): false when the user skips the file.
bool AskShapefileOptions(const std::string& path, int dataKind, bool lastFile, FileOptions& answers) {
  // The answers stay untouched here, so those given for an earlier file are still there for the
  // next one that has to ask.
  if (HasReadablePrj(path)) return true;
  const std::string name = GetFileNamePart(path);
  // The callback only picks and runs the dialog that fits the kind; cancelling it makes the
  // callback return false.
  return AskFileOptions(answers, lastFile, [&](FileOptions& asked, bool hideApply) {
    if (dataKind == kDataKindShpBackgroundGeographic) {
      CFileBlDlg dlg(name, asked, hideApply, QApplication::activeWindow());
      return dlg.exec() == QDialog::Accepted;
    }
    CFileXyShpDlg dlg(name, asked, hideApply, QApplication::activeWindow());
    return dlg.exec() == QDialog::Accepted;
  });
}

// The work-file keys of each kind: its path line, its display line, the older display line
// that is read but never written (empty when the kind has none).
struct ShpWorkKeys {
  const char* file;
  const char* display;
  const char* oldDisplay;
};

ShpWorkKeys WorkKeysOf(int dataKind) {
  switch (dataKind) {
    case kDataKindShpBackgroundGeographic: return {"ShpFile", "ShpDisp1", "ShpDisp"};
    case kDataKindShpBackgroundPlane: return {"ShpxyFile", "ShpxyDisp1", "ShpxyDisp"};
    default: return {"ShputmFile", "ShputmDisp", ""};
  }
}

}  // namespace

// Returns an empty result for a wrong file kind, a failed load or an unknown data kind, so callers
// must test the layer member. The UTM loader takes neither tokyo nor zone, and the geographic one
// takes no zone.
OpenedLayer LoadShapefileBackground(const std::string& path, int dataKind, bool tokyo, int zone,
                                    bool zoneFromFileName) {
  OpenedLayer opened;
  if (!IsShapefile(path)) return opened;
  std::unique_ptr<Shp> layer;
  switch (dataKind) {
    case kDataKindShpBackgroundGeographic: layer = LoadGeographic(path, tokyo); break;
    case kDataKindShpBackgroundPlane: layer = LoadPlane(path, tokyo, zone, zoneFromFileName); break;
    case kDataKindShpBackgroundUtm: layer = LoadUtm(path); break;
    default: return opened;
  }
  if (!layer) return opened;
  opened.layer = std::move(layer);
  opened.dataKind = dataKind;
  return opened;
}

// Reads with fixed answers: not Tokyo, no zone. OpenFiles also compares its opener with this
// function to decide whether to ask the user, so replacing or wrapping it in the opener table
// would silence the questions.
OpenedLayer OpenShapefileBackground(const std::string& path, int dataKind) {
  return LoadShapefileBackground(path, dataKind, false, 0, false);
}

ShpBackgroundManager::ShpBackgroundManager(CKivDoc& doc, CKivApp* app, int dataKind)
    : doc_(doc), app_(app), dataKind_(dataKind) {}

// Compares path texts exactly and only within this manager's list; a file opened under another
// kind does not count. The warning is shown here, so callers simply skip the file.
bool ShpBackgroundManager::IsOpenAlready(std::string_view path, int /*dataKind*/) {
  const bool open = std::any_of(layers_.begin(), layers_.end(), [path](const auto& layer) {
    return layer->PathName() == path;
  });
  if (open) ShowWarning(kAlreadyOpen, std::string(path).c_str());
  return open;
}

bool ShpBackgroundManager::OpenFiles(const std::vector<std::string>& paths, int dataKind,
                                     KindOpener opener) {
  if (opener == nullptr) return false;
  // Taken before any file is loaded, as the first new layer would change the answer and with it
  // the zoom to extent.
  const bool wasEmpty = doc_.IsEmpty();
  const std::size_t before = layers_.size();
  // The list openers of kinds 15 and 16 ask how to read files without a projection file;
  // the answers (zone 0: none chosen) carry on to the following files.
  const bool asks = opener == OpenShapefileBackground &&
                    (dataKind == kDataKindShpBackgroundGeographic || dataKind == kDataKindShpBackgroundPlane);
  FileOptions answers;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    try {
      if (IsOpenAlready(path, dataKind)) continue;
      OpenedLayer opened;
      if (asks) {
        // A skipped file does not end the batch. With three paths the last-file flag is true only
        // at i = 2.
        if (!AskShapefileOptions(path, dataKind, i + 1 == paths.size(), answers)) continue;
        opened = LoadShapefileBackground(path, dataKind, answers.datum == 1, answers.zone,
                                         answers.zoneFromFileName);
      } else {
        opened = opener(path, dataKind);
      }
      if (opened.layer) Register(std::move(opened.layer), path);
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, path);
    }
  }
  // Layers are only added in the loop, so an equal count means that every file was skipped or
  // failed.
  if (layers_.size() == before) return false;
  // While a work file is loading, the new layers count as success but cause no redraw or signal
  // here.
  if (doc_.workFileLoading) return true;
  doc_.layerBitmapStale = true;
  emit doc_.DocumentChanged(CKivDoc::kChangeExtent | (wasEmpty ? CKivDoc::kChangeZoomToExtent : 0u) |
                                CKivDoc::kChangeLayers,
                            FRECT{});
  return true;
}

// Takes ownership of the layer, or drops it when it is not a Shp. The plain pointer shp stays
// valid after the move into the list, because moving a unique_ptr does not move the object it
// holds.
void ShpBackgroundManager::Register(std::unique_ptr<KivData> layer, const std::string& path) {
  auto* shp = dynamic_cast<Shp*>(layer.get());
  if (shp == nullptr) return;
  shp->SetEnvironment(doc_.Environment());
  // Without an application object the drawer gets no fill patterns.
  FillPatterns* patterns = app_ != nullptr ? &app_->FillPatternBitmaps() : nullptr;
  shp->SetDrawer(std::make_unique<ShpDraw>(shp, patterns, doc_.Host()));
  shp->SetDataKind(dataKind_);
  shp->SetReadOnly(true);
  if (!CKivDoc::IsGeographicDisplay()) shp->ToWebMercator();
  // The order entry borrows the layer, while layers_ owns it. Whatever removes a layer from the
  // list must also remove its entry here, as CloseAll does.
  doc_.VectorOrder().push_back(DocOrderEntry{0, shp});
  layers_.push_back(std::move(layer));
  doc_.SetLastFolder(CKivDoc::kFolderShp, GetFolderPart(path));
}

// Removes the order entries before destroying the layers, so that no entry is left pointing at a
// deleted layer. Clearing the pending flag keeps a later display line from waiting for a layer
// that is gone.
void ShpBackgroundManager::CloseAll() {
  displayLinePending_ = false;
  std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  order.erase(std::remove_if(order.begin(), order.end(),
                             [this](const DocOrderEntry& e) {
                               // Matches by pointer against this manager's own layers, so entries
                               // of other managers keep their places in the order.
                               return std::any_of(layers_.begin(), layers_.end(),
                                                  [&e](const auto& l) { return l.get() == e.layer; });
                             }),
              order.end());
  while (!layers_.empty()) layers_.pop_back();
}

// Draws one entry of the vector order per call. The pass is translated to a geometry kind and
// compared with the layer's, so a polygon layer is drawn in the area pass and ignored in the line
// and point passes.
void ShpBackgroundManager::Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) {
  if (entry == nullptr || entry->layer == nullptr) return;
  int geometryKind = 0;
  switch (pass) {
    case Pass::kAreas: geometryKind = kKindPolygon; break;
    case Pass::kLines: geometryKind = kKindLine; break;
    case Pass::kPoints: geometryKind = kKindPoint; break;
    default: return;
  }
  if (entry->layer->GeometryKind() == geometryKind) DrawLayerOnto(*entry->layer, target);
}

void ShpBackgroundManager::AddExtent(ExtentUnion& all) const { AddShownExtents(layers_, false, all); }

void ShpBackgroundManager::Snap(const FPOINT& point, const DocOrderEntry* entry, int /*skipObject*/,
                                int /*skipVertex*/, SnapCandidate& best) {
  if (entry == nullptr || entry->layer == nullptr) return;
  FPOINT snapped;
  double distanceSq = 0.0;
  // The vertex being moved belongs to the edit layer, never to a background.
  const int kind = entry->layer->SnapPoint(point, snapped, distanceSq, 0, -1);
  // A hit replaces the best one only if it is strictly nearer: squared distance 4 beats 9, but a
  // second 9 leaves the earlier hit in place. With no hit so far, any distance is accepted.
  if (kind != 0 && (best.kind == 0 || distanceSq < best.distanceSq)) {
    best = SnapCandidate{snapped, kind, distanceSq};
  }
}

void ShpBackgroundManager::WriteWorkFileLines(std::vector<std::string>& lines) const {
  WriteWorkFileLinesFor(doc_.WorkFilePath(), lines);
}

void ShpBackgroundManager::WriteWorkFileLinesFor(const std::string& workFile,
                                                 std::vector<std::string>& lines) const {
  // The three kinds share one place in the vector order, which reading rebuilds in file
  // order: the geographic manager writes every shapefile background, entry by entry.
  if (dataKind_ != kDataKindShpBackgroundGeographic) return;
  for (const DocOrderEntry& entry : doc_.VectorOrder()) {
    if (entry.layer == nullptr) continue;
    // The layer's data kind leads to the manager that holds it. An entry whose manager is of
    // another class gives null in the cast and is passed over.
    const auto* owner = dynamic_cast<const ShpBackgroundManager*>(doc_.ManagerOfKind(entry.layer->DataKind()));
    if (owner != nullptr) owner->WriteLayerLines(*entry.layer, workFile, lines);
  }
}

// Appends the path line and then the display line directly after it, because reading gives a
// display line to the layer opened last. A layer this manager does not hold writes nothing.
void ShpBackgroundManager::WriteLayerLines(const KivData& layer, const std::string& workFile,
                                           std::vector<std::string>& lines) const {
  const bool own = std::any_of(layers_.begin(), layers_.end(),
                               [&layer](const auto& held) { return held.get() == &layer; });
  if (!own) return;
  const ShpWorkKeys keys = WorkKeysOf(dataKind_);
  std::string line = std::string(keys.file) + "=";
  WriteCsvText(line, MakeRelativePath(workFile, layer.PathName()));
  // After the path, a plane layer in zone 9 that was shifted from Tokyo ends in ,9,1 and a
  // geographic one that was not shifted ends in ,0. UTM lines carry the path alone.
  if (dataKind_ == kDataKindShpBackgroundPlane) line += "," + std::to_string(layer.PlaneZone());
  if (dataKind_ != kDataKindShpBackgroundUtm) line += layer.TokyoConverted() ? ",1" : ",0";
  lines.push_back(std::move(line));
  lines.push_back(std::string(keys.display) + "=" + formats::shp::FormatShpDispValue(layer.GetDrawSettings()));
}

std::vector<std::string> ShpBackgroundManager::WorkFileKeys() const {
  const ShpWorkKeys keys = WorkKeysOf(dataKind_);
  std::vector<std::string> owned = {keys.file, keys.display};
  if (*keys.oldDisplay != '\0') owned.emplace_back(keys.oldDisplay);
  return owned;
}

// The result tells whether the line was taken, not whether a layer was opened. A foreign key or
// unreadable fields give false; a file already open, a failed load or a lack of memory still give
// true.
bool ShpBackgroundManager::ReadWorkFilePathLine(std::string_view key, const WorkPathValue& written,
                                                const std::string& resolved) {
  if (key != WorkKeysOf(dataKind_).file) return false;
  // Cleared before anything can fail, so the display line that follows a failed or repeated path
  // is not applied to an earlier layer.
  displayLinePending_ = false;
  formats::shp::ShpPathFields fields;
  if (formats::shp::ParseShpPathFields(written.rest, dataKind_ == kDataKindShpBackgroundPlane, fields) !=
      kResultSuccess) {
    return false;
  }
  try {
    if (IsOpenAlready(resolved, dataKind_)) return true;
    // The zone comes from the line itself, so the file name is not searched for one.
    OpenedLayer opened = LoadShapefileBackground(resolved, dataKind_, fields.tokyo, fields.zone, false);
    if (!opened.layer) return true;
    Register(std::move(opened.layer), resolved);
    // Set only once the layer is registered, when it is the last in the list, which is where
    // ReadWorkFileLine looks for it.
    displayLinePending_ = true;
  } catch (const std::bad_alloc&) {
    ShowFileError(kResultNoMemory, resolved);
  }
  return true;
}

bool ShpBackgroundManager::ReadWorkFileLine(std::string_view key, std::string_view value) {
  const ShpWorkKeys keys = WorkKeysOf(dataKind_);
  const bool current = key == keys.display;
  const bool old = *keys.oldDisplay != '\0' && key == keys.oldDisplay;
  if (!current && !old) return false;
  // A display line belongs to the layer its path line opened, never to an earlier one.
  if (!displayLinePending_ || layers_.empty()) return true;
  // One path line allows one display line; a second is accepted but ignored.
  displayLinePending_ = false;
  KivData& layer = *layers_.back();
  // The parser receives the layer's current settings as its starting point. The result is applied
  // only on success, so an unreadable value leaves the layer's look as it was, and the line still
  // counts as handled.
  const DrawSetting start = layer.GetDrawSettings();
  DrawSetting setting;
  const ResultCode rc = current ? formats::shp::ParseShpDispValue(value, start, setting)
                                : formats::shp::ParseShpDispOldValue(value, start, setting);
  if (rc == kResultSuccess) layer.SetDrawSettings(setting);
  return true;
}
