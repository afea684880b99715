/*
 * Splits a field's values into classes, each with a colour between two boundaries, and turns the
 * result into a ranking record. The edits and colour buttons themselves hold the boundaries and
 * colours, while src_, item_ and count_ carry the field and the class count. Records come in
 * through the constructor or ApplySettings and go out through ReadSettings. Boundaries run from
 * the top value down, so n classes use n + 1 of them. When the class count changes, the colours
 * must be remade first, because that step also updates count_ for the others.
 */
#include "thematic/ui/CRankClassDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

#include "attributes/ui/FieldPickers.h"
#include "common/ColorRamp.h"
#include "common/Numbers.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/MarkButton.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "thematic/ClassBreaks.h"

namespace {

// Rounds to the given number of decimals: 12.36 with 1 decimal gives "12.4". The edits hold this
// text and ReadSettings parses it back, so the rounded value is what gets stored.
std::string FormatBound(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

CRankClassDlg::CRankClassDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle,
                             RankDialogHooks hooks, QWidget* parent)
    : CRankClassDlg(layer, titleStyle, itemStyle, std::move(hooks), false, parent) {}

CRankClassPolDlg::CRankClassPolDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle,
                                   RankDialogHooks hooks, QWidget* parent)
    : CRankClassDlg(layer, titleStyle, itemStyle, std::move(hooks), true, parent) {
  // Runs after the base constructor has set an object name, so this later call decides the final
  // one.
  setObjectName(Number(kTemplateId));
}

// Both public constructors end up here; polygonDialog adds the border row and the second colour
// and style. Build must come first, since the start record is then written into the controls it
// creates.
CRankClassDlg::CRankClassDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle,
                             RankDialogHooks hooks, bool polygonDialog, QWidget* parent)
    : RankDlgBase(layer, titleStyle, itemStyle, std::move(hooks), polygonDialog, kStyleButton, parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("色分け表示（クラス）"));
  Build();

  const std::unique_ptr<RankSetting> record = StartRecord(RankSetting::kByValueRanges);
  src_ = record->src;
  item_ = record->item1;
  // Keeps count_ within the number of controls that exist, so the index count_ - 1 used below and
  // in the gradient is valid.
  count_ = std::clamp(record->count, 1, kMaxRangeClasses);
  unmatch_->setChecked(record->unmatch != 0);
  ShowStyle(*record);
  const std::string name = FieldName(src_, item_);
  // An item of -1 means that no field is chosen: the boundaries stay blank and ReadSettings
  // refuses until the user picks one.
  if (name.empty()) item_ = -1;
  fieldName_->setText(FromUtf8(name));
  unit_->setText(FromUtf8(record->unit));
  title_->setText(FromUtf8(record->title));
  {
    // Without the blockers, setting the lists would run OnCountChanged and ComputeEqualIntervals,
    // replacing the record's colours and boundaries with a fresh ramp and equal intervals.
    const QSignalBlocker quietCount(countList_);
    const QSignalBlocker quietDecimals(decimalsList_);
    countList_->setCurrentIndex(count_ - 1);
    decimalsList_->setCurrentIndex(std::clamp(record->decimal, 0, RankSetting::kMaxDecimals));
  }
  for (int i = 0; i < count_; ++i) {
    colours_[static_cast<std::size_t>(i)]->SetColour(record->colors[static_cast<std::size_t>(i)]);
  }
  ShowOpacity(record->alpha);
  if (item_ >= 0) ShowBounds(*record, DecimalsInList());
  ShowClassControls();
}

