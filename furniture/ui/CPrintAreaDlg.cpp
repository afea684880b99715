/*
 * Holds three dialogs for choosing the area to print. CPrintAreaDlg edits the caller's
 * PrintSetting in place, from typed corners or a file, and reports changes through rangeChanged;
 * drawing on the map and making a range from paper are handed to callbacks. CPrintAreaNewDlg asks
 * which of those two ways to use. CPrintAreaNewDlg2 works on its own copies of scale and margins
 * and writes them to the caller's variables once OK has passed Validate. While MercatorDisplayFlag
 * is on, the stored range is in Mercator units, so corners are converted to longitude and latitude
 * for entry and converted back for storing.
 */
#include "furniture/ui/CPrintAreaDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "common/Dms.h"
#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/MercatorDisplay.h"
#include "common/Numbers.h"
#include "common/WebMercator.h"
#include "draw/controls/ui/CCoordDlg.h"
#include "draw/controls/ui/DialogParts.h"
#include "furniture/PrintPages.h"
#include "furniture/PrintRange.h"
#include "platform/UiServices.h"

namespace {

// Corner texts: seconds with two decimals.
constexpr int kCornerDecimals = 2;
// The dialog opens up and to the left of the mouse cursor.
constexpr int kOpenLeftOfCursor = 30;
constexpr int kOpenAboveCursor = 20;
// The marker value of the coordinate entry: above 1, so its marker box is hidden.
constexpr int kNoMarker = 2;

// Margins go into their boxes with one decimal, so 12.34 shows as 12.3, and Validate reads them
// back from that text.
QString MarginText(double mm) {
  char text[40];
  std::snprintf(text, sizeof text, "%.1f", mm);
  return QString::fromLatin1(text);
}

// The event itself does not tell which box it came from, so the widget with the focus is looked
// at. Both Enter keys count, the main one and the one on the number pad.
bool IsEnterInTextBox(const QKeyEvent* event) {
  return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
         qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
}

// Push buttons in a QDialog are auto-default, so Enter could press one of them; turning that off
// keeps Enter from starting an action.
QPushButton* Button(const char* text, int id, QWidget* parent) {
  auto* b = NumberedButton(QString::fromUtf8(text), id, parent);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// --- CPrintAreaDlg ----------------------------------------------------------------------

CPrintAreaDlg::CPrintAreaDlg(PrintSetting& setting, int& newRangeMethod, QWidget* parent)
    : QDialog(parent), setting_(setting), newRangeMethod_(newRangeMethod) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("印刷範囲の設定"));
  setFont(PointFont(kFaceShellDlg, 9));
  // Asks for one corner and gives nothing on Cancel. The option goes in as the dialog's starting
  // choice and is replaced only on OK. As a stored function it can be exchanged, and OnCorner
  // relies only on this contract.
  askCorner = [this](const std::string& title, const FPOINT& corner, int& option) -> std::optional<FPOINT> {
    CCoordDlg dialog(title, corner, option, kNoMarker, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    option = dialog.GetDecimal();
    return dialog.GetPoint();
  };

  shown_ = new QCheckBox(QStringLiteral("印刷範囲を表示する"), this);
  shown_->setObjectName(Number(kShownBox));
  auto* create = Button("新規", kNewButton, this);
  move_ = Button("変更", kMoveButton, this);
  clear_ = Button("解除", kClearButton, this);
  upperLeft_ = new QLineEdit(this);
  upperLeft_->setObjectName(Number(kUpperLeftText));
  upperLeft_->setReadOnly(true);
  lowerRight_ = new QLineEdit(this);
  lowerRight_->setObjectName(Number(kLowerRightText));
  lowerRight_->setReadOnly(true);
  upperLeft_->setMinimumWidth(240);
  auto* upperLeftButton = Button("左上", kUpperLeftButton, this);
  auto* lowerRightButton = Button("右下", kLowerRightButton, this);
  auto* read = Button("印刷範囲の読込", kReadButton, this);
  save_ = Button("印刷範囲の保存", kSaveButton, this);

  auto* top = new QHBoxLayout;
  top->addWidget(shown_);
  top->addStretch();
  top->addWidget(create);
  top->addWidget(move_);
  top->addWidget(clear_);
  auto* corners = new QGridLayout;
  corners->addWidget(upperLeftButton, 0, 0);
  corners->addWidget(upperLeft_, 0, 1);
  corners->addWidget(lowerRightButton, 1, 0);
  corners->addWidget(lowerRight_, 1, 1);
  auto* files = new QHBoxLayout;
  files->addStretch();
  files->addWidget(read);
  files->addWidget(save_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(corners);
  layout->addLayout(files);

  // The signal is clicked and not toggled, so the setChecked calls in this class do not come back
  // through OnShownBox.
  connect(shown_, &QCheckBox::clicked, this, [this] { OnShownBox(); });
  connect(create, &QPushButton::clicked, this, [this] { OnNew(); });
  connect(move_, &QPushButton::clicked, this, [this] { OnMove(); });
  connect(clear_, &QPushButton::clicked, this, [this] { OnClear(); });
  connect(upperLeftButton, &QPushButton::clicked, this, [this] { OnUpperLeft(); });
  connect(lowerRightButton, &QPushButton::clicked, this, [this] { OnLowerRight(); });
  connect(read, &QPushButton::clicked, this, [this] { OnRead(); });
  connect(save_, &QPushButton::clicked, this, [this] { OnSave(); });

  move(QCursor::pos() - QPoint(kOpenLeftOfCursor, kOpenAboveCursor));
  // The value in known_ is a set of bits: 1 for the upper left corner, 2 for the lower right, so 3
  // means both. A stored range with an extent has both corners from the start.
  if (RangeExists()) {
    known_ = 3;
    ShowCornerTexts();
  }
  shown_->setChecked(setting_.rangeShown != 0);
  UpdateButtons();
}

// A range counts only when it is wider and higher than zero; an empty or reversed one counts as
// none.
bool CPrintAreaDlg::RangeExists() const {
  const FRECT& r = setting_.range;
  return r.xmax - r.xmin > 0.0 && r.ymax - r.ymin > 0.0;
}

// Starts from the stored range, so without Mercator display it is returned unchanged. Code that
// needs degrees must go through here and not read setting_.range.
FRECT CPrintAreaDlg::LonLatRange() const {
  FRECT r = setting_.range;
  if (MercatorDisplayFlag()) MercatorRectToLonLat(setting_.range, r);
  return r;
}

// The counterpart of LonLatRange. Its argument must be in longitude and latitude, or Mercator
// display would convert it twice.
void CPrintAreaDlg::SetLonLatRange(const FRECT& r) {
  FRECT display = r;
  if (MercatorDisplayFlag()) LonLatRectToMercator(r, display);
  setting_.range = display;
}

// The upper left corner is (xmin, ymax) and the lower right (xmax, ymin). A corner whose bit is
// not set shows as empty text, because its stored numbers were not entered by anyone.
void CPrintAreaDlg::ShowCornerTexts() {
  const FRECT r = LonLatRange();
  upperLeft_->setText((known_ & 1) != 0 ? QString::fromStdString(FormatLatLonDmsXY(r.xmin, r.ymax, kCornerDecimals))
                                        : QString());
  lowerRight_->setText((known_ & 2) != 0 ? QString::fromStdString(FormatLatLonDmsXY(r.xmax, r.ymin, kCornerDecimals))
                                         : QString());
}

void CPrintAreaDlg::UpdateButtons() {
  const bool exists = RangeExists();
  shown_->setEnabled(exists);
  clear_->setEnabled(exists);
  save_->setEnabled(exists);
  // Moving needs a range that is also shown, while showing, clearing and saving need only a range.
  move_->setEnabled(exists && setting_.rangeShown != 0);
}

void CPrintAreaDlg::Changed() {
  if (rangeChanged) rangeChanged();
}

// The setting is written first, because UpdateButtons and whoever is told by Changed read it from
// there.
void CPrintAreaDlg::OnShownBox() {
  setting_.rangeShown = shown_->isChecked() ? 1 : 0;
  UpdateButtons();
  Changed();
}

// Resets the bits, the texts and the setting together. If known_ kept its bits, the next corner
// entered would be checked against a corner that is gone.
void CPrintAreaDlg::OnClear() {
  known_ = 0;
  shown_->setChecked(false);
  upperLeft_->clear();
  lowerRight_->clear();
  setting_.range = FRECT{};
  setting_.rangeShown = 0;
  UpdateButtons();
  Changed();
}

// The tool is started before the dialog closes, and the dialog closes even when no callback is
// set.
void CPrintAreaDlg::OnMove() {
  if (startMoveTool) startMoveTool();
  accept();
}

// The chosen method is written to the caller's variable, so the next use can start from it, even
// if making the range then fails.
void CPrintAreaDlg::OnNew() {
  CPrintAreaNewDlg choice(newRangeMethod_, this);
  if (choice.exec() != QDialog::Accepted) return;
  newRangeMethod_ = choice.Method();
  if (newRangeMethod_ == 0) {
    if (startRectTool) startRectTool();
    accept();
    return;
  }
  // The dialog closes only if the callback reports success; otherwise it stays open for another
  // try.
  if (newFromPaper && newFromPaper()) accept();
}

void CPrintAreaDlg::OnUpperLeft() { OnCorner(true); }
void CPrintAreaDlg::OnLowerRight() { OnCorner(false); }

void CPrintAreaDlg::OnCorner(bool upperLeft) {
  // Works on a local copy in degrees, so a cancelled or refused corner leaves the stored range
  // untouched.
  FRECT r = LonLatRange();
  const FPOINT corner = upperLeft ? FPOINT{r.xmin, r.ymax} : FPOINT{r.xmax, r.ymin};
  int option = inputOption_;
  const auto point = askCorner(upperLeft ? "左上座標" : "右下座標", corner, option);
  if (!point) return;
  // Kept before the check, so the input option is remembered even if the point is refused.
  inputOption_ = option;
  // The new corner is tested with a flag that says whether the opposite one is known: bit 2 for an
  // upper left entry, bit 1 for a lower right one.
  const bool valid = upperLeft ? IsUpperLeftCornerValid(*point, r, (known_ & 2) != 0)
                               : IsLowerRightCornerValid(*point, r, (known_ & 1) != 0);
  if (!valid) {
    ShowWarning("経緯度の指定が不正です。");
    return;
  }
  const QString text = QString::fromStdString(FormatLatLonDms(*point, kCornerDecimals));
  if (upperLeft) {
    known_ |= 1;
    r.xmin = point->x;
    r.ymax = point->y;
    upperLeft_->setText(text);
  } else {
    known_ |= 2;
    r.xmax = point->x;
    r.ymin = point->y;
    lowerRight_->setText(text);
  }
  // Stored before the test for an extent, so a first corner is kept while the second is still to
  // come. Upper left (139, 36) followed by lower right (140, 35) gives xmin 139, xmax 140, ymin 35
  // and ymax 36, one degree each way, and the range is then shown and reported.
  SetLonLatRange(r);
  if (RangeExists()) {
    shown_->setChecked(true);
    setting_.rangeShown = 1;
    UpdateButtons();
    Changed();
  }
}

void CPrintAreaDlg::OnSave() {
  platform::SaveFileRequest request;
  request.title = "印刷範囲ファイルの保存";
  request.filter = kFileFilter;
  request.defaultExtension = "txt";
  const auto choice = platform::Ui().ChooseFileToSave(request);
  if (!choice) return;
  const ResultCode result = WriteFileReplacing(choice->path, PrintAreaLine(setting_.range));
  // Whatever made the write fail, the user sees the same cannot-open error with the path.
  if (result != kResultSuccess) ShowFileError(kResultCannotOpen, choice->path);
}

void CPrintAreaDlg::OnRead() {
  platform::OpenFileRequest request;
  request.title = "印刷範囲ファイルの選択";
  request.filter = kFileFilter;
  request.multiSelect = false;
  const auto choice = platform::Ui().ChooseFileToOpen(request);
  if (!choice) return;
  std::optional<FRECT> range;
  // Success and a found range are separate results: a failed read gives an error, while a file
  // read without a range leaves the dialog as it is.
  if (ReadPrintAreaFile(choice->path, range) != kResultSuccess) {
    ShowFileError(kResultCannotOpen, choice->path);
    return;
  }
  if (!range) return;
  setting_.range = *range;
  // A range from a file brings both corners. The shown setting is not touched, so a hidden range
  // stays hidden until the box is ticked.
  known_ = 3;
  ShowCornerTexts();
  UpdateButtons();
  Changed();
}

// --- CPrintAreaNewDlg -------------------------------------------------------------------

CPrintAreaNewDlg::CPrintAreaNewDlg(int method, QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("印刷範囲の新規作成"));
  setFont(PointFont(kFaceShellDlg, 9));
  choice_ = new QButtonGroup(this);
  auto* onMap = new QRadioButton(QStringLiteral("図上で作成"), this);
  onMap->setObjectName(Number(kOnMap));
  auto* fromPaper = new QRadioButton(QStringLiteral("用紙サイズと縮尺を指定して作成"), this);
  fromPaper->setObjectName(Number(kFromPaper));
  // The ids 0 and 1 are the method numbers that OnNew tests. A starting method other than 1
  // selects the first choice.
  choice_->addButton(onMap, 0);
  choice_->addButton(fromPaper, 1);
  (method == 1 ? fromPaper : onMap)->setChecked(true);
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("キャンセル"), 2, this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(onMap);
  layout->addWidget(fromPaper);
  layout->addLayout(buttons);
}

// The button group gives -1 when nothing is checked, which is turned into 0, making the range on
// the map.
int CPrintAreaNewDlg::Method() const { return std::max(0, choice_->checkedId()); }

// --- CPrintAreaNewDlg2 ------------------------------------------------------------------

CPrintAreaNewDlg2::CPrintAreaNewDlg2(const PrinterDevice& printer, int& scale, Margins& margins,
                                     QWidget* parent)
    : QDialog(parent),
      printer_(printer),
      scale_(scale),
      margins_(margins),
      workingScale_(scale),
      workingMargins_(margins) {
  // Paper setup, margin boxes and scale all work on workingScale_ and workingMargins_, so Cancel
  // leaves the caller's scale and margins alone. The printer is held by reference and must outlive
  // the dialog.
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("用紙サイズと縮尺を指定して作成"));
  setFont(PointFont(kFaceShellDlg, 9));
  auto* paper = Button("設定", kPaperButton, this);
  scaleCombo_ = new QComboBox(this);
  scaleCombo_->setObjectName(Number(kScaleCombo));
  scaleCombo_->setEditable(true);
  scaleCombo_->setInsertPolicy(QComboBox::NoInsert);
  // Each entry shows a formatted number and carries the plain one as its data, so picking from the
  // list needs no parsing.
  for (const int s : kPrintScaleList) {
    scaleCombo_->addItem(QString::fromStdString(FormatThousands(std::to_string(s))), s);
  }
  auto* marginGroup = new QGroupBox(QStringLiteral("余白（mm単位）"), this);
  auto* marginGrid = new QGridLayout(marginGroup);
  const char* sideTexts[] = {"上", "下", "左", "右"};
  for (int i = 0; i < 4; ++i) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Number(kFirstMargin + i));
    marginEdits_[static_cast<std::size_t>(i)] = edit;
    // Two sides per row, each a label and a box: i = 3 lands in row 1 with its label in column 2
    // and its box in column 3.
    marginGrid->addWidget(new QLabel(QString::fromUtf8(sideTexts[i]), this), i / 2, (i % 2) * 2);
    marginGrid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
  }
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("キャンセル"), 2, this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* paperRow = new QHBoxLayout;
  paperRow->addWidget(new QLabel(QStringLiteral("用紙サイズ"), this));
  paperRow->addWidget(paper);
  paperRow->addStretch();
  auto* scaleRow = new QHBoxLayout;
  scaleRow->addWidget(new QLabel(QStringLiteral("縮尺  1 ："), this));
  scaleRow->addWidget(scaleCombo_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(paperRow);
  layout->addLayout(scaleRow);
  layout->addWidget(marginGroup);
  layout->addLayout(buttons);

  // The setup may leave a different printer or paper, so the margins are compared again with what
  // can be printed.
  connect(paper, &QPushButton::clicked, this, [this] {
    if (printerSetup) printerSetup();
    RaiseMargins();
  });
  // The signal activated comes only from the user's choice, so the index changes made by
  // ShowValues do not touch the working scale.
  connect(scaleCombo_, &QComboBox::activated, this,
          [this](int index) { workingScale_ = scaleCombo_->itemData(index).toInt(); });
  // The warning in Validate takes the focus from the box, which can raise editingFinished again;
  // validating_ stops a second check and a second warning.
  auto checkOnLeaving = [this] {
    if (validating_) return;
    Validate();
    RaiseMargins();
  };
  connect(scaleCombo_->lineEdit(), &QLineEdit::editingFinished, this, checkOnLeaving);
  for (QLineEdit* edit : marginEdits_) connect(edit, &QLineEdit::editingFinished, this, checkOnLeaving);
  // The caller's values are shown first and then raised where the printer needs more, so an
  // adjusted margin is visible from the start.
  ShowValues();
  RaiseMargins();
}

