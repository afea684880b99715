/*
 * Turns three menu commands for elevation backgrounds into a kind menu followed by the opening,
 * closing or saving of that kind. Mesh kinds go through the view's area picks when these are set,
 * and otherwise through a file dialog or the close list. The relief dialogs are reached from the
 * layer panel or from the legends, which are published to the document's furniture registry for as
 * long as this object lives. The kind last opened or closed is remembered for the area tools.
 */
#include "app/commands/ElevationCommands.h"

#include <QApplication>

#include "app/document/CKivDoc.h"
#include "app/document/DataKindInfo.h"
#include "app/commands/VlkCommands.h"
#include "common/DataKinds.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "raster/GsiDem.h"
#include "app/ui/ElevationLegends.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "raster/ui/CBakDemMenuDlg.h"
#include "raster/ui/CDispDemDlg.h"

namespace {

constexpr const char* kVleFilter = "Vandrelok用 標高メッシュ形式 (*.vle)|*.vle||";

// Ten consecutive kinds are meshes, both ends included: with a first kind of 35 that is 35 to 44,
// so 45 and 46 fail the test.
bool IsMeshKind(int dataKind) { return dataKind >= kDataKindFirstElevation && dataKind <= kDataKindFirstElevation + 9; }

// The last folder of a mesh kind 35-44.
DocCommandHost::LastFolder FolderOfMeshKind(int dataKind) {
  const DataKindInfo* info = FindDataKindInfo(dataKind);
  // A kind missing from the table falls back to the folder of the own elevation files.
  return info != nullptr ? info->folder : DocCommandHost::kFolderVle;
}

}  // namespace

ElevationCommands::ElevationCommands(CKivDoc& doc, std::function<void(int dataKind)> showCloseList,
                                     std::function<QWidget*()> mainWindow)
    : doc_(doc), showCloseList_(std::move(showCloseList)) {
  MapCommand(kOpenCommand, [this] { OnOpenElevation(); });
  MapCommand(kCloseCommand, [this] { OnCloseElevation(); });
  MapCommand(kSaveCommand, [this] { OnSaveBackgroundAs(); });
  ElevationManager* elevation = doc_.Elevation();
  // Without an elevation manager or a main window no legends are made, and Legends() then gives
  // nullptr.
  if (elevation != nullptr && mainWindow) {
    legends_ = std::make_unique<ElevationLegends>(*elevation, std::move(mainWindow),
                                                  [this](int dataKind, int method) { ShowReliefDialog(dataKind, method); });
    ElevationLegends* legends = legends_.get();
    // The registry keeps a raw pointer to the legends, so this hook must not outlive legends_; the
    // destructor clears it.
    doc_.Furniture().elevationLegends = [legends] { return legends->Windows(); };
  }
}

ElevationCommands::~ElevationCommands() {
  // The body runs before the members are destroyed, so the hook is gone before the legends it
  // points to.
  if (legends_ != nullptr) doc_.Furniture().elevationLegends = nullptr;
}

void ElevationCommands::ShowReliefDialog(int dataKind, int method) {
  ElevationManager* elevation = doc_.Elevation();
  if (elevation == nullptr || elevation->GetDemLayer(dataKind) == nullptr) return;
  int result = QDialog::Rejected;
  if (method == 1) {
    CDispDemDlg4 dialog(QApplication::activeWindow(), *elevation, dataKind);
    result = dialog.exec();
  } else {
    CDispDemDlg dialog(QApplication::activeWindow(), *elevation, dataKind);
    result = dialog.exec();
  }
  // Cancel leaves the legend as it is.
  if (result == QDialog::Accepted) elevation->UpdateLegendWindow(dataKind);
}

void ElevationCommands::ShowReliefFromPanel(int dataKind) {
  ElevationManager* elevation = doc_.Elevation();
  const GsiDem* dem = elevation != nullptr ? elevation->GetDemLayer(dataKind) : nullptr;
  if (dem == nullptr) return;
  // The last mesh kind, 44, is the one kind with two relief methods; the others go straight to
  // method 0.
  if (dataKind != kDataKindFirstElevation + 9) {
    ShowReliefDialog(dataKind, 0);
    return;
  }
  CDispDemSelDlg choice(QApplication::activeWindow(), dem->ReliefMethod());
  const int result = choice.exec();
  // A result that is neither of the two choices opens no dialog.
  if (result == CDispDemSelDlg::kRelief) ShowReliefDialog(dataKind, 0);
  if (result == CDispDemSelDlg::kInterval) ShowReliefDialog(dataKind, 1);
}

