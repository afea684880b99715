/*
 * Runs the open and close menus for background data and passes the chosen kind on. A kind goes one
 * of three ways: to a pick on the map through picks_, to the folder route of OpenBackgroundFolder,
 * or to the callbacks given to the constructor. The folder route lists the files, lets the user
 * choose among them and calls the batch opener of the kind's manager. The document supplies the
 * managers and holds the last folder of each kind, which a completed open or pick updates.
 */
#include "app/commands/BackgroundCommands.h"

#include <QApplication>

#include <cstdio>

#include "app/document/DataKindInfo.h"
#include "basemaps/KbnBackgroundManager.h"
#include "basemaps/SalBackgroundManager.h"
#include "basemaps/KkdBackgroundManager.h"
#include "app/document/DocCommandHost.h"
#include "basemaps/ui/CBakRasOpenMenuDlg.h"
#include "basemaps/ui/CBakVecOpenMenuDlg.h"
#include "basemaps/ui/CFileDxfDlg.h"
#include "common/DataKinds.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "draw/controls/ui/CFileListDlg.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kFolderTitle = "%s がある%sフォルダー";
constexpr const char* kNoFiles = "%sがありません。";

constexpr int kOpenVectorBackgroundCommand = 33101;
constexpr int kCloseVectorBackgroundCommand = 33102;
constexpr int kOpenRasterBackgroundCommand = 33103;
constexpr int kCloseRasterBackgroundCommand = 33104;

constexpr const char* kAskCloseGsiTiles = "地理院地図（手動で読み込み）を閉じますか？";

// The remaining kinds take consecutive folder slots by their distance from kDataKindKbnBasic: the
// kind one above it gets kFolderKbn + 1. The slots must therefore keep the order of the kinds, and
// a kind from elsewhere would land on an unrelated slot, so callers check the kind first.
DocCommandHost::LastFolder FolderOfKind(int dataKind) {
  if (dataKind == kDataKindDigitalMap25000) return DocCommandHost::kFolderSal;
  if (dataKind == kDataKindDigitalMap2500) return DocCommandHost::kFolderKkd;
  return static_cast<DocCommandHost::LastFolder>(DocCommandHost::kFolderKbn + (dataKind - kDataKindKbnBasic));
}

}  // namespace

// openFiles_ and showCloseList_ are called without a test and must be given; closeKind_ may be
// empty. The mapped handlers capture this, so the object has to stay in place as long as they can
// be called.
BackgroundCommands::BackgroundCommands(DocCommandHost& doc, OpenFilesOfKind openFiles,
                                       ShowCloseList showCloseList, CloseKind closeKind)
    : doc_(doc),
      openFiles_(std::move(openFiles)),
      showCloseList_(std::move(showCloseList)),
      closeKind_(std::move(closeKind)) {
  MapCommand(kOpenVectorBackgroundCommand, [this] { OnOpenVectorBackground(); });
  MapCommand(kCloseVectorBackgroundCommand, [this] { OnCloseVectorBackground(); });
  MapCommand(kOpenRasterBackgroundCommand, [this] { OnOpenRasterBackground(); });
  MapCommand(kCloseRasterBackgroundCommand, [this] { OnCloseRasterBackground(); });
}

void BackgroundCommands::OnOpenVectorBackground() {
  CBakVecOpenMenuDlg menu(QApplication::activeWindow());
  const int kind = menu.exec();
  if (kind == CBakVecOpenMenuDlg::kCancelResult) return;
  if (kind == kDataKindDxfBackground) {
    CFileDxfDlg how(QApplication::activeWindow());
    // By file name, the DXF kind carries on to the choice below like the other kinds.
    if (how.exec() != CFileDxfDlg::kByFileName) {
      StartPickInFolder(picks_.openDxf, DocCommandHost::kFolderDxf);
      return;
    }
  }
  if (IsFgdDataKind(kind) || kind == kDataKindDigitalMap25000 || kind == kDataKindDigitalMap2500) {
    OpenBackgroundFolder(kind);
  } else {
    openFiles_(kind);  // kinds without an opener in this build do nothing
  }
}

// lastFolder is an int because the header only forward-declares DocCommandHost and so cannot name
// its nested enum; it is cast back here. The pick works on a local copy of the folder, and
// whatever that holds when the pick returns is stored.
void BackgroundCommands::StartPickInFolder(const std::function<void(std::string&)>& pick, int lastFolder) {
  if (!pick) return;
  const auto kind = static_cast<DocCommandHost::LastFolder>(lastFolder);
  std::string folder = doc_.GetLastFolder(kind);
  pick(folder);
  doc_.SetLastFolder(kind, folder);
}

