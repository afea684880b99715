/*
 * Builds the path dialogs' shared controls once in the CKivPathDlg constructor; the two subclasses
 * then set their own prompt and supply the picker. A click on the browse button reaches the
 * subclass through the virtual OnBrowse, which passes the current path to a UiServices dialog and
 * writes the choice back with SetPath. The edit holds the only copy of the path, so typed text and
 * a picked path end up in the same place. GetPath returns it as it stands, with no check that it
 * exists.
 */
#include "draw/controls/ui/CKivFileNameDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/PathUtil.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/UiServices.h"

namespace {

// Indexed by the mode of CKivFileNameDlg, so the order must stay 32-bit, then 64-bit.
constexpr const char* kProgramPrompts[] = {
    "32bit用の Wayfold32.exe を指定して下さい。",
    "64bit用の Wayfold64.exe を指定して下さい。",
};
constexpr const char* kProgramFilter = "実行ファイル(*.exe)|*.exe||";
constexpr const char* kProgramTitle = "実行ファイルの選択";
constexpr int kPathEditMinWidth = 440;

}  // namespace

CKivPathDlg::CKivPathDlg(const std::string& path, QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("ファイルの指定"));
  setFont(PointFont(kFaceShellDlg, 8));

  prompt_ = new QLabel(QStringLiteral("ファイルを指定して下さい。"), this);
  prompt_->setObjectName(Number(kPrompt));
  path_ = new QLineEdit(FromUtf8(path), this);
  path_->setObjectName(Number(kPathEdit));
  path_->setMinimumWidth(kPathEditMinWidth);
  auto* browse = NumberedButton(QStringLiteral("参照"), kBrowseButton, this);
  // A push button in a QDialog becomes the default while focused; without this, Enter on "参照"
  // would browse instead of pressing OK.
  browse->setAutoDefault(false);
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("キャンセル"), 2, this);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(path_, 1);
  pathRow->addWidget(browse);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addLayout(pathRow);
  layout->addLayout(buttons);
  // The dialog opens with the focus on the prompt, not in the path, so that nothing is
  // typed over the path by accident.
  prompt_->setFocus();
}

std::string CKivPathDlg::GetPath() const { return path_->text().toStdString(); }

std::string CKivPathDlg::GetPrompt() const { return prompt_->text().toStdString(); }

void CKivPathDlg::SetPrompt(const std::string& text) { prompt_->setText(FromUtf8(text)); }

void CKivPathDlg::SetPath(const std::string& path) { path_->setText(FromUtf8(path)); }

CKivFileNameDlg::CKivFileNameDlg(const std::string& path, int mode, QWidget* parent)
    : CKivPathDlg(path, parent), mode_(mode) {
  // Any other mode keeps the general prompt from the base constructor; the test also keeps the
  // index within the two prompts.
  if (mode == 0 || mode == 1) SetPrompt(kProgramPrompts[mode]);
}

void CKivFileNameDlg::OnBrowse() {
  if (mode_ != 0 && mode_ != 1) return;
  const std::string path = GetPath();
  platform::OpenFileRequest request;
  request.title = kProgramTitle;
  request.filter = kProgramFilter;
  request.folder = GetFolderPart(path);
  request.fileName = path;
  request.multiSelect = false;
  const std::vector<std::string> chosen = platform::Ui().ChooseFilesToOpen(request);
  // An empty result leaves the path as it was.
  if (!chosen.empty()) SetPath(chosen.front());
}

CKivFolderNameDlg::CKivFolderNameDlg(const std::string& displayName, const std::string& path,
                                     QWidget* parent)
    : CKivPathDlg(path, parent), displayName_(displayName) {
  setWindowTitle(QStringLiteral("フォルダーの指定"));
  SetPrompt(displayName_ + " を入力して下さい。");
}

void CKivFolderNameDlg::OnBrowse() {
  const std::optional<std::string> chosen =
      platform::Ui().ChooseFolder(displayName_ + " の選択", GetPath());
  // The separator is added before the path is stored, so a caller can append a file name directly.
  if (chosen) SetPath(AddBackslash(*chosen));
}