void ElevationCommands::OnOpenElevation() {
  CBakDemOpenMenuDlg menu(QApplication::activeWindow());
  const int kind = menu.exec();
  if (kind == CBakKindMenuDlg::kCancelResult) return;
  // Stored before files are chosen, so the kind counts as last chosen even if the file choice is
  // then cancelled. Cancelling the menu keeps the earlier kind.
  lastKind_ = kind;
  if (IsMeshKind(kind) && picks_.openMeshes) {
    std::string folder = doc_.GetLastFolder(FolderOfMeshKind(kind));
    // The pick takes the folder by reference and may change it, so it is stored back afterwards.
    picks_.openMeshes(folder, kind);
    doc_.SetLastFolder(FolderOfMeshKind(kind), folder);
  } else if (IsMeshKind(kind)) {
    OpenMeshFilesByDialog(kind);
  } else {
    doc_.OpenFilesOfKind(kind);
  }
}

void ElevationCommands::OpenMeshFilesByDialog(int dataKind) {
  ElevationManager* elevation = doc_.Elevation();
  const GsiDem* dem = elevation != nullptr ? elevation->GetDemLayer(dataKind) : nullptr;
  if (dem == nullptr) return;
  const std::string extension = dem->Info().extension;
  platform::OpenFileRequest request;
  request.title = GetDataKindName(dataKind);
  // The extension brings its own dot: ".vle" would give the pattern "*.vle".
  request.filter = "標高メッシュ(*" + extension + ")|*" + extension + "||";
  request.folder = doc_.GetLastFolder(FolderOfMeshKind(dataKind));
  request.multiSelect = true;
  const std::vector<std::string> paths = platform::Ui().ChooseFilesToOpen(request);
  // An empty choice returns before the last folder is touched.
  if (paths.empty()) return;
  doc_.SetLastFolder(FolderOfMeshKind(dataKind), GetFolderPart(paths.front()));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  elevation->OpenElevationFiles(paths, dataKind);
  QApplication::restoreOverrideCursor();
}

void ElevationCommands::OnCloseElevation() {
  CBakDemCloseMenuDlg menu([this](int kind) { return doc_.Closer().IsBackgroundKindOpen(kind); },
                           QApplication::activeWindow());
  const int kind = menu.exec();
  if (kind == CBakKindMenuDlg::kCancelResult) return;
  lastKind_ = kind;
  if (IsMeshKind(kind) && picks_.closeMeshes) {
    picks_.closeMeshes(kind);
    return;
  }
  // Mesh kinds come here too when no area pick for closing is set.
  showCloseList_(kind);
}

void ElevationCommands::OnSaveBackgroundAs() {
  CBakSaveMenuDlg menu(
      [this](int kind) { return (IsMeshKind(kind) || IsFgdDataKind(kind)) && doc_.Closer().IsBackgroundKindOpen(kind); },
      QApplication::activeWindow());
  const int kind = menu.exec();
  if (kind == CBakKindMenuDlg::kCancelResult) return;
  if (IsMeshKind(kind)) SaveElevationAsVle(kind);
  if (IsFgdDataKind(kind)) SaveVlkAs(doc_, kind);
}

void ElevationCommands::OfferVlePacking() {
  ElevationManager* elevation = doc_.Elevation();
  if (elevation == nullptr) return;
  // The loop runs over its own list, so a save that changed the manager's order would not disturb
  // it.
  const std::vector<int> order = elevation->Order();
  for (int kind : order) {
    const GsiDem* dem = elevation->GetDemLayer(kind);
    // AskSaveAsVle stands last in the test, so it is called just for mesh kinds that have a layer.
    if (IsMeshKind(kind) && dem != nullptr && dem->AskSaveAsVle()) SaveElevationAsVle(kind);
  }
}

void ElevationCommands::SaveElevationAsVle(int dataKind) {
  ElevationManager* elevation = doc_.Elevation();
  if (elevation == nullptr || !IsMeshKind(dataKind)) return;
  platform::SaveFileRequest request;
  request.filter = kVleFilter;
  request.defaultExtension = "vle";
  request.folder = doc_.GetLastFolder(DocCommandHost::kFolderVle);
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  if (!choice) return;
  const ResultCode code = elevation->SaveElevationAsVle(dataKind, choice->path);
  if (code != kResultSuccess) ShowFileError(code, choice->path);
}
