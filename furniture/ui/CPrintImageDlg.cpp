/*
 * Two dialogs collect the choices for writing a map image to a file. The first also turns a scale
 * and a resolution into a pixel size through a function its caller supplies, and shows the result
 * afresh after an edit. Both build their common controls with the helpers below and pass the file
 * name through CheckImageOutputFile on OK. They hold a reference to the caller's options, which
 * must outlive them and are written just before the dialog is accepted.
 */
#include "furniture/ui/CPrintImageDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

#include "common/Messages.h"
#include "common/Numbers.h"
#include "draw/controls/ui/DialogParts.h"
#include "furniture/PrintPages.h"
#include "platform/UiServices.h"

namespace {

// The format entry the image dialogs' "参照" offers first: the one chosen last in this
// run, at first the GeoTIFF entry of the default extension.
int lastImageFilter = 3;

// An empty result means the chooser was cancelled, and the remembered filter then keeps its value.
// Both dialogs browse through here, so a filter picked in one is the first offered in the other.
std::string BrowseImageFile() {
  platform::SaveFileRequest request;
  request.filter = kImageOutputFilter;
  request.defaultExtension = kImageOutputExtension;
  request.filterIndex = lastImageFilter;
  const auto choice = platform::Ui().ChooseFileToSave(request);
  if (!choice) return {};
  lastImageFilter = choice->filterIndex;
  return choice->path;
}

// Each button carries two numbers: its group id, 0 to 2, which is the value stored in the options,
// and an object name counted from first. With first 1301, ZIP has id 2 and name 1303.
QButtonGroup* AddCompression(QWidget* parent, QVBoxLayout* layout, int first, int checked) {
  auto* box = new QGroupBox(QStringLiteral("GeoTIFFファイルの圧縮形式"), parent);
  auto* row = new QHBoxLayout(box);
  auto* group = new QButtonGroup(parent);
  const char* texts[] = {"圧縮しない", "LZW", "ZIP"};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(QString::fromUtf8(texts[i]), box);
    radio->setObjectName(Number(first + i));
    group->addButton(radio, i);
    row->addWidget(radio);
  }
  // A stored value outside 0 to 2, such as 5, falls back to button 0. One button is therefore
  // checked from the start, and checkedId() in OnOK has an id to return.
  if (QAbstractButton* b = group->button(checked >= 0 && checked <= 2 ? checked : 0)) b->setChecked(true);
  layout->addWidget(box);
  return group;
}

QCheckBox* AddCheck(QWidget* parent, QVBoxLayout* layout, const char* text, int id, int checked) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(Number(id));
  box->setChecked(checked != 0);
  layout->addWidget(box);
  return box;
}

void AddButtons(QDialog* dialog, QVBoxLayout* layout, const std::function<void()>& ok) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  QPushButton* okButton = NumberedButton(QStringLiteral("OK"), 1, dialog);
  QPushButton* cancel = NumberedButton(QStringLiteral("キャンセル"), 2, dialog);
  okButton->setDefault(true);
  // OK runs the caller's function instead of QDialog::accept, so a failed check can return and
  // leave the dialog open.
  QObject::connect(okButton, &QPushButton::clicked, dialog, ok);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addWidget(okButton);
  row->addWidget(cancel);
  layout->addLayout(row);
}

QLineEdit* ReadOnlyBox(QWidget* parent, int id) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(Number(id));
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

// The order is name, overwriting, extension, so an existing file with an unsuitable extension
// brings the question first and the warning after a Yes. Nothing is written or deleted here; a Yes
// only lets the checks go on.
bool CheckImageOutputFile(const std::string& path) {
  if (path.empty()) {
    ShowWarning("%s", kNoFileName);
    return false;
  }
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    char text[4200];
    std::snprintf(text, sizeof text, kOverwriteQuestion, path.c_str());
    if (platform::Ui().AskYesNo(text) != platform::Answer::Yes) return false;
  }
  if (!IsImageOutputExtension(path)) {
    ShowWarning("%s", kBadImageExtension);
    return false;
  }
  return true;
}