// Creates and lays out the controls this class adds; styleLabel_, mark_, styleCombo_, the border
// controls, opacityGroup_ and unmatch_ already exist by now and are only placed here.
void CRankClassDlg::Build() {
  auto* fieldButton = NumberedButton(QStringLiteral("項目"), kFieldButton, this);
  fieldName_ = new QLineEdit(this);
  fieldName_->setObjectName(Number(kFieldName));
  fieldName_->setReadOnly(true);
  title_ = new QLineEdit(this);
  title_->setObjectName(Number(kTitle));
  unit_ = new QLineEdit(this);
  unit_->setObjectName(Number(kUnit));
  countList_ = new QComboBox(this);
  countList_->setObjectName(Number(kCountList));
  for (int n = 1; n <= kMaxRangeClasses; ++n) countList_->addItem(QString::number(n));
  decimalsList_ = new QComboBox(this);
  decimalsList_->setObjectName(Number(kDecimalsList));
  for (int d = 0; d <= RankSetting::kMaxDecimals; ++d) decimalsList_->addItem(QString::number(d));

  auto* form = new QGridLayout;
  form->addWidget(fieldButton, 0, 0);
  form->addWidget(fieldName_, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("凡例のタイトル"), this), 1, 0);
  form->addWidget(title_, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("凡例の単位"), this), 2, 0);
  form->addWidget(unit_, 2, 1);
  form->addWidget(new QLabel(QStringLiteral("分類数"), this), 3, 0);
  form->addWidget(countList_, 3, 1);
  form->addWidget(new QLabel(QStringLiteral("小数点以下\nの表示桁数"), this), 4, 0);
  form->addWidget(decimalsList_, 4, 1);
  form->addWidget(styleLabel_, 5, 0);
  // Exactly one style control goes into the row: the mark button if there is one, otherwise the
  // combo box.
  if (mark_ != nullptr) {
    form->addWidget(mark_, 5, 1);
  } else {
    form->addWidget(styleCombo_, 5, 1);
  }
  if (polygonDialog_) {
    form->addWidget(new QLabel(QStringLiteral("境界線"), this), 6, 0);
    auto* border = new QHBoxLayout;
    border->addWidget(borderCombo_, 1);
    border->addWidget(borderColour_);
    form->addLayout(border, 6, 1);
  }
  form->addWidget(opacityGroup_, 7, 0, 1, 2);
  form->addWidget(unmatch_, 8, 0, 1, 2);

  auto* buttons = new QGridLayout;
  // One table gives each button its text, number and handler. Pointers to RankDlgBase methods
  // convert implicitly to pointers to members of this class, so both kinds fit in one column.
  const struct {
    const char* text;
    int id;
    void (CRankClassDlg::*run)();
  } kButtons[] = {{"グラデーション", kGradient, &CRankClassDlg::ApplyGradient},
                  {"初期設定の色", kDefaultColours, &CRankClassDlg::OnDefaultColours},
                  {"色分け設定の読込", kLoad, &CRankClassDlg::OnLoad},
                  {"色分け設定の保存", kSave, &RankDlgBase::OnSave},
                  {"プレビュー", kPreview, &RankDlgBase::OnPreview},
                  {"凡例のフォント設定", kLegendFonts, &RankDlgBase::OnLegendFonts}};
  int at = 0;
  for (const auto& b : kButtons) {
    QPushButton* button = NumberedButton(QString::fromUtf8(b.text), b.id, this);
    // Fills two columns row by row: the third button, with at = 2, lands in row 1, column 0.
    buttons->addWidget(button, at / 2, at % 2);
    // The member pointer is copied into the lambda because the table is gone once Build returns.
    connect(button, &QPushButton::clicked, this, [this, run = b.run] { (this->*run)(); });
    ++at;
  }
  form->addLayout(buttons, 9, 0, 1, 2);
  form->setRowStretch(10, 1);

  // Boundary edits down the right, each class's colour between its two boundaries.
  auto* classes = new QGridLayout;
  classes->setVerticalSpacing(1);
  for (int i = 0; i <= kMaxRangeClasses; ++i) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Number(kFirstBound + i));
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(110);
    bounds_[static_cast<std::size_t>(i)] = edit;
    classes->addWidget(edit, i, 1);
    // There is one more boundary than there are colours, so the last pass makes an edit only.
    if (i == kMaxRangeClasses) break;
    auto* colour = new ColorButton(this);
    colour->setObjectName(Number(kFirstColour + i));
    colour->setFixedSize(40, 20);
    colours_[static_cast<std::size_t>(i)] = colour;
    // Spans grid rows i and i + 1 and is centred, which puts colour 0 level with the gap between
    // boundaries 0 and 1.
    classes->addWidget(colour, i, 0, 2, 1, Qt::AlignVCenter);
  }
  classes->setRowStretch(kMaxRangeClasses + 1, 1);

  QDialogButtonBox* okCancel = OkCancelButtons(this);

  auto* columns = new QHBoxLayout;
  columns->addLayout(form, 1);
  columns->addLayout(classes);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addWidget(okCancel);

  connect(fieldButton, &QPushButton::clicked, this, [this] { OnChooseField(); });
  // Connected only after the lists are filled and the edits and colour buttons exist: adding the
  // first item to an empty combo box changes its current index and would call the handlers too
  // early.
  connect(countList_, &QComboBox::currentIndexChanged, this, [this] { OnCountChanged(); });
  connect(decimalsList_, &QComboBox::currentIndexChanged, this, [this] { ComputeEqualIntervals(); });
}

