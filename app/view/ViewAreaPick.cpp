// Picking background files on the map: the starters show the frames of a folder's files (or
// of the open meshes and sheets) and make the area tool current; the rectangle the user drags
// goes by the view mode to the document's openers and closers; the pick ends when another
// tool takes over, and the mesh overlay then gets back the settings it had.
#include "app/view/ViewAreaPick.h"

#include <QApplication>

#include "app/document/CKivDoc.h"
#include "app/view/ViewCommandHost.h"
#include "app/document/DocAreaPick.h"
#include "app/document/DataKindInfo.h"
#include "app/commands/ElevationCommands.h"
#include "app/commands/WebServiceCommands.h"
#include "basemaps/ui/CWatchizuReadDlg.h"
#include "common/DataKinds.h"
#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "draw/WtzDraw.h"
#include "raster/ElevationManager.h"
#include "raster/GsiDem.h"
#include "tiles/TileDownloader.h"
#include "tiles/ui/CGsimapDlg.h"
#include "tools/ToolTable.h"

namespace {

constexpr const char* kPromptDxf = "マウスドラッグで、DXFファイルを読み込む範囲を指定します。";
constexpr const char* kPromptCloseDxf = "マウスドラッグで、DXFファイルを閉じる範囲を指定します。";
constexpr const char* kPromptDem = "マウスドラッグで、標高メッシュを読み込む範囲を指定します。";
constexpr const char* kPromptCloseDem = "マウスドラッグで、標高メッシュを閉じる範囲を指定します。";
constexpr const char* kPromptWatchizu = "マウスドラッグで、ウォッちず画像を読み込む範囲を指定します。";
constexpr const char* kPromptGsiTiles = "マウスドラッグで、地理院地図を読み込む範囲を指定します。";
constexpr const char* kPromptDownload = "マウスドラッグで、地理院地図をダウンロードする範囲を指定します。";
constexpr const char* kNoDxf = "DXFファイル(*.dxf)がありません。";
constexpr const char* kNoMeshFiles = "標高メッシュ(*%s)がありません。";
constexpr const char* kNoWatchizu = "ウォッちず画像ファイルがありません。";
constexpr const char* kNoGsiTiles = "地理院地図ファイルがありません。";
constexpr const char* kNothingToPick = "図上で選択できるファイルがありませんでした。";

// The first other area modes (web maps and the like), which keep the pick's overlays.
constexpr int kFirstOtherAreaMode = 57;
constexpr int kLastOtherAreaMode = 62;

// The frame kind of the files of an elevation mesh kind 35-44: named by mesh code, by
// 1:2500 sheet, by quarter sheet, or placed by the sheet their head names.
int FrameKindOfMeshKind(int dataKind) {
  switch (dataKind - kDataKindFirstElevation) {
    case 0: case 1: case 2: case 3: return kFrameGmlDem;  // 35-38
    case 4: return kFrameSheet;                          // 39
    case 5: return kFrameSheetAlt;                       // 40
    case 6: case 7: case 8: return kFrameSheetHeader;    // 41-43
    case 9: return kFrameQuarterSheet;                   // 44
    default: return 0;
  }
}

bool KeepsPickOverlays(int mode) {
  switch (mode) {
    case ViewAreaPick::kModeGsiTilesByArea:
    case ViewAreaPick::kModeWatchizuByArea:
    case ViewAreaPick::kModeDemByArea:
    case ViewAreaPick::kModeCloseDemByArea:
    case ViewAreaPick::kModeDxfByArea:
    case ViewAreaPick::kModeCloseDxfByArea:
      return true;
    default:
      return mode >= kFirstOtherAreaMode && mode <= kLastOtherAreaMode;
  }
}

}  // namespace

int ViewAreaPick::gsiReadType_ = 0;
int ViewAreaPick::gsiReadZoom_ = 15;

void ViewAreaPick::BeginAreaPick(int mode, const char* prompt, bool grid) {
  view_.StartTool(mode, tool::kSetRect, prompt);
  view_.RedrawAll();
  if (grid) ShowSheetGridForPick();
}

void ViewAreaPick::StartTileDownloadArea() {
  view_.StartTool(kModeTileDownload, tool::kSetRect, kPromptDownload);
  ShowSheetGridForPick();
  view_.RedrawAll();
}

bool ViewAreaPick::StartDxfByArea(std::string& folder) {
  CWatchizuReadDlg dialog(folder, kDataKindDxfBackground, GetDataKindName(kDataKindDxfBackground), view_.DialogParent());
  if (dialog.exec() != QDialog::Accepted) return false;
  folder = AddBackslash(dialog.Folder());
  std::vector<std::string> files;
  ListFiles(folder, ".dxf", files, 0);
  if (files.empty()) {
    ShowWarning("%s", kNoDxf);
    return false;
  }
  if (!view_.FrameOverlay().SetFramesFromFiles(files, kFrameDxfQuarter)) {
    ShowWarning("%s", kNothingToPick);
    return false;
  }
  BeginAreaPick(kModeDxfByArea, kPromptDxf, true);
  return true;
}

bool ViewAreaPick::StartCloseDxfByArea(const std::vector<std::string>& paths) {
  if (!view_.FrameOverlay().SetFramesFromQuarterSheets(paths)) {
    ShowWarning("%s", kNothingToPick);
    return false;
  }
  BeginAreaPick(kModeCloseDxfByArea, kPromptCloseDxf, false);
  return true;
}

