// The document's commands, its way from chosen files to the managers that open them, the
// questions and the closing over all managers, and the title.
#include "app/document/CKivDoc.h"
#include "app/document/DocLayerGroups.h"
#include "app/commands/WayfoldCommands.h"
#include "app/commands/WebServiceCommands.h"

#include "app/CKivApp.h"
#include "app/view/CKivView.h"
#include "app/commands/ConversionCommands.h"
#include "app/document/DocCommandStates.h"
#include "app/commands/ExchangeCommands.h"
#include "app/document/FileKindDispatch.h"
#include "app/commands/VlkCommands.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/CCsvListDlg.h"
#include "attributes/ui/GenDataWindows.h"
#include "draw/GenDraw.h"
#include "formats/FormatDriver.h"
#include "layers/Gen.h"
#include "common/PathUtil.h"
#include "common/TextFormat.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kAskSaveMovedImages = "位置を変更した地図画像が %d あります。設定を保存しますか？";

constexpr int kNewLayerCommand = 57600;
constexpr int kOpenCommand = 57601;
constexpr int kCloseLayerCommand = 57602;
constexpr int kSaveCommand = 57603;
constexpr int kSaveAsCommand = 57604;
constexpr int kUndoCommand = 57643;
constexpr int kRedoCommand = 57644;
constexpr int kCopyToNewLayerCommand = 33021;
constexpr int kMoveToLayerCommand = 33023;
constexpr int kDivideLayerCommand = 33022;
constexpr int kCopyObjectsCommand = 57634;
constexpr int kPasteObjectsCommand = 57637;
constexpr int kJoinCsvCommand = 32861;
constexpr int kUnjoinCsvCommand = 32862;
constexpr int kSaveSelectedJoinedCommand = 32867;
constexpr int kSaveAllJoinedCommand = 32868;
constexpr int kJoinedListCommand = 32863;
constexpr int kDbfListCommand = 32871;
// Ours: a shapefile opened to be edited as it is, its dBase table kept as the layer's table.
constexpr int kOpenShapefileBackedCommand = 32882;
constexpr int kSaveSelectedAttributesCommand = 32948;
constexpr int kImportCommand = 32774;
constexpr int kExportCommand = 32775;
constexpr int kDatumConversionCommand = 33062;
constexpr int kCharacterCodeConversionCommand = 33063;
constexpr int kWayfoldPathCommand = 33064;

// The data windows of the edit layer when it has joined rows; none otherwise.
LayerDataWindows* JoinedTableWindows(UserLayerManager& users) {
  const auto* edit = dynamic_cast<const Gen*>(users.GetLayerCount() > 0 ? users.EditLayer() : nullptr);
  if (edit == nullptr || edit->GetJoinedRowCount() == 0) return nullptr;
  const auto* drawer = dynamic_cast<const GenDraw*>(edit->Drawer());
  return drawer != nullptr ? drawer->DataWindows() : nullptr;
}

}  // namespace

void CKivDoc::MapCommands() {
  MapWorkFileCommands();
  MapCommand(kOpenCommand, [this] { users_->OnOpenUserLayer(); });
  MapCommand(kOpenShapefileBackedCommand, [this] { OpenFilesOfKind(kDataKindGenEx); });
  MapCommand(kSaveCommand, [this] { users_->OnSaveEditLayer(); });
  MapCommand(kSaveAsCommand, [this] { users_->OnSaveEditLayerAs(); });
  MapCommand(kNewLayerCommand, [this] { users_->OnNewUserLayer(); });
  MapCommand(kCloseLayerCommand, [this] { users_->OnCloseEditLayer(); });
  MapCommand(kUndoCommand, [this] { users_->OnUndo(); });
  MapCommand(kRedoCommand, [this] { users_->OnRedo(); });
  MapCommand(kCopyToNewLayerCommand, [this] { users_->OnCopyToNewLayer(); });
  MapCommand(kMoveToLayerCommand, [this] { users_->OnMoveToLayer(); });
  MapCommand(kDivideLayerCommand, [this] { users_->OnDivideLayer(); });
  MapCommand(kCopyObjectsCommand, [this] { users_->OnCopyObjects(); });
  MapCommand(kPasteObjectsCommand, [this] { users_->OnPasteObjects(); });
  MapCommand(kJoinCsvCommand, [this] { users_->OnJoinCsv(); });
  MapCommand(kUnjoinCsvCommand, [this] { users_->OnUnjoinCsv(); });
  MapCommand(kSaveSelectedJoinedCommand, [this] { users_->OnSaveJoinedCsv(false); });
  MapCommand(kSaveAllJoinedCommand, [this] { users_->OnSaveJoinedCsv(true); });
  MapCommand(kSaveSelectedAttributesCommand, [this] { users_->OnSaveSelectedAttributes(); });
  MapCommand(kImportCommand, [this] { RunImportMenu(*this); });
  MapCommand(kExportCommand, [this] { RunExportEditLayer(*this); });
  MapCommand(kDatumConversionCommand, [this] { RunDatumConversion(*this); });
  MapCommand(kCharacterCodeConversionCommand, [this] { RunCharacterCodeConversion(*this); });
  // The link's path command is in the menu only while the link is on.
  MapCommand(kWayfoldPathCommand, [this] { wayfold_->OnWayfoldPathSetting(); });
  MapUpdate(kWayfoldPathCommand, [this](CommandUI& ui) {
    ui.Show(wayfold_->IsWayfoldLinkOn());
    ui.Enable(wayfold_->IsWayfoldLinkOn());
  });
  for (const DocCommandState& row : DocCommandStates()) {
    MapUpdate(row.id, [this, &row](CommandUI& ui) { ApplyDocCommandState(row, *this, ui); });
  }
  // The joined-table list of the edit layer: enabled while the layer has joined rows,
  // checked while the list shows.
  // The same list shows the dBase table of a shapefile-backed layer.
  for (const int id : {kJoinedListCommand, kDbfListCommand}) {
    MapCommand(id, [this] {
      if (LayerDataWindows* windows = JoinedTableWindows(*users_)) windows->ShowJoinedCsvList();
    });
    MapUpdate(id, [this](CommandUI& ui) {
      const auto* windows = dynamic_cast<const GenDataWindows*>(JoinedTableWindows(*users_));
      ui.Enable(windows != nullptr);
      ui.SetCheck(windows != nullptr && windows->CsvList() != nullptr && windows->CsvList()->isVisible() ? 1 : 0);
    });
  }
}

