/*
 * Asks for a folder and lets OK through only when the folder holds files of the wanted data kind.
 * The text moves from the edit field to folder_ in accept, after HasFilesOfKind has agreed. That
 * check is static and takes its extension and search depth from FilesOfKind, apart from the map
 * viewer images, which it handles itself.
 */
#include "basemaps/ui/CWatchizuReadDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/DataKinds.h"
#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/TextFormat.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kCaption = "%sの読み込み";
// Each text takes the kind name as its one argument, and the constructor's loop counts on exactly
// three of them.
constexpr const char* kSteps[] = {
    "１． %sがあるフォルダを指定します。",
    "２． フォルダに存在する%sの範囲が表示されます。",
    "３． マウスドラッグで、%sを読み込む範囲を指定します。",
};
constexpr const char* kPickerTitle = "%sがあるフォルダーの選択";
constexpr const char* kNoMapViewerImages = "%s にウォッちず画像 (*.vlr) がありません";

// Where a kind keeps its files: the extension and whether direct subfolders count.
struct KindFiles {
  const char* extension;
  int depth;
};

// Returns false and leaves out untouched for a kind without an entry, which HasFilesOfKind takes
// as nothing to check.
bool FilesOfKind(int dataKind, KindFiles& out) {
  if (dataKind == kDataKindDxfBackground) {
    out = {".dxf", 0};
    return true;
  }
  constexpr int kFirstMesh = kDataKindFirstElevation;  // 35
  if (dataKind >= kFirstMesh && dataKind <= kFirstMesh + 3) {
    out = {".xml", 1};
    return true;
  }
  // The case labels are offsets from the first elevation kind, so they shift with that constant.
  // Kind 41 gives 41 - 35 = 6 and thus .mem; kinds below 35 give negative offsets and reach
  // default.
  switch (dataKind - kFirstMesh) {
    case 4: case 5: case 9: out = {".lem", 1}; return true;  // 39, 40, 44
    case 6: out = {".mem", 1}; return true;                  // 41
    case 7: out = {".sem", 1}; return true;                  // 42
    case 8: out = {".tem", 1}; return true;                  // 43
    default: return false;
  }
}

}  // namespace

CWatchizuReadDlg::CWatchizuReadDlg(const std::string& folder, int dataKind, const std::string& kindName,
                                   QWidget* parent)
    : QDialog(parent), dataKind_(dataKind), kindName_(kindName), folder_(folder) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8(FormatText(kCaption, kindName.c_str())));
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < 3; ++i) {
    auto* step = new QLabel(FromUtf8(FormatText(kSteps[i], kindName.c_str())), this);
    step->setObjectName(Number(kFirstStep + i));
    layout->addWidget(step);
  }
  auto* folderRow = new QHBoxLayout;
  folderEdit_ = new QLineEdit(FromUtf8(folder), this);
  folderEdit_->setObjectName(Number(kFolderEdit));
  folderEdit_->setMinimumWidth(320);
  folderRow->addWidget(folderEdit_, 1);
  QPushButton* browse = NumberedButton(QStringLiteral("参照"), kBrowseButton, this);
  // Keeps Enter in the folder field from opening the folder picker instead of confirming with OK.
  browse->setAutoDefault(false);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  folderRow->addWidget(browse);
  layout->addLayout(folderRow);
  QDialogButtonBox* buttons = OkCancelButtons(this);
  // The cancel button is looked up by its object name; if none matches, the standard caption
  // simply stays.
  if (auto* cancel = buttons->findChild<QPushButton*>(Number(2))) cancel->setText(QStringLiteral("ｷｬﾝｾﾙ"));
  layout->addWidget(buttons);
}

void CWatchizuReadDlg::OnBrowse() {
  const std::optional<std::string> chosen = platform::Ui().ChooseFolder(
      FormatText(kPickerTitle, kindName_.c_str()), folderEdit_->text().toStdString());
  // Cancelling the picker leaves the field as it was. Only a picked folder goes through
  // AddBackslash, so a typed one reaches accept without it.
  if (chosen) folderEdit_->setText(FromUtf8(AddBackslash(*chosen)));
}

void CWatchizuReadDlg::accept() {
  const std::string folder = folderEdit_->text().trimmed().toStdString();
  // On failure the warning has already been shown, the dialog stays open and folder_ keeps its
  // earlier value.
  if (!HasFilesOfKind(folder, dataKind_, kindName_)) return;
  folder_ = folder;
  QDialog::accept();
}

bool CWatchizuReadDlg::HasFilesOfKind(const std::string& folder, int dataKind, const std::string& kindName) {
  // Handled apart because either of two extensions will do, while a KindFiles entry holds just
  // one. Subfolders are not searched here.
  if (dataKind == kDataKindMapViewerImages) {
    if (HasFileWithExtension(folder, ".vlr", 0) || HasFileWithExtension(folder, ".png", 0)) return true;
    ShowWarning(kNoMapViewerImages, folder.c_str());
    return false;
  }
  KindFiles files{};
  if (!FilesOfKind(dataKind, files)) return true;
  if (HasFileWithExtension(folder, files.extension, files.depth)) return true;
  // The extension carries its own dot, so "*%s" with .lem reads *.lem.
  ShowWarning("%s に%s (*%s) がありません", folder.c_str(), kindName.c_str(), files.extension);
  return false;
}