void BackgroundCommands::OpenBackgroundFolder(int dataKind) {
  const bool sal = dataKind == kDataKindDigitalMap25000;
  const bool sets = dataKind == kDataKindDigitalMap2500;
  // Tested again because the method is public, and FolderOfKind relies on it.
  if (!IsFgdDataKind(dataKind) && !sal && !sets) return;
  const std::string name = GetDataKindName(dataKind);
  char title[256];
  // A Digital Map 2500 set is a folder of its own: its parent is chosen.
  std::snprintf(title, sizeof title, kFolderTitle, name.c_str(), sets ? "親" : "");
  const std::optional<std::string> chosen = platform::Ui().ChooseFolder(title, doc_.GetLastFolder(FolderOfKind(dataKind)));
  if (!chosen) return;
  const std::string folder = AddBackslash(*chosen);
  const std::vector<std::string> files = sets ? ListKkdFolder(folder) : sal ? ListSalFolder(folder) : ListFgdFolder(folder);
  if (files.empty()) {
    ShowWarning(kNoFiles, name.c_str());
    return;
  }
  std::vector<std::string> names;
  // names runs parallel to files: the dialog shows the titles but answers with positions, which
  // are then used as indices into files. Sorting or filtering one list alone would open the wrong
  // files.
  for (const std::string& f : files) names.push_back(GetFileTitlePart(f));
  CFileListDlg list(name, names, QApplication::activeWindow());
  if (list.exec() != QDialog::Accepted || list.Result().empty()) return;
  std::vector<std::string> paths;
  for (int i : list.Result()) {
    // Positions outside the list are passed over: with three files, 0 to 2 are taken, -1 and 3 are
    // not.
    if (i >= 0 && static_cast<std::size_t>(i) < files.size()) paths.push_back(files[static_cast<std::size_t>(i)]);
  }
  // Qt keeps override cursors on a stack, so this needs exactly one restore; a return added
  // between the two would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Apart from the sets, the manager's class decides, not the kind: for fundamental data the cast
  // to the Sal manager fails and the Kbn manager is tried next.
  if (sets) {
    if (auto* kkd = dynamic_cast<KkdBackgroundManager*>(doc_.ManagerOfKind(dataKind))) kkd->OpenKkdSets(paths);
  } else if (auto* salManager = dynamic_cast<SalBackgroundManager*>(doc_.ManagerOfKind(dataKind))) {
    salManager->OpenSalFiles(paths);
  } else if (auto* kbn = dynamic_cast<KbnBackgroundManager*>(doc_.ManagerOfKind(dataKind))) {
    kbn->OpenFgdFiles(paths);
  }
  QApplication::restoreOverrideCursor();
  // Reached only after files were chosen; a cancelled dialog or a folder without files keeps the
  // old folder.
  doc_.SetLastFolder(FolderOfKind(dataKind), folder);
}

void BackgroundCommands::OnCloseVectorBackground() {
  CBakVecCloseMenuDlg menu(
      [this](int kind) {
        // A kind without a manager counts as not open, the same as one whose manager is closed.
        const DocLayerManager* manager = doc_.ManagerOfKind(kind);
        return manager != nullptr && !manager->IsClosed();
      },
      QApplication::activeWindow());
  const int kind = menu.exec();
  if (kind == CBakVecCloseMenuDlg::kCancelResult) return;
  if (kind == kDataKindDxfBackground) {
    CFileDxfDlg how(QApplication::activeWindow());
    if (how.exec() != CFileDxfDlg::kByFileName) {
      if (picks_.closeDxf) picks_.closeDxf();
      return;
    }
  }
  showCloseList_(kind);
}

void BackgroundCommands::OnOpenRasterBackground() {
  CBakRasOpenMenuDlg menu(QApplication::activeWindow());
  const int kind = menu.exec();
  if (kind == CBakRasOpenMenuDlg::kCancelResult) return;
  // The map-viewer and tile images are opened by dragging an area over their frames.
  if (kind == kDataKindMapViewerImages) {
    StartPickInFolder(picks_.openWatchizu, DocCommandHost::kFolderImgGsi);
    return;
  }
  if (kind == kDataKindGsiTileImages) {
    // These tiles have a folder slot of their own, apart from the map-viewer images.
    StartPickInFolder(picks_.openGsiTiles, DocCommandHost::kFolderImgGsi2);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  openFiles_(kind);
  QApplication::restoreOverrideCursor();
}

void BackgroundCommands::OnCloseRasterBackground() {
  CBakRasCloseMenuDlg menu(
      [this](int kind) {
        const DocLayerManager* manager = doc_.ManagerOfKind(kind);
        return manager != nullptr && !manager->IsClosed();
      },
      QApplication::activeWindow());
  const int kind = menu.exec();
  if (kind == CBakRasCloseMenuDlg::kCancelResult) return;
  if (kind == kDataKindGsiTileImages) {
    // Calling an empty std::function throws, hence the test of closeKind_, which defaults to null.
    if (platform::Ui().AskYesNo(kAskCloseGsiTiles) == platform::Answer::Yes && closeKind_) {
      closeKind_(kind);
    }
    return;
  }
  showCloseList_(kind);
}
