// Picking background files on the map: the starters show the frames of a folder's files (or
// of the open meshes and sheets) and make the area tool current; the rectangle the user drags
// goes by the view mode to the document's openers and closers; the pick ends when another
// tool takes over, and the mesh overlay then gets back the settings it had.
#include <QApplication>

#include "app/CKivDoc.h"
#include "app/DocAreaPick.h"
#include "app/CKivView.h"
#include "app/DataKindInfo.h"
#include "app/ElevationCommands.h"
#include "app/WebServiceCommands.h"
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
    case CKivView::kModeGsiTilesByArea:
    case CKivView::kModeWatchizuByArea:
    case CKivView::kModeDemByArea:
    case CKivView::kModeCloseDemByArea:
    case CKivView::kModeDxfByArea:
    case CKivView::kModeCloseDxfByArea:
      return true;
    default:
      return mode >= kFirstOtherAreaMode && mode <= kLastOtherAreaMode;
  }
}

}  // namespace

int CKivView::gsiReadType_ = 0;
int CKivView::gsiReadZoom_ = 15;

void CKivView::BeginAreaPick(int mode, const char* prompt, bool grid) {
  StartTool(mode, tool::kSetRect, prompt);
  RedrawAll();
  if (grid) ShowSheetGridForPick();
}

void CKivView::StartTileDownloadArea() {
  StartTool(kModeTileDownload, tool::kSetRect, kPromptDownload);
  ShowSheetGridForPick();
  RedrawAll();
}

bool CKivView::StartDxfByArea(std::string& folder) {
  CWatchizuReadDlg dialog(folder, kDataKindDxfBackground, GetDataKindName(kDataKindDxfBackground), this);
  if (dialog.exec() != QDialog::Accepted) return false;
  folder = AddBackslash(dialog.Folder());
  std::vector<std::string> files;
  ListFiles(folder, ".dxf", files, 0);
  if (files.empty()) {
    ShowWarning("%s", kNoDxf);
    return false;
  }
  if (!frames_->SetFramesFromFiles(files, kFrameDxfQuarter)) {
    ShowWarning("%s", kNothingToPick);
    return false;
  }
  BeginAreaPick(kModeDxfByArea, kPromptDxf, true);
  return true;
}

bool CKivView::StartCloseDxfByArea(const std::vector<std::string>& paths) {
  if (!frames_->SetFramesFromQuarterSheets(paths)) {
    ShowWarning("%s", kNothingToPick);
    return false;
  }
  BeginAreaPick(kModeCloseDxfByArea, kPromptCloseDxf, false);
  return true;
}

bool CKivView::StartDemByArea(std::string& folder, int dataKind) {
  const int frameKind = FrameKindOfMeshKind(dataKind);
  const DemKindInfo* info = FindDemKind(DataKindToDemKind(dataKind));
  if (frameKind == 0 || info == nullptr || doc_ == nullptr) return false;
  doc_->ElevationMenus().SetLastChosenKind(dataKind);
  CWatchizuReadDlg dialog(folder, dataKind, GetDataKindName(dataKind), this);
  if (dialog.exec() != QDialog::Accepted) return false;
  folder = AddBackslash(dialog.Folder());
  std::vector<std::string> files;
  ListFiles(folder, info->extension, files, 1);
  if (files.empty()) {
    ShowWarning(kNoMeshFiles, info->extension);
    return false;
  }
  if (!frames_->SetFramesFromFiles(files, frameKind)) {
    // Files of the kind are there, but none is named as a sheet the map can show.
    ShowWarning("%s", kNothingToPick);
    return false;
  }
  BeginAreaPick(kModeDemByArea, kPromptDem, true);
  return true;
}

bool CKivView::StartCloseDemByArea(int dataKind) {
  if (doc_ == nullptr || FrameKindOfMeshKind(dataKind) == 0) return false;
  doc_->ElevationMenus().SetLastChosenKind(dataKind);
  if (!frames_->SetFramesFromDem(doc_->AreaPick().DemMeshFrames(dataKind))) return false;
  BeginAreaPick(kModeCloseDemByArea, kPromptCloseDem, false);
  return true;
}

bool CKivView::StartWatchizuByArea(std::string& folder) {
  CWatchizuReadDlg dialog(folder, kDataKindMapViewerImages, GetDataKindName(kDataKindMapViewerImages), this);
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
  if (!frames_->SetFramesFromFiles(files, kFrameGeoImage)) return false;
  BeginAreaPick(kModeWatchizuByArea, kPromptWatchizu, true);
  return true;
}

bool CKivView::StartGsiTilesByArea(std::string& folder) {
  CGsimapReadDlg dialog(folder, gsiReadType_, gsiReadZoom_, this);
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
  if (!frames_->SetFramesFromFiles(files, kFrameTileImage)) return false;
  BeginAreaPick(kModeGsiTilesByArea, kPromptGsiTiles, false);
  return true;
}

void CKivView::ShowSheetGridForPick() {
  keptMeshSetting_ = mesh_->Setting();
  MeshDispSetting pick = keptMeshSetting_;
  pick.datum = 0;
  pick.mesh2 = 1;
  pick.code2 = 1;
  pick.names = 1;
  if (mesh_->SetSetting(pick)) RedrawAll();
  meshSettingKept_ = true;
}

void CKivView::EndAreaPick() {
  // The starters make the area tool current after they set their mode: their frames stay.
  if (KeepsPickOverlays(viewMode_)) return;
  if (!frames_->Frames().empty()) {
    frames_->Clear();
    RedrawAll();
  }
  // The pick of a tile download keeps the grid it showed.
  if (viewMode_ == kModeTileDownload || !meshSettingKept_) return;
  if (mesh_->SetSetting(keptMeshSetting_)) RedrawAll();
  meshSettingKept_ = false;
}

void CKivView::OnAreaTool(const FPOINT& a, const FPOINT& b) {
  if (doc_ == nullptr) return;
  switch (viewMode_) {
    case kModeTileDownload: doc_->WebServices().DownloadTilesInArea(a, b); break;
    case kModeGsiTilesByArea: doc_->AreaPick().OpenFilesInArea(*frames_, a, b, kDataKindGsiTileImages); break;
    case kModeWatchizuByArea: doc_->AreaPick().OpenFilesInArea(*frames_, a, b, kDataKindMapViewerImages); break;
    case kModeDemByArea: doc_->AreaPick().OpenFilesInArea(*frames_, a, b, doc_->ElevationMenus().LastChosenKind()); break;
    case kModeCloseDemByArea: doc_->AreaPick().CloseDemMeshesInArea(*frames_, a, b); break;
    case kModeDxfByArea: doc_->AreaPick().OpenDxfInArea(*frames_, a, b); break;
    case kModeCloseDxfByArea: doc_->AreaPick().CloseDxfSheetsInArea(*frames_, a, b); break;
    default: break;
  }
}
