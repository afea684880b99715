// The document's routines for the backgrounds of the national vector data: the vector open
// menu, opening fundamental geospatial data by folder, and the accessors of their display
// settings.
#include <QApplication>

#include <cstdio>

#include "app/CKivDoc.h"
#include "app/KbnBackgroundManager.h"
#include "basemaps/ui/CBakVecOpenMenuDlg.h"
#include "common/DataKinds.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "draw/controls/ui/CFileListDlg.h"
#include "platform/UiServices.h"

namespace {

// The first place takes the name of the data kind, the second is filled with empty text.
constexpr const char* kFolderTitle = "%s がある%sフォルダー";
constexpr const char* kNoFiles = "%sがありません。";

// The remembered folders from kFolderKbn on run parallel to the data kinds from kDataKindKbnBasic,
// so kind kDataKindKbnBasic + 1 uses slot kFolderKbn + 1. Both orders must stay in step. The range
// is not checked here, so callers test IsFgdDataKind first.
CKivDoc::LastFolder FolderOfKind(int dataKind) {
  return static_cast<CKivDoc::LastFolder>(CKivDoc::kFolderKbn + (dataKind - kDataKindKbnBasic));
}

}  // namespace

void CKivDoc::OnOpenVectorBackground() {
  CBakVecOpenMenuDlg menu(QApplication::activeWindow());
  const int kind = menu.exec();
  // The dialog's result is either the chosen data kind or this cancel value.
  if (kind == CBakVecOpenMenuDlg::kCancelResult) return;
  if (IsFgdDataKind(kind)) {
    OpenBackgroundFolder(kind);
  } else {
    OpenFilesOfKind(kind);  // kinds without an opener in this build do nothing
  }
}

void CKivDoc::OpenBackgroundFolder(int dataKind) {
  if (!IsFgdDataKind(dataKind)) return;
  const std::string name = GetDataKindName(dataKind);
  char title[256];
  std::snprintf(title, sizeof title, kFolderTitle, name.c_str(), "");
  const std::optional<std::string> chosen = platform::Ui().ChooseFolder(title, GetLastFolder(FolderOfKind(dataKind)));
  if (!chosen) return;
  const std::string folder = AddBackslash(*chosen);
  const std::vector<std::string> files = ListFgdFolder(folder);
  if (files.empty()) {
    ShowWarning(kNoFiles, name.c_str());
    return;
  }
  std::vector<std::string> names;
  // Built in the order of files, because the dialog's result indexes are used on files below.
  for (const std::string& f : files) names.push_back(GetFileTitlePart(f));
  CFileListDlg list(name, names, QApplication::activeWindow());
  if (list.exec() != QDialog::Accepted || list.Result().empty()) return;
  std::vector<std::string> paths;
  for (int i : list.Result()) {
    if (i >= 0 && static_cast<std::size_t>(i) < files.size()) paths.push_back(files[static_cast<std::size_t>(i)]);
  }
  // Qt stacks override cursors, so a return added before the restore would leave the wait cursor
  // showing.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  OpenFgdFiles(paths, dataKind);
  QApplication::restoreOverrideCursor();
  // Reached only after files were chosen, so cancelling or picking a folder without files keeps
  // the old one.
  SetLastFolder(FolderOfKind(dataKind), folder);
}

int CKivDoc::OpenFgdFiles(const std::vector<std::string>& paths, int dataKind) {
  KbnBackgroundManager* manager = GetKbn(dataKind);
  return manager != nullptr ? manager->OpenFgdFiles(paths) : 0;
}

KbnBackgroundManager* CKivDoc::GetKbn(int dataKind) const {
  if (!IsFgdDataKind(dataKind)) return nullptr;
  // Gives nullptr as well when the manager of this kind is of another class; callers must test the
  // result.
  return dynamic_cast<KbnBackgroundManager*>(ManagerOfKind(dataKind));
}

const KbnDispSetting* CKivDoc::GetKbnDispSetting(int dataKind) const {
  const KbnBackgroundManager* manager = GetKbn(dataKind);
  // Points into the manager's background, so it must not be used after that manager is gone.
  return manager != nullptr ? &manager->Background().DispSetting() : nullptr;
}

void CKivDoc::SetKbnDispSetting(const KbnDispSetting& record, int dataKind) {
  if (KbnBackgroundManager* manager = GetKbn(dataKind)) manager->SetDispSetting(record);
}
