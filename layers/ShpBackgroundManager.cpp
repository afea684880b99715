#include "layers/ShpBackgroundManager.h"

#include <algorithm>
#include <new>

#include "common/CoordinateCodes.h"
#include "common/CsvFields.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/SheetCorners.h"
#include "formats/FormatDriver.h"
#include "layers/ManagerHost.h"
#include "layers/shp/Shp.h"
#include "layers/shp/ShpWorkLines.h"

namespace {

constexpr const char* kNotShapefile = "%s を開けませんでした。\nシェープファイル ではありません。\n";
constexpr const char* kNotGeographic =
    "\"%s\" の読み込みを中止しました。\n\nこのファイルの座標形式は、経緯度（度単位）ではありません。\n\n平面直角座標系で開いてみて下さい。\n";
constexpr const char* kNoUtm = "\"%s\" の読み込みを中止しました。\n\nUTMの投影情報がありません。";

// The kind test of every loader: false after the sniffer's or our message.
bool IsShapefile(const std::string& path) {
  const int kind = SniffFileKindOfFileWithDrivers(path);
  if (kind == 0) return false;
  if (kind != kDataKindShpBackgroundGeographic) {
    ShowWarning(kNotShapefile, path.c_str());
    return false;
  }
  return true;
}

std::unique_ptr<Shp> LoadWhole(const std::string& path) {
  auto layer = std::make_unique<Shp>();
  const ResultCode rc = layer->Load(path, true);
  if (rc != kResultSuccess) {
    ShowFileError(rc, path);
    return nullptr;
  }
  return layer;
}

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
    if (!layer->ConvertTokyoDatum()) return nullptr;
  }
  return layer;
}

std::unique_ptr<Shp> LoadPlane(const std::string& path, bool tokyo, int zone, bool zoneFromFileName) {
  std::unique_ptr<Shp> layer = LoadWhole(path);
  if (!layer) return nullptr;
  if (zoneFromFileName) {
    if (const int named = ParseZoneNumber(GetFileTitlePart(path)); named != 0) zone = named;
  }
  // What the projection file named stays; the answers fill what it left open.
  if (layer->Datum() == 0) layer->SetDatum(tokyo ? kDatumTokyo : kDatumJgd2011);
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
  Shp scratch;
  return scratch.ReadPrj(path) == kResultSuccess;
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

OpenedLayer OpenShapefileBackground(const std::string& path, int dataKind, const OpenOptions& options) {
  return LoadShapefileBackground(path, dataKind, options.tokyoDatum, options.planeZone,
                                 options.zoneFromFileName);
}

ShpBackgroundManager::ShpBackgroundManager(ManagerHost& doc, int dataKind, DrawerMaker makeDrawer,
                                           OptionsAsker ask, FirstDisplay firstDisplay)
    : FileBackgroundManager(doc, dataKind, std::move(makeDrawer)), ask_(ask), firstDisplay_(std::move(firstDisplay)) {}

bool ShpBackgroundManager::AskOpenOptions(const std::string& path, KindOpener opener, bool lastFile,
                                          OpenOptions& answers) {
  // The list openers of kinds 15 and 16 ask how to read files without a projection file;
  // the answers (zone 0: none chosen) carry on to the following files.
  const bool asks = ask_ != nullptr && opener == OpenShapefileBackground &&
                    (dataKind_ == kDataKindShpBackgroundGeographic || dataKind_ == kDataKindShpBackgroundPlane);
  if (!asks || HasReadablePrj(path)) return true;
  return ask_(path, dataKind_, lastFile, answers);
}

bool ShpBackgroundManager::IsLayerOfKind(const KivData& layer) const {
  return dynamic_cast<const Shp*>(&layer) != nullptr;
}

bool ShpBackgroundManager::AcceptOpened(KivData& layer) {
  return !firstDisplay_ || firstDisplay_(static_cast<Shp&>(layer));
}

void ShpBackgroundManager::ToMapCoordinates(KivData& layer) {
  if (MercatorDisplayFlag()) static_cast<Shp&>(layer).ToWebMercator();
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
    if (entry.layer->DataKind() == kDataKindShpGroup) {
      WriteGroupLine(*entry.layer, lines);
      continue;
    }
    const auto* owner = dynamic_cast<const ShpBackgroundManager*>(doc_.ManagerOfKind(entry.layer->DataKind()));
    if (owner != nullptr) owner->WriteLayerLines(*entry.layer, workFile, lines);
  }
}

