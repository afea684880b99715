// The document's side of picking background files on the map (DocAreaPick.h).
#include <algorithm>
#include <array>

#include "app/document/DocAreaPick.h"

#include "app/document/BackgroundCloser.h"
#include "app/document/DocManagerAccess.h"
#include "app/document/RasterOpeners.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/PointArray.h"
#include "common/SheetCorners.h"
#include "common/TextFormat.h"
#include "common/WebMercator.h"
#include "draw/WtzDraw.h"
#include "layers/BackgroundListManager.h"
#include "layers/DxfBackgroundManager.h"
#include "layers/KivData.h"
#include "layers/ManagerHost.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "raster/GsiDem.h"

namespace {

constexpr const char* kAskOpenCount = "%d ファイルが選択されました。\n\n読み込みますか？";

// Lets a drag run in any direction: corners (5, 2) and (1, 8) give 1, 2, 5, 8. Overlaps relies on
// this order.
FRECT Ordered(const FPOINT& a, const FPOINT& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The comparisons are strict, so rectangles that merely share an edge don't overlap. A rectangle
// without area still hits a sheet it lies inside, so a single point is enough to pick one.
bool Overlaps(const FRECT& a, const FRECT& b) {
  return a.xmax > b.xmin && b.xmax > a.xmin && a.ymax > b.ymin && b.ymax > a.ymin;
}

// The cast matches the %d of the text. Any answer other than Yes counts as a refusal.
bool AskOpenCount(std::size_t count) {
  return platform::Ui().AskYesNo(FormatText(kAskOpenCount, static_cast<int>(count))) == platform::Answer::Yes;
}

// Covers the ten mesh kinds 35 to 44; ASTER and GeoTIFF elevation (45 and 46) are outside.
bool IsMeshKind(int dataKind) {
  return dataKind >= kDataKindFirstElevation && dataKind <= kDataKindFirstElevation + 9;
}

}  // namespace

// host and closer are held by reference and must outlive this object. The callable is asked again
// at every close pick, so a later menu choice takes effect.
DocAreaPick::DocAreaPick(ManagerHost& host, BackgroundCloser& closer, std::function<int()> chosenElevationKind)
    : host_(host), closer_(closer), chosenElevationKind_(std::move(chosenElevationKind)) {}

void DocAreaPick::OpenFilesInArea(const WtzDraw& frames, const FPOINT& a, const FPOINT& b, int dataKind) {
  std::vector<std::string> paths;
  frames.GetFilesInRect(Ordered(a, b), paths);
  if (paths.empty()) return;
  if (dataKind != kDataKindMapViewerImages && !AskOpenCount(paths.size())) return;
  if (IsMeshKind(dataKind)) {
    if (ElevationManager* elevation = ElevationOf(host_)) elevation->OpenElevationFiles(paths, dataKind);
    return;
  }
  // Stops other kinds before anything is closed or opened, which also lets the choice of opener
  // below be a plain either-or.
  if (dataKind != kDataKindMapViewerImages && dataKind != kDataKindGsiTileImages) return;
  // Each pick of saved tiles stands for the map at one zoom level: the tiles of an earlier
  // pick go first.
  if (dataKind == kDataKindGsiTileImages) closer_.CloseBackgroundKind(dataKind);
  DocLayerManager* manager = host_.ManagerOfKind(dataKind);
  if (manager == nullptr) return;
  manager->OpenFiles(paths, dataKind,
                     dataKind == kDataKindGsiTileImages ? OpenGsiTileImageFile : OpenWatchizuImageFile);
}

void DocAreaPick::OpenDxfInArea(const WtzDraw& frames, const FPOINT& a, const FPOINT& b) {
  std::vector<std::string> paths;
  frames.GetFilesInRect(Ordered(a, b), paths);
  if (paths.empty() || !AskOpenCount(paths.size())) return;
  // The cast gives null both when there is no manager and when it is of another type; one test
  // covers the two.
  auto* manager = dynamic_cast<DxfBackgroundManager*>(host_.ManagerOfKind(kDataKindDxfBackground));
  const LayerList* layers = BackgroundListOf(host_, kDataKindDxfBackground);
  if (manager == nullptr || layers == nullptr) return;
  const std::size_t before = layers->size();
  // The sheets of the national base map: metres (the drawing unit is taken as it is) on
  // JGD2011 in the zone the file name begins with.
  DxfOpenOptions options;
  options.unitCode = 0;
  options.tokyoDatum = false;
  options.planeZone = 0;
  options.zoneFromFileName = true;
  manager->OpenFilesWith(paths, options);
  // Compares list sizes to see whether anything opened; if nothing did, the pick tool stays active
  // for another try.
  if (layers->size() != before) host_.SetDefaultTool();
}

void DocAreaPick::CloseDemMeshesInArea(WtzDraw& frames, const FPOINT& a, const FPOINT& b) {
  // Without a callable the kind is 0, which is no data kind.
  const int dataKind = chosenElevationKind_ ? chosenElevationKind_() : 0;
  ElevationManager* elevation = ElevationOf(host_);
  if (elevation == nullptr || elevation->GetDemLayer(dataKind) == nullptr) return;
  // When no mesh closed, the frames are still right and aren't rebuilt.
  if (elevation->CloseMeshesInRect(dataKind, Ordered(a, b)) == 0) return;
  frames.SetFramesFromDem(DemMeshFrames(dataKind));
}

void DocAreaPick::CloseDxfSheetsInArea(WtzDraw& frames, const FPOINT& a, const FPOINT& b) {
  const LayerList* layers = BackgroundListOf(host_, kDataKindDxfBackground);
  if (layers == nullptr) return;
  const FRECT rect = Ordered(a, b);
  std::vector<DocOrderEntry> closing;
  std::vector<std::string> remaining;
  for (auto it = layers->rbegin(); it != layers->rend(); ++it) {
    std::array<FPOINT, 4> corners{};
    // A background whose path yields no sheet corners enters neither list: it stays open and gets
    // no frame.
    if (GetSheetCorners1000((*it)->PathName(), corners) == 0) continue;
    FRECT sheet{};
    CalcBounds(corners.data(), 4, sheet);
    // The corners are in degrees, so in Mercator display they have to be converted before they can
    // be compared with the map rectangle.
    if (MercatorDisplayFlag()) LonLatRectToMercator(sheet, sheet);
    if (Overlaps(sheet, rect)) {
      closing.push_back(DocOrderEntry{0, it->get()});
    } else {
      // Copies the path, so the list stays usable after the other layers are closed.
      remaining.push_back((*it)->PathName());
    }
  }
  if (closing.empty()) return;
  closer_.CloseVectorBackgrounds(closing);
  frames.SetFramesFromQuarterSheets(remaining);
}

// Gives an empty list when there is no elevation manager or no layer of the kind. Called after a
// close, it describes just the meshes left.
std::vector<MeshFrameSource> DocAreaPick::DemMeshFrames(int dataKind) const {
  std::vector<MeshFrameSource> out;
  const ElevationManager* elevation = ElevationOf(host_);
  const GsiDem* dem = elevation != nullptr ? elevation->GetDemLayer(dataKind) : nullptr;
  if (dem == nullptr) return out;
  for (const auto& mesh : dem->Meshes()) {
    MeshFrameSource frame;
    frame.path = mesh->SourcePath();
    frame.extent = mesh->Extent();
    // Plane sheets lie askew on the map: their frames follow the four corners.
    if (dem->IsPlane()) frame.corners = mesh->Corners();
    out.push_back(std::move(frame));
  }
  return out;
}

std::vector<std::string> DocAreaPick::OpenDxfPaths() const {
  std::vector<std::string> paths;
  const LayerList* layers = BackgroundListOf(host_, kDataKindDxfBackground);
  if (layers == nullptr) return paths;
  // Walks backwards because the newest background is at the end of the list.
  for (auto it = layers->rbegin(); it != layers->rend(); ++it) paths.push_back((*it)->PathName());
  return paths;
}