void CPrintAreaNewDlg2::ShowValues() {
  // Clearing the index also clears the edit text, so it must come before the text is set. It lets
  // the box show a scale that is not in the list.
  scaleCombo_->setCurrentIndex(-1);
  scaleCombo_->setEditText(QString::fromStdString(FormatThousands(std::to_string(workingScale_))));
  for (std::size_t i = 0; i < 4; ++i) marginEdits_[i]->setText(MarginText(workingMargins_[i]));
}

// Lifts each margin to at least the strip the printer cannot print on. A margin of 5.0 with a
// strip of 6.3 becomes 6.3, while 10.0 stays. Margins are not lowered again when a printer with
// narrower strips is chosen. Without a usable printer nothing changes.
void CPrintAreaNewDlg2::RaiseMargins() {
  if (!printer_.Available()) return;
  const PrinterMetrics m = printer_.Metrics();
  if (m.dpi <= 0) return;
  const Margins own = UnprintableMargins(m);
  for (std::size_t i = 0; i < 4; ++i) {
    workingMargins_[i] = std::max(workingMargins_[i], own[i]);
    marginEdits_[i]->setText(MarginText(workingMargins_[i]));
  }
}

// Reads scale and margins from the boxes and takes them over together, only if all pass; otherwise
// the working values stay as they were and the user is warned.
bool CPrintAreaNewDlg2::Validate() {
  std::array<std::string, 4> texts;
  for (std::size_t i = 0; i < 4; ++i) texts[i] = marginEdits_[i]->text().toStdString();
  // No check of the margins against the paper here: the range follows the page left.
  validating_ = true;
  const PrintCheck check = CheckPrintSettings(scaleCombo_->currentText().toStdString(), texts, std::nullopt);
  if (!check.ok) {
    ShowWarning("%s", check.message.c_str());
    // Only a refused scale is put back here, to the last one accepted. Refused margin texts stay
    // in their boxes until RaiseMargins rewrites them.
    if (check.scaleRefused) {
      scaleCombo_->setEditText(QString::fromStdString(FormatThousands(std::to_string(workingScale_))));
    }
    // The flag must be cleared on this path too, or later edits would leave their boxes unchecked.
    validating_ = false;
    return false;
  }
  validating_ = false;
  workingScale_ = check.scale;
  workingMargins_ = check.margins;
  return true;
}

// OK is the default button, and QDialog presses it on Enter, which would close the dialog while a
// value is still being typed. Other keys, such as Escape, keep their usual effect.
void CPrintAreaNewDlg2::keyPressEvent(QKeyEvent* event) {
  // Enter in a box checks it (the box's own editing-finished) and goes no further.
  if (IsEnterInTextBox(event)) return;
  QDialog::keyPressEvent(event);
}

// The boxes are checked once more, since this is the last point before their values leave the
// dialog. A refusal keeps it open.
void CPrintAreaNewDlg2::accept() {
  if (!Validate()) return;
  scale_ = workingScale_;
  margins_ = workingMargins_;
  // Runs after the caller's scale and margins are written, so the callback finds the new values
  // there, and before the dialog closes.
  if (apply) apply();
  QDialog::accept();
}
