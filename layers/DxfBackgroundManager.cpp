/*
 * Opens DXF drawings as background layers and draws them in two passes. Each file is identified,
 * loaded and converted from plane coordinates before it is registered, and the document is
 * notified once after the whole batch. Drawing visits a layer in the line pass and again in the
 * point pass, with the text switch telling the two apart.
 */
#include "layers/DxfBackgroundManager.h"

#include <memory>
#include <new>

#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/SheetCorners.h"
#include "formats/FormatDriver.h"
#include "layers/ManagerHost.h"
#include "layers/dxf/Dxf.h"

namespace {

constexpr const char* kNotDxf = "%s を開けませんでした。\nDXFファイル ではありません。\n";

}  // namespace

OpenedLayer LoadDxfBackground(const std::string& path, const DxfOpenOptions& options) {
  OpenedLayer opened;
  const int kind = SniffFileKindOfFileWithDrivers(path);
  if (kind == 0) return opened;
  if (kind != kDataKindDxfBackground) {
    ShowWarning(kNotDxf, path.c_str());
    return opened;
  }
  auto layer = std::make_unique<Dxf>();
  const ResultCode rc = layer->Load(path);
  if (rc != kResultSuccess) {
    ShowFileError(rc, path);
    return opened;
  }
  int zone = options.planeZone;
  if (options.zoneFromFileName) {
    // A zone found in the file title wins over the chosen one; 0 means none was found. With zone 9
    // chosen, a title giving 6 uses 6, and a title without a number keeps 9.
    if (const int named = ParseZoneNumber(GetFileTitlePart(path)); named != 0) zone = named;
  }
  // On failure the layer is still owned by the local pointer, so it is destroyed on return and the
  // caller gets an empty result.
  if (!layer->ConvertFromPlane(options.unitCode, options.tokyoDatum, zone)) return opened;
  opened.layer = std::move(layer);
  opened.dataKind = kDataKindDxfBackground;
  return opened;
}

OpenedLayer OpenDxfBackground(const std::string& path, int /*dataKind*/, const OpenOptions& options) {
  // The general options carry no unit code, so it keeps the default of DxfOpenOptions.
  DxfOpenOptions dxf;
  dxf.tokyoDatum = options.tokyoDatum;
  dxf.planeZone = options.planeZone;
  dxf.zoneFromFileName = options.zoneFromFileName;
  return LoadDxfBackground(path, dxf);
}

DxfBackgroundManager::DxfBackgroundManager(ManagerHost& doc, DrawerMaker makeDrawer, TextPassSetter setTextPass,
                                           DxfOptionsAsker ask)
    : FileBackgroundManager(doc, kDataKindDxfBackground, std::move(makeDrawer)),
      setTextPass_(std::move(setTextPass)),
      ask_(std::move(ask)) {}

bool DxfBackgroundManager::OpenFiles(const std::vector<std::string>& paths, int /*dataKind*/, KindOpener /*opener*/) {
  if (paths.empty()) return false;
  DxfOpenOptions options;
  // Asked once for the whole batch; a cancel opens nothing. Without an asker the default options
  // apply.
  if (ask_ && !ask_(options)) return false;
  return OpenFilesWith(paths, options);
}

bool DxfBackgroundManager::OpenFilesWith(const std::vector<std::string>& paths, const DxfOpenOptions& options) {
  // Read before the loop, since registering a layer would change the answer; it decides whether
  // the view zooms to the new extent.
  const bool wasEmpty = doc_.IsEmpty();
  const std::size_t before = layers_.size();
  for (const std::string& path : paths) {
    // Caught for each file, so one that runs out of memory is reported and the rest are still
    // tried.
    try {
      if (IsOpenAlready(path, dataKind_)) continue;
      OpenedLayer opened = LoadDxfBackground(path, options);
      if (opened.layer) Register(std::move(opened.layer), path);
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, path);
    }
  }
  if (layers_.size() == before) return false;
  // While a work file loads, the layers are kept but the document is not notified from here.
  if (doc_.IsWorkFileLoading()) return true;
  doc_.LayersChanged(ManagerHost::kChangeExtent | (wasEmpty ? ManagerHost::kChangeZoomToExtent : 0u) |
                         ManagerHost::kChangeLayers,
                     FRECT{});
  return true;
}

void DxfBackgroundManager::Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) {
  if (entry == nullptr || entry->layer == nullptr) return;
  if (pass != Pass::kLines && pass != Pass::kPoints) return;
  // Set before every draw, because the same layer is drawn in both passes: false for lines, true
  // for points.
  if (setTextPass_) setTextPass_(*entry->layer, pass == Pass::kPoints);
  DrawLayerOnto(*entry->layer, target);
}

bool DxfBackgroundManager::IsLayerOfKind(const KivData& layer) const {
  return dynamic_cast<const Dxf*>(&layer) != nullptr;
}

void DxfBackgroundManager::ToMapCoordinates(KivData& layer) {
  // The cast is unchecked and relies on the layer being a Dxf, the type IsLayerOfKind tests for.
  if (MercatorDisplayFlag()) static_cast<Dxf&>(layer).ToWebMercator();
}
