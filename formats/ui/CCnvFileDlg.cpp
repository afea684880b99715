/*
 * Lets the user convert listed files in a batch, either DBF text to Shift_JIS or shapefiles to
 * another datum. The small datum dialog only picks a mode and opens the file list dialog with it.
 * There the paths collect in one vector, and the convert command walks it, writing an output for
 * each accepted file into the chosen folder while a progress window runs. The mode steers
 * everything on the way: caption, file filter, output path, acceptance test and conversion.
 */
#include "formats/ui/CCnvFileDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "draw/controls/ui/CProgressDlg.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/shp/BatchConversion.h"
#include "platform/UiServices.h"

namespace {

// Indexed by mode, so the order must follow the mode values 0 to 2. The constructor turns a mode
// outside that range into 0 before it is used here.
constexpr const char* kCaptions[] = {"UTF-8 → Shift_JIS", "日本測地系 → 世界測地系（経緯度座標）",
                                     "日本測地系 → 世界測地系（平面直角座標）"};
constexpr const char* kNoFolder = "出力先フォルダーを指定して下さい。";
constexpr const char* kOverwriteQuestion = "%s は既に存在します。\n上書きしますか？";
constexpr const char* kSameFile = "%s は変換元のファイルと同じです。\n出力先フォルダーを変えて下さい。";
constexpr const char* kNoneWritten = "変換できる%sファイルがありませんでした。";
constexpr const char* kWritten = "%d 個の%sファイルを出力しました。";
constexpr const char* kWriting = "%s 出力中";
constexpr int kListFontPixels = 13;

// The first call only measures. The second may write size() + 1 bytes because a std::string keeps
// room for the terminator. The format must take exactly one string; a failed measurement gives an
// empty result.
std::string Format(const char* format, const std::string& text) {
  const int n = std::snprintf(nullptr, 0, format, text.c_str());
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format, text.c_str());
  return out;
}

const char* KindWord(int mode) { return mode == kConvertCharacterCode ? "DBF" : "シェープ"; }

}  // namespace

CCnvFileDlg::CCnvFileDlg(std::string& folder, int mode, QWidget* parent)
    : QDialog(parent), folder_(folder), mode_(mode < 0 || mode > 2 ? 0 : mode) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8(kCaptions[mode_]));
  setFont(PointFont(kFaceUiGothic, 9));
  setSizeGripEnabled(true);
  list_ = new QListWidget(this);
  list_->setObjectName(Number(kList));
  list_->setFont(PixelFont(kFaceGothic, kListFontPixels));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  add_ = NumberedButton(FromUtf8("追加"), kAdd, this);
  convert_ = NumberedButton(FromUtf8("変換"), kConvert, this);
  // Stays disabled until AddPaths has put something in the list.
  convert_->setEnabled(false);
  folderLabel_ = new QLabel(FromUtf8("出力先フォルダ"), this);
  folderLabel_->setObjectName(Number(kFolderLabel));
  folderEdit_ = new QLineEdit(this);
  folderEdit_->setObjectName(Number(kFolderEdit));
  browse_ = NumberedButton(FromUtf8("参照"), kBrowse, this);
  overwrite_ = new QCheckBox(FromUtf8("ファイルが存在する場合、上書き保存する"), this);
  overwrite_->setObjectName(Number(kOverwrite));
  // In a QDialog, Enter presses an auto-default button; switching this off keeps Enter in the
  // folder field from starting a browse or a conversion.
  for (QPushButton* b : {add_, convert_, browse_}) b->setAutoDefault(false);
  connect(add_, &QPushButton::clicked, this, &CCnvFileDlg::OnAdd);
  connect(convert_, &QPushButton::clicked, this, [this] { OnConvert(); });
  connect(browse_, &QPushButton::clicked, this, &CCnvFileDlg::OnBrowse);
  setMinimumSize(kMinSize, kMinSize);
  resize(kInitialWidth, kInitialHeight);
  // Qt holds back the resize event of a hidden window until it is shown, so the first placement is
  // made directly. All controls must exist by now, since PlaceControls uses every one of them.
  PlaceControls(width(), height());
}

// The list and the folder field stretch, the buttons keep to the right edge and the lower rows are
// measured from the bottom. At 400 by 300 the list is 324 by 218 and ends at x 328, four pixels
// before the buttons at 332.
void CCnvFileDlg::PlaceControls(int cx, int cy) {
  list_->setGeometry(4, 6, cx - 76, cy - 82);
  add_->setGeometry(cx - 68, 12, 64, 30);
  convert_->setGeometry(cx - 68, 54, 64, 30);
  folderLabel_->setGeometry(6, cy - 64, 120, 21);
  folderEdit_->setGeometry(4, cy - 48, cx - 50, 21);
  browse_->setGeometry(cx - 42, cy - 48, 38, 22);
  overwrite_->setGeometry(8, cy - 24, 300, 21);
}

void CCnvFileDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceControls(event->size().width(), event->size().height());
}

void CCnvFileDlg::AddPaths(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    paths_.push_back(path);  // a path listed already is added again
    // The folder of the last path wins and is where the next file selection starts.
    folder_ = GetFolderPart(path);
  }
  convert_->setEnabled(!paths_.empty());
  // The list scrolls sideways by itself to its widest path.
  list_->clear();
  for (const std::string& path : paths_) list_->addItem(FromUtf8(path));
}