bool ViewAreaPick::StartDemByArea(std::string& folder, int dataKind) {
  const int frameKind = FrameKindOfMeshKind(dataKind);
  const DemKindInfo* info = FindDemKind(DataKindToDemKind(dataKind));
  CKivDoc* doc = view_.GetDocument();
  if (frameKind == 0 || info == nullptr || doc == nullptr) return false;
  doc->ElevationMenus().SetLastChosenKind(dataKind);
  CWatchizuReadDlg dialog(folder, dataKind, GetDataKindName(dataKind), view_.DialogParent());
  if (dialog.exec() != QDialog::Accepted) return false;
  folder = AddBackslash(dialog.Folder());
  std::vector<std::string> files;
  ListFiles(folder, info->extension, files, 1);
  if (files.empty()) {
    ShowWarning(kNoMeshFiles, info->extension);
    return false;
  }
  if (!view_.FrameOverlay().SetFramesFromFiles(files, frameKind)) {
    // Files of the kind are there, but none is named as a sheet the map can show.
    ShowWarning("%s", kNothingToPick);
    return false;
  }
  BeginAreaPick(kModeDemByArea, kPromptDem, true);
  return true;
}

bool ViewAreaPick::StartCloseDemByArea(int dataKind) {
  CKivDoc* doc = view_.GetDocument();
  if (doc == nullptr || FrameKindOfMeshKind(dataKind) == 0) return false;
  doc->ElevationMenus().SetLastChosenKind(dataKind);
  if (!view_.FrameOverlay().SetFramesFromDem(doc->AreaPick().DemMeshFrames(dataKind))) return false;
  BeginAreaPick(kModeCloseDemByArea, kPromptCloseDem, false);
  return true;
}

bool ViewAreaPick::StartWatchizuByArea(std::string& folder) {
  CWatchizuReadDlg dialog(folder, kDataKindMapViewerImages, GetDataKindName(kDataKindMapViewerImages), view_.DialogParent());
  if (dialog.exec() != QDialog::Accepted) return false;
  folder = AddBackslash(dialog.Folder());
  // The PNG sheets first: a sheet kept in both forms is drawn from the first listed.
  std::vector<std::string> files;
  ListFiles(folder, ".png", files, 0);
  ListFiles(folder, ".vlr", files, 0);
  if (files.empty()) {
    ShowWarning("%s", kNoWatchizu);
    return false;
  }
  if (!view_.FrameOverlay().SetFramesFromFiles(files, kFrameGeoImage)) return false;
  BeginAreaPick(kModeWatchizuByArea, kPromptWatchizu, true);
  return true;
}

bool ViewAreaPick::StartGsiTilesByArea(std::string& folder) {
  CGsimapReadDlg dialog(folder, gsiReadType_, gsiReadZoom_, view_.DialogParent());
  if (dialog.exec() != QDialog::Accepted) return false;
  gsiReadType_ = dialog.Type();
  gsiReadZoom_ = dialog.Zoom();
  folder = dialog.Folder();
  const GsiDownloadType& type = GsiDownloadTypeOf(gsiReadType_);
  const std::string tiles = AddBackslash(AddBackslash(AddBackslash(folder) + type.layerId) + std::to_string(gsiReadZoom_));
  std::vector<std::string> files;
  ListFiles(tiles, std::string(".") + type.extension, files, 1);
  if (files.empty()) {
    ShowWarning("%s", kNoGsiTiles);
    return false;
  }
  if (!view_.FrameOverlay().SetFramesFromFiles(files, kFrameTileImage)) return false;
  BeginAreaPick(kModeGsiTilesByArea, kPromptGsiTiles, false);
  return true;
}

void ViewAreaPick::ShowSheetGridForPick() {
  keptMeshSetting_ = view_.MeshOverlay().Setting();
  MeshDispSetting pick = keptMeshSetting_;
  pick.datum = 0;
  pick.mesh2 = 1;
  pick.code2 = 1;
  pick.names = 1;
  if (view_.MeshOverlay().SetSetting(pick)) view_.RedrawAll();
  meshSettingKept_ = true;
}

void ViewAreaPick::EndAreaPick() {
  // The starters make the area tool current after they set their mode: their frames stay.
  if (KeepsPickOverlays(view_.ViewMode())) return;
  if (!view_.FrameOverlay().Frames().empty()) {
    view_.FrameOverlay().Clear();
    view_.RedrawAll();
  }
  // The pick of a tile download keeps the grid it showed.
  if (view_.ViewMode() == kModeTileDownload || !meshSettingKept_) return;
  if (view_.MeshOverlay().SetSetting(keptMeshSetting_)) view_.RedrawAll();
  meshSettingKept_ = false;
}

void ViewAreaPick::OnAreaTool(const FPOINT& a, const FPOINT& b) {
  CKivDoc* doc = view_.GetDocument();
  if (doc == nullptr) return;
  switch (view_.ViewMode()) {
    case kModeTileDownload: doc->WebServices().DownloadTilesInArea(a, b); break;
    case kModeGsiTilesByArea: doc->AreaPick().OpenFilesInArea(view_.FrameOverlay(), a, b, kDataKindGsiTileImages); break;
    case kModeWatchizuByArea: doc->AreaPick().OpenFilesInArea(view_.FrameOverlay(), a, b, kDataKindMapViewerImages); break;
    case kModeDemByArea: doc->AreaPick().OpenFilesInArea(view_.FrameOverlay(), a, b, doc->ElevationMenus().LastChosenKind()); break;
    case kModeCloseDemByArea: doc->AreaPick().CloseDemMeshesInArea(view_.FrameOverlay(), a, b); break;
    case kModeDxfByArea: doc->AreaPick().OpenDxfInArea(view_.FrameOverlay(), a, b); break;
    case kModeCloseDxfByArea: doc->AreaPick().CloseDxfSheetsInArea(view_.FrameOverlay(), a, b); break;
    default: break;
  }
}