int CRankClassDlg::DecimalsInList() const {
  return static_cast<int>(ReadLeadingInteger(decimalsList_->currentText().toStdString()));
}

// Hidden controls keep their contents. With count_ = 3, colours 0 to 2 and boundaries 0 to 3 are
// visible.
void CRankClassDlg::ShowClassControls() {
  for (int i = 0; i < kMaxRangeClasses; ++i) colours_[static_cast<std::size_t>(i)]->setVisible(i < count_);
  for (int i = 0; i <= kMaxRangeClasses; ++i) bounds_[static_cast<std::size_t>(i)]->setVisible(i <= count_);
}

// Writes count_ + 1 edits, so count_ must already match the record; the second limit keeps the
// index inside the record's array.
void CRankClassDlg::ShowBounds(const RankSetting& record, int decimals) {
  for (int i = 0; i <= count_ && i < RankSetting::kBoundCapacity; ++i) {
    bounds_[static_cast<std::size_t>(i)]->setText(
        QString::fromStdString(FormatBound(record.bounds[static_cast<std::size_t>(i)], decimals)));
  }
}

// Covers the hidden buttons too, so a class that appears later already has the right opacity.
void CRankClassDlg::ShowOpacity(int opacity) {
  for (ColorButton* button : colours_) button->SetOpacity(opacity);
}

bool CRankClassDlg::SliderMayApply() const { return !polygonDialog_ || count_ >= 1; }

void CRankClassDlg::OnChooseField() {
  // The picker works on local copies, so cancelling leaves the current field, title and boundaries
  // as they were.
  int table = src_;
  int column = -1;
  const auto attributes = [this](const Gen& layer, int& field) {
    CAtrListDlg2 picker(layer, field, this);
    return picker.exec() == QDialog::Accepted;
  };
  if (!PickLayerColumn(layer_, table, column, attributes, this) || column < 0) return;
  src_ = table;
  item_ = column;
  const QString name = FromUtf8(FieldName(src_, item_));
  fieldName_->setText(name);
  fieldName_->setFocus();
  fieldName_->selectAll();
  // The field name replaces the legend title, and the next call replaces the boundaries, including
  // values typed by hand.
  title_->setText(name);
  ComputeEqualIntervals();
}

// Rewrites the boundaries from the field's range, the class count and the decimals shown. It also
// runs when only the decimals change, so hand-typed boundaries are lost then as well.
void CRankClassDlg::ComputeEqualIntervals() {
  const int decimals = DecimalsInList();
  double low = 0.0;
  double high = 0.0;
  // With no field chosen, both ends stay 0 and the breaks are computed from that empty range.
  if (item_ >= 0) layer_.GetColumnRange(src_ == RankSetting::kFromJoinedTable, item_, low, high);
  const double ends[2] = {low, high};
  const std::vector<double> breaks = EqualIntervalBreaks(ends, count_);
  for (std::size_t i = 0; i < breaks.size() && i < bounds_.size(); ++i) {
    bounds_[i]->setText(QString::fromStdString(FormatBound(breaks[i], decimals)));
  }
}

// Spreads a colour ramp between the first and last class colours over the number of classes in the
// list, then adopts that number as count_.
void CRankClassDlg::ApplyGradient() {
  const int n = std::clamp(static_cast<int>(ReadLeadingInteger(countList_->currentText().toStdString())), 1,
                           kMaxRangeClasses);
  std::vector<std::uint32_t> ramp(static_cast<std::size_t>(n));
  // count_ still holds the previous number here, so the end colour comes from the old last class.
  // Going from 3 classes to 5, the ramp runs from colour 0 to colour 2 and is written to colours 0
  // to 4. Updating count_ earlier would take the end from a button not yet in use.
  MakeColorRamp(colours_[0]->GetColour(), colours_[static_cast<std::size_t>(count_ - 1)]->GetColour(), ramp);
  for (int i = 0; i < n; ++i) colours_[static_cast<std::size_t>(i)]->SetColour(ramp[static_cast<std::size_t>(i)]);
  count_ = n;
}