void CKivDoc::OpenFilesOfKind(int dataKind) {
  const FileKindEntry* entry = FindFileKindEntry(dataKind);
  if (dataKind == kDataKindVlk) {
    // Converted files go to the backgrounds their heads name, not to a manager of kind 4.
    OpenVlkFilesByDialog(*this);
    return;
  }
  if (entry == nullptr || entry->opener == nullptr) return;
  DocLayerManager* manager = ManagerOfKind(dataKind);
  if (manager == nullptr) return;
  const std::vector<std::string> paths = ChooseFilesOfKind(*entry, GetLastFolder(entry->folder));
  // The kind's folder follows the files chosen, whatever became of them.
  if (paths.empty()) return;
  SetLastFolder(entry->folder, GetFolderPart(paths.back()));
  manager->OpenFiles(paths, dataKind, entry->opener);
}

int CKivDoc::SniffFileKind(std::string_view path) { return SniffFileKindOfFileWithDrivers(path); }

bool CKivDoc::QuerySaveAll() {
  for (const auto& manager : managers_) {
    if (!manager->QuerySave()) return false;
  }
  // A hand-placed image keeps its new place only in its position file.
  const int moved = imageAlign_.CountMovedImages();
  if (moved == 0) return true;
  const platform::Answer answer = platform::Ui().AskYesNoCancel(FormatText(kAskSaveMovedImages, moved));
  if (answer == platform::Answer::Cancel) return false;
  if (answer == platform::Answer::No) return true;
  // A saved position clears its image's edit count; the saving stops at its first failure.
  imageAlign_.SaveImagePositions();
  return imageAlign_.CountMovedImages() == 0;
}

void CKivDoc::CloseAllLayers() {
  for (const auto& manager : managers_) manager->CloseAll();
  if (webServices_) webServices_->DestroyDownloadSites();
  vectorOrder_.clear();
  groups_->ClearVectorGroups();
  rasterOrder_.Clear();
}

// --- Title -------------------------------------------------------------------------------

namespace {

constexpr const char* kReadOnlyTitleMark = " [読み取り専用]";

}  // namespace

std::string CKivDoc::MakeTitle(std::string_view applicationTitle) const {
  const bool fullPath = app_ == nullptr || app_->Environment().titleFullpath != 0;
  auto name = [fullPath](const std::string& path) {
    return fullPath ? path : GetFileNamePart(path);
  };
  std::string title;
  const KivData* edit = users_->EditLayer();
  if (!users_->Layers().empty() && edit != nullptr) {
    if (edit->EditCount() != 0) title += "* ";
    title += name(edit->PathName());
    // A layer that cannot be saved says so where the user looks for its name.
    if (edit->IsReadOnly()) title += kReadOnlyTitleMark;
    title += " - ";
  }
  if (!workFilePath_.empty()) {
    title += name(workFilePath_);
    title += " - ";
  }
  title += applicationTitle;
  return title;
}

void CKivDoc::UpdateTitle() { emit DocumentChanged(kChangeTitle, FRECT{}); }

void CKivDoc::SetDefaultTool() {
  if (app_ != nullptr && app_->View() != nullptr) app_->View()->SetDefaultTool();
}