CPrintImageDlg::CPrintImageDlg(ImageOutputOptions& options, double scale, SizeFunction sizeOf, QWidget* parent)
    : QDialog(parent), options_(options), sizeOf_(std::move(sizeOf)), scale_(scale), dpi_(options.dpi) {
  setWindowTitle(QStringLiteral("印刷イメージの作成"));
  setObjectName(Number(kTemplateId));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("縮尺  1 ："), this), 0, 0);
  scaleCombo_ = new QComboBox(this);
  scaleCombo_->setObjectName(Number(kScaleCombo));
  scaleCombo_->setEditable(true);
  for (const int s : kPrintScaleList) {
    scaleCombo_->addItem(QString::fromStdString(FormatThousands(std::to_string(s))), s);
  }
  char text[64];
  // The box shows the scale without decimals while scale_ keeps the passed value: 24999.6 is shown
  // rounded to 25000, but the size is computed from 24999.6 until the scale is edited.
  std::snprintf(text, sizeof text, "%.0f", scale_);
  // The first entry added to an empty combo box becomes current, so the selection is cleared
  // before the passed scale goes into the edit field. The other order would wipe that text.
  scaleCombo_->setCurrentIndex(-1);
  scaleCombo_->setEditText(QString::fromStdString(FormatThousands(text)));
  grid->addWidget(scaleCombo_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("解像度"), this), 1, 0);
  resolution_ = new QLineEdit(QString::number(dpi_), this);
  resolution_->setObjectName(Number(kResolution));
  grid->addWidget(resolution_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("dpi"), this), 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("データサイズ"), this), 2, 0);
  dataSize_ = ReadOnlyBox(this, kDataSize);
  grid->addWidget(dataSize_, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("幅"), this), 3, 0);
  widthBox_ = ReadOnlyBox(this, kWidth);
  grid->addWidget(widthBox_, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("ピクセル"), this), 3, 2);
  grid->addWidget(new QLabel(QStringLiteral("高さ"), this), 4, 0);
  heightBox_ = ReadOnlyBox(this, kHeight);
  grid->addWidget(heightBox_, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("ピクセル"), this), 4, 2);
  layout->addLayout(grid);
  layout->addWidget(new QLabel(QStringLiteral("作成するファイル名"), this));
  auto* fileRow = new QHBoxLayout;
  fileName_ = new QLineEdit(QString::fromStdString(options_.path), this);
  fileName_->setObjectName(Number(kFileName));
  fileRow->addWidget(fileName_);
  QPushButton* browse = NumberedButton(QStringLiteral("参照"), kBrowse, this);
  fileRow->addWidget(browse);
  layout->addLayout(fileRow);
  worldFile_ = AddCheck(this, layout, "ESRI ワールドファイルも作成", kWorldFile, options_.worldFile);
  kml_ = AddCheck(this, layout, "Google Earth KML ファイルも作成", kKml, options_.kmlOverlay);
  compression_ = AddCompression(this, layout, kFirstCompression, options_.compression);
  AddButtons(this, layout, [this] { OnOK(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  // The signals are connected after the controls are filled, so filling them does not replace
  // scale_ or dpi_ with parsed text. For the same reason the constructor has to call Recompute
  // itself at the end.
  connect(scaleCombo_, &QComboBox::editTextChanged, this, [this](const QString& t) {
    scale_ = ParseNumber(t.toStdString());
    Recompute();
  });
  connect(scaleCombo_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (index >= 0) scale_ = scaleCombo_->itemData(index).toDouble();
    Recompute();
  });
  connect(resolution_, &QLineEdit::textChanged, this, [this](const QString& t) {
    dpi_ = static_cast<int>(ParseNumber(t.toStdString()));
    Recompute();
  });
  Recompute();
}

// Zeroing first gives a size of 0 by 0 when no size function was supplied. OnOK checks these same
// members, so the size that is judged is the one the boxes show.
void CPrintImageDlg::Recompute() {
  width_ = 0;
  height_ = 0;
  if (sizeOf_) sizeOf_(scale_, dpi_, width_, height_);
  widthBox_->setText(QString::number(width_));
  heightBox_->setText(QString::number(height_));
  dataSize_->setText(QString::fromStdString(ImageDataSizeText(width_, height_)));
}

void CPrintImageDlg::OnBrowse() {
  const std::string path = BrowseImageFile();
  if (!path.empty()) fileName_->setText(QString::fromStdString(path));
}

void CPrintImageDlg::OnOK() {
  // The size is judged before the file, so the user is not asked about overwriting for an image
  // that would be refused anyway.
  const std::string refusal = CheckPrintImageSize(scale_, width_, height_);
  if (!refusal.empty()) {
    ShowWarning("%s", refusal.c_str());
    return;
  }
  const std::string path = fileName_->text().toStdString();
  if (!CheckImageOutputFile(path)) return;
  // Nothing can refuse from here on, so the options change as a set. The scale is not among them;
  // it stays in scale_, to be read through Scale().
  options_.path = path;
  options_.dpi = dpi_;
  options_.worldFile = worldFile_->isChecked() ? 1 : 0;
  options_.kmlOverlay = kml_->isChecked() ? 1 : 0;
  options_.compression = compression_->checkedId();
  accept();
}

CPrintImageDlg2::CPrintImageDlg2(ImageOutputOptions& options, QWidget* parent) : QDialog(parent), options_(options) {
  setWindowTitle(QStringLiteral("画面イメージの作成"));
  setObjectName(Number(kTemplateId));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("作成するファイル名"), this));
  auto* fileRow = new QHBoxLayout;
  fileName_ = new QLineEdit(QString::fromStdString(options_.path), this);
  fileName_->setObjectName(Number(kFileName));
  fileRow->addWidget(fileName_);
  QPushButton* browse = NumberedButton(QStringLiteral("参照"), kBrowse, this);
  fileRow->addWidget(browse);
  layout->addLayout(fileRow);
  withFrame_ = AddCheck(this, layout, "スケールバー、図郭線、四隅経緯度あり", kWithFrame, options_.withFrame);
  worldFile_ = AddCheck(this, layout, "ESRI ワールドファイルも作成", kWorldFile, options_.worldFile);
  kml_ = AddCheck(this, layout, "Google Earth KML ファイルも作成", kKml, options_.kmlOverlay);
  compression_ = AddCompression(this, layout, kFirstCompression, options_.compression);
  AddButtons(this, layout, [this] { OnOK(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(withFrame_, &QCheckBox::toggled, this, [this] { FollowFrame(); });
  // AddCheck set the box before the signal was connected, so a stored frame choice has to be
  // applied here once.
  FollowFrame();
}

// The cleared ticks are not remembered: ticking the frame and unticking it again leaves both boxes
// enabled but empty. As OnOK reads the boxes, a framed image stores 0 for both.
void CPrintImageDlg2::FollowFrame() {
  const bool framed = withFrame_->isChecked();
  if (framed) {
    worldFile_->setChecked(false);
    kml_->setChecked(false);
  }
  worldFile_->setEnabled(!framed);
  kml_->setEnabled(!framed);
}

void CPrintImageDlg2::OnBrowse() {
  const std::string path = BrowseImageFile();
  if (!path.empty()) fileName_->setText(QString::fromStdString(path));
}

void CPrintImageDlg2::OnOK() {
  const std::string path = fileName_->text().toStdString();
  if (!CheckImageOutputFile(path)) return;
  options_.path = path;
  options_.withFrame = withFrame_->isChecked() ? 1 : 0;
  options_.worldFile = worldFile_->isChecked() ? 1 : 0;
  options_.kmlOverlay = kml_->isChecked() ? 1 : 0;
  options_.compression = compression_->checkedId();
  accept();
}