void CRankClassDlg::OnDefaultColours() {
  // Only the two ends are set; ApplyGradient reads them back from the buttons and fills the
  // classes between.
  colours_[0]->SetColour(RankSetting::kRampFirst);
  colours_[static_cast<std::size_t>(count_ - 1)]->SetColour(RankSetting::kRampLast);
  ApplyGradient();
}

void CRankClassDlg::OnCountChanged() {
  // Has to come first: it sets count_ to the new number, which decides what is shown and how many
  // intervals are computed next.
  ApplyGradient();
  ShowClassControls();
  ComputeEqualIntervals();
}

void CRankClassDlg::OnLoad() { LoadFile(RankSetting::kByValueRanges); }

// Fills the record from the controls and returns false after a warning. Without a field the record
// is untouched, but when the boundary order is wrong it has already been filled, so a caller must
// not use it after false.
bool CRankClassDlg::ReadSettings(RankSetting& record) {
  if (item_ < 0) {
    platform::Ui().Warning("項目を選択して下さい。", true);
    return false;
  }
  record.type = RankSetting::kByValueRanges;
  record.src = src_;
  record.item1 = item_;
  record.count = count_;
  record.unmatch = unmatch_->isChecked() ? RankSetting::kShowUnmatched : RankSetting::kHideUnmatched;
  // The limits count bytes in code page 932, where a Japanese character usually takes two, not
  // characters.
  record.unit = platform::CutToCp932Bytes(unit_->text().toStdString(), kUnitBytes);
  record.title = platform::CutToCp932Bytes(title_->text().toStdString(), kTitleBytes);
  record.decimal = DecimalsInList();
  // Must precede the loop, which copies the one style chosen here, and for polygons the border
  // colour and style, to every class.
  ReadStyle(record);
  for (int i = 0; i < count_; ++i) {
    const auto c = static_cast<std::size_t>(i);
    record.colors[c] = colours_[c]->GetColour();
    record.styles[c] = record.style;
    if (polygonDialog_) {
      record.colors2[c] = record.color2;
      record.styles2[c] = record.style2;
    }
  }
  for (int i = 0; i <= count_; ++i) {
    record.bounds[static_cast<std::size_t>(i)] = ReadDouble(bounds_[static_cast<std::size_t>(i)]->text().toStdString());
  }
  // The top two boundaries may be equal (a class of that one value); every later one must
  // be strictly smaller.
  bool ordered = record.bounds[1] <= record.bounds[0];
  // Starts at 1 because the top pair was tested above with the looser rule. For two classes, 100,
  // 100, 50 passes, while 100, 50, 50 fails at i = 1.
  for (int i = 1; i < count_ && ordered; ++i) {
    ordered = record.bounds[static_cast<std::size_t>(i + 1)] < record.bounds[static_cast<std::size_t>(i)];
  }
  if (!ordered) {
    platform::Ui().Warning("分類区分の値の大小が不正です。", true);
    return false;
  }
  return true;
}

// Puts a record into the controls, much as the constructor does with the start record. The field
// is checked before anything is changed, so an ignored record leaves the dialog exactly as it was.
void CRankClassDlg::ApplySettings(const RankSetting& record) {
  // A file made for another layer may name a field this layer lacks: it is then ignored.
  const std::string name = FieldName(record.src, record.item1);
  if (name.empty()) return;
  fieldName_->setText(FromUtf8(name));
  src_ = record.src;
  item_ = record.item1;
  // Set before the colours and boundaries are written, since both loops run up to count_.
  count_ = std::clamp(record.count, 1, kMaxRangeClasses);
  unmatch_->setChecked(record.unmatch != 0);
  ShowStyle(record);
  unit_->setText(FromUtf8(record.unit));
  title_->setText(FromUtf8(record.title));
  const int decimals = std::clamp(record.decimal, 0, RankSetting::kMaxDecimals);
  {
    // Quiet for the same reason as in the constructor: the list handlers would overwrite the
    // colours and boundaries being loaded.
    const QSignalBlocker quietCount(countList_);
    const QSignalBlocker quietDecimals(decimalsList_);
    countList_->setCurrentIndex(count_ - 1);
    decimalsList_->setCurrentIndex(decimals);
  }
  for (int i = 0; i < count_; ++i) {
    colours_[static_cast<std::size_t>(i)]->SetColour(record.colors[static_cast<std::size_t>(i)]);
  }
  ShowOpacity(Opacity());
  ShowBounds(record, decimals);
  // Needed because the blocked count signal did not show or hide the class controls for the new
  // count.
  ShowClassControls();
}