void CCnvFileDlg::OnAdd() {
  platform::OpenFileRequest request;
  const bool shapefiles = mode_ != kConvertCharacterCode;
  request.title = shapefiles ? "シェープファイルの選択" : "DBFファイルの選択";
  request.filter = shapefiles ? "シェープファイル (*.shp)|*.shp||" : "DBFファイル (*.dbf)|*.dbf||";
  request.folder = folder_;
  request.multiSelect = true;
  const std::vector<std::string> chosen = platform::Ui().ChooseFilesToOpen(request);
  if (!chosen.empty()) AddPaths(chosen);
}

void CCnvFileDlg::OnBrowse() {
  const std::optional<std::string> chosen =
      platform::Ui().ChooseFolder("保存するフォルダーの選択", folderEdit_->text().toStdString());
  if (chosen) folderEdit_->setText(FromUtf8(AddBackslash(*chosen)));
}

// Returns the number of files written, which is 0 when no folder is given or it cannot be
// provided. A file that is refused or fails to convert is just not counted, and the loop goes on.
int CCnvFileDlg::OnConvert() {
  std::string folder = folderEdit_->text().trimmed().toStdString();
  if (folder.empty()) {
    ShowWarning("%s", kNoFolder);
    return 0;
  }
  folder = AddBackslash(folder);
  if (!EnsureFolder(folder)) return 0;
  CProgressDlg progress;
  QWidget* owner = parentWidget() != nullptr ? parentWidget() : this;
  progress.Create(owner);
  progress.SetTitle(kCaptions[mode_]);
  progress.SetRange(0, static_cast<int>(paths_.size()));
  int written = 0;
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    const std::string& input = paths_[i];
    const std::string output = ConversionOutputPath(folder, input, mode_);
    // Converting a file onto itself would destroy the source before it is read whole.
    if (IsSameFile(input, output)) {
      ShowWarning(kSameFile, output.c_str());
    } else {
      std::error_code ec;
      // With the box ticked, neither the disk lookup nor the question takes place. The error_code
      // overload reports false instead of throwing when the path cannot be examined.
      if (!overwrite_->isChecked() && std::filesystem::exists(output, ec) &&
          platform::Ui().AskYesNo(Format(kOverwriteQuestion, output)) != platform::Answer::Yes) {
        return written;  // ends the whole command, without the summary
      }
      // DBF files go straight to conversion; shapefiles must pass the acceptance test for this
      // mode first.
      if (mode_ == kConvertCharacterCode || AcceptShapefileForConversion(input, mode_)) {
        progress.SetText(Format(kWriting, output));
        if (ConvertDataFile(input, output, mode_)) ++written;
      }
    }
    progress.SetPos(static_cast<int>(i));
    // Cancelling is noticed only between files, so the current one is finished, earlier outputs
    // stay and the summary still appears.
    if (progress.IsCancelled()) break;
  }
  progress.DestroyWindow();
  if (written == 0) {
    ShowWarning(kNoneWritten, KindWord(mode_));
  } else {
    ShowWarning(kWritten, written, KindWord(mode_));
  }
  return written;
}

CCnvSokuchiDlg::CCnvSokuchiDlg(std::string& folder, QWidget* parent) : QDialog(parent), folder_(folder) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8("測地系変換"));
  setFont(PointFont(kFaceUiGothic, 9));
  // The layouts and widgets made with new belong to this dialog through their Qt parents and are
  // deleted with it.
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(FromUtf8("日本測地系 → 世界測地系"), this);
  auto* buttons = new QVBoxLayout(group);
  QPushButton* geographic = NumberedButton(FromUtf8("　シェープファイル （経緯度座標系）"), kGeographic, group);
  QPushButton* plane = NumberedButton(FromUtf8("　シェープファイル （平面直角座標系）"), kPlane, group);
  for (QPushButton* b : {geographic, plane}) {
    b->setStyleSheet("text-align: left; padding-left: 4px;");
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addWidget(group);
  layout->addWidget(new QLabel(FromUtf8("日本測地系：　旧日本測地系（Tokyo Datum）"), this));
  layout->addWidget(new QLabel(FromUtf8("世界測地系：　日本測地系2011（JGD2011）"), this));
  // Only creates the label; the caller adds it to the layout, and the order of those calls is the
  // order on screen.
  auto red = [this](const char* text, int id) {
    auto* label = new QLabel(FromUtf8(text), this);
    label->setObjectName(Number(id));
    label->setStyleSheet("color: rgb(224,0,0);");
    label->setWordWrap(true);
    return label;
  };
  layout->addWidget(red("注意：", 1171));
  layout->addWidget(red("完全な変換を保証できませんので、Vandrelokでの読み込みに限って使用して下さい。", 1172));
  const struct {
    const char* text;
    int id;
  } notes[] = {{"・M値やZ値を持つシェープタイプを変換すると、　M値やZ値無しのタイプになります。", 1173},
               {"・マルチラインはシングルラインになります。", 1174},
               {"・MultiPointとMultiPatchは変換できません。", 1175}};
  for (const auto& note : notes) {
    auto* label = new QLabel(FromUtf8(note.text), this);
    label->setObjectName(Number(note.id));
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  connect(geographic, &QPushButton::clicked, this, [this] { OpenFileList(kConvertGeographicDatum); });
  connect(plane, &QPushButton::clicked, this, [this] { OpenFileList(kConvertPlaneDatum); });
}

// exec blocks until the list dialog closes, so a local object is enough. Passing this as parent
// also makes this dialog the owner of the progress window that OnConvert creates.
void CCnvSokuchiDlg::OpenFileList(int mode) {
  CCnvFileDlg dialog(folder_, mode, this);
  dialog.exec();
}