void ShpBackgroundManager::WriteLayerLines(const KivData& layer, const std::string& workFile,
                                           std::vector<std::string>& lines) const {
  const bool own = std::any_of(layers_.begin(), layers_.end(),
                               [&layer](const auto& held) { return held.get() == &layer; });
  if (!own) return;
  const ShpWorkKeys keys = WorkKeysOf(dataKind_);
  std::string line = std::string(keys.file) + "=";
  WriteCsvText(line, MakeRelativePath(workFile, layer.PathName()));
  if (dataKind_ == kDataKindShpBackgroundPlane) line += "," + std::to_string(layer.PlaneZone());
  if (dataKind_ != kDataKindShpBackgroundUtm) line += layer.TokyoConverted() ? ",1" : ",0";
  lines.push_back(std::move(line));
  lines.push_back(std::string(keys.display) + "=" + formats::shp::FormatShpDispValue(layer.GetDrawSettings()));
}

std::vector<std::string> ShpBackgroundManager::WorkFileKeys() const {
  const ShpWorkKeys keys = WorkKeysOf(dataKind_);
  std::vector<std::string> owned = {keys.file, keys.display};
  if (*keys.oldDisplay != '\0') owned.emplace_back(keys.oldDisplay);
  // The groups of shapefile backgrounds stand in the order the geographic kind writes.
  if (dataKind_ == kDataKindShpBackgroundGeographic) owned.emplace_back(kGroupKey);
  return owned;
}

// A group follows its members: its name, its member count and whether its panel item is
// expanded.
void ShpBackgroundManager::WriteGroupLine(const KivData& group, std::vector<std::string>& lines) const {
  if (group.Members().empty()) return;
  lines.push_back(std::string(kGroupKey) + "=" + group.DisplayName() + "," + std::to_string(group.Members().size()) +
                  (group.IsGroupExpanded() ? ",1" : ",0"));
}

// The shapefile backgrounds opened last, newest first, become a group; false for a damaged
// line, which the document keeps.
bool ShpBackgroundManager::ReadGroupLine(std::string_view value) {
  const std::size_t second = value.rfind(',');
  if (second == std::string_view::npos || second == 0) return false;
  const std::size_t first = value.rfind(',', second - 1);
  if (first == std::string_view::npos || first == 0) return false;
  const long long count = ReadLeadingInteger(value.substr(first + 1, second - first - 1));
  if (count < 1 || count > kMaxGroupMembers) return false;
  std::vector<KivData*> members;
  const std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  for (auto it = order.rbegin(); it != order.rend() && static_cast<long long>(members.size()) < count; ++it) {
    if (it->layer == nullptr) continue;
    const int kind = it->layer->DataKind();
    if (kind == kDataKindShpGroup || it->layer->ParentGroup() != nullptr) break;
    if (kind < kDataKindShpBackgroundGeographic || kind > kDataKindShpBackgroundUtm) continue;
    members.push_back(it->layer);
  }
  if (KivData* group = doc_.MakeGroup(std::string(value.substr(0, first)), members, kDataKindShpGroup)) {
    group->SetGroupExpanded(ReadLeadingInteger(value.substr(second + 1)) == 1);
  }
  return true;
}

bool ShpBackgroundManager::ReadWorkFilePathLine(std::string_view key, const WorkPathValue& written,
                                                const std::string& resolved) {
  if (key != WorkKeysOf(dataKind_).file) return false;
  displayLinePending_ = false;
  formats::shp::ShpPathFields fields;
  if (formats::shp::ParseShpPathFields(written.rest, dataKind_ == kDataKindShpBackgroundPlane, fields) !=
      kResultSuccess) {
    return false;
  }
  try {
    if (IsOpenAlready(resolved, dataKind_)) return true;
    OpenedLayer opened = LoadShapefileBackground(resolved, dataKind_, fields.tokyo, fields.zone, false);
    if (!opened.layer) return true;
    Register(std::move(opened.layer), resolved);
    displayLinePending_ = true;
  } catch (const std::bad_alloc&) {
    ShowFileError(kResultNoMemory, resolved);
  }
  return true;
}

bool ShpBackgroundManager::ReadWorkFileLine(std::string_view key, std::string_view value) {
  if (key == kGroupKey) return dataKind_ == kDataKindShpBackgroundGeographic && ReadGroupLine(value);
  const ShpWorkKeys keys = WorkKeysOf(dataKind_);
  const bool current = key == keys.display;
  const bool old = *keys.oldDisplay != '\0' && key == keys.oldDisplay;
  if (!current && !old) return false;
  // A display line belongs to the layer its path line opened, never to an earlier one.
  if (!displayLinePending_ || layers_.empty()) return true;
  displayLinePending_ = false;
  KivData& layer = *layers_.back();
  const DrawSetting start = layer.GetDrawSettings();
  DrawSetting setting;
  const ResultCode rc = current ? formats::shp::ParseShpDispValue(value, start, setting)
                                : formats::shp::ParseShpDispOldValue(value, start, setting);
  if (rc == kResultSuccess) layer.SetDrawSettings(setting);
  return true;
}
