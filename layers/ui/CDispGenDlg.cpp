/*
 * Turns one layer's DrawSetting into control states and writes user changes back. The constructor
 * builds the controls from a copy of the settings, fills the item list and only then connects the
 * signals. A handler that changes settings fetches the layer's current record, alters the fields
 * it is concerned with and passes the record to Store, which repaints when the layer reports a
 * change. The functions in disp_gen map a geometry kind to its flag word and bits; the dialog for
 * several layers uses them too, so a change there affects both.
 */
#include "layers/ui/CDispGenDlg.h"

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

#include "draw/controls/ui/DialogParts.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "layers/ui/ScaleCombo.h"

namespace disp_gen {

// The position in this array is the code that Apply stores and FillItems selects by, so reordering
// the entries would change what already stored codes mean. New entries also need
// kAttributeItemCount raised, because the expression entry is placed right behind the last item.
const char* const kAttributeItems[kAttributeItemCount] = {
    "UserID", "タイトル", "キーワード", "登録日", "登録者",
    "内容",   "画像ファイル", "リンクファイル", "備考", "更新日"};

// The pointer leads into the settings object passed in, so writing through it changes that object
// and it must not outlive it. Callers have to test for null before using it.
std::int32_t* KindFlags(DrawSetting& settings, int kind) {
  switch (kind) {
    case kKindPoint: return &settings.pointFlags;
    case kKindLine: return &settings.lineFlags;
    case kKindPolygon: return &settings.polygonFlags;
    case kKindText: return &settings.textFlags;
    default: return nullptr;
  }
}

std::int32_t ShapeMask(int kind) {
  return kind == kKindPolygon ? 3 : DrawSetting::kShapeBit;
}

// Only the shape bits of the kind are touched. A polygon word of 11 becomes 8 when switched off
// (11 & ~3) and 11 again when switched on (8 | 3), so the label state survives.
void SetShapeShown(std::int32_t& word, int kind, bool on) {
  if (on) {
    word |= ShapeMask(kind);
  } else {
    word &= ~ShapeMask(kind);
  }
}

void SetLabelShown(std::int32_t& word, bool on) {
  // Switching labels off also clears every bit above the label bit.
  if (on) {
    word |= DrawSetting::kLabelBit;
  } else {
    // The mask keeps bits 0 to 2: a word of 27 (16 + 8 + 2 + 1) becomes 3.
    word &= 7;
  }
}

}  // namespace disp_gen

namespace {

using namespace disp_gen;

// The label item and the label column of a kind; none for texts.
std::int32_t* LabelItem(DrawSetting& s, int kind) {
  // As with KindFlags, the pointer leads into the caller's settings. A null result makes FillItems
  // select nothing and Apply leave the label choice alone.
  switch (kind) {
    case kKindPoint: return &s.pointLabelSource;
    case kKindLine: return &s.lineLabelSource;
    case kKindPolygon: return &s.polygonLabelSource;
    default: return nullptr;
  }
}

std::int32_t* LabelColumn(DrawSetting& s, int kind) {
  switch (kind) {
    case kKindPoint: return &s.pointLabelColumn;
    case kKindLine: return &s.lineLabelColumn;
    case kKindPolygon: return &s.polygonLabelColumn;
    default: return nullptr;
  }
}

// Returns a reference into the given settings, so that StoreDenominator can assign to the right
// field without a switch of its own.
double& DenominatorField(DrawSetting& s, CDispGenDlg::Denominator which) {
  switch (which) {
    case CDispGenDlg::kShapeMin: return s.shapeRangeMin;
    case CDispGenDlg::kShapeMax: return s.shapeRangeMax;
    case CDispGenDlg::kLabelMin: return s.labelRangeMin;
    // Leaves the switch so that the return behind it serves this case, which gives every path a
    // valid reference to return.
    case CDispGenDlg::kLabelMax: break;
  }
  return s.labelRangeMax;
}

QCheckBox* Check(QWidget* parent, int id, const char* text) {
  auto* check = new QCheckBox(QString::fromUtf8(text), parent);
  check->setObjectName(Number(id));
  return check;
}

}  // namespace

// The order matters: the source radio must be set before FillItems runs, since that reads it, and
// FillItems must run before the item list is connected. FillItems also stores the settings, so
// opening the dialog can already update the layer's label source.
CDispGenDlg::CDispGenDlg(QWidget* parent, Gen& layer, DispDialogHooks hooks)
    : QDialog(parent), layer_(layer), hooks_(std::move(hooks)) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(layer_.DisplayName()));
  const DrawSetting s = layer_.GetDrawSettings();
  const int kind = Kind();

  shape_ = Check(this, 1021, "形状");
  label_ = Check(this, 1022, "属性");
  textStyle_ = NumberedButton(QStringLiteral("文字設定"), 1071, this);
  fromTable_ = new QRadioButton(QStringLiteral("結合CSV"), this);
  fromTable_->setObjectName(Number(1301));
  fromAttributes_ = new QRadioButton(QStringLiteral("属性情報"), this);
  fromAttributes_->setObjectName(Number(1302));
  auto* sources = new QButtonGroup(this);
  sources->addButton(fromTable_);
  sources->addButton(fromAttributes_);
  items_ = new QComboBox(this);
  items_->setObjectName(Number(1231));
  expression_ = NumberedButton(QStringLiteral("複数項目の表示"), 1072, this);
  shapeRange_ = Check(this, 1023, "形状");
  labelRange_ = Check(this, 1024, "属性");
  denominators_[kShapeMin] = MakeScaleBox(this, 1232, s.shapeRangeMin);
  denominators_[kShapeMax] = MakeScaleBox(this, 1233, s.shapeRangeMax);
  denominators_[kLabelMin] = MakeScaleBox(this, 1234, s.labelRangeMin);
  denominators_[kLabelMax] = MakeScaleBox(this, 1235, s.labelRangeMax);

  // The value source: a table of its own names the first radio after it; without joined
  // rows only the attribute record can give values.
  bool fromAttributes = s.labelDataSource == DrawSetting::kFromAttributes;
  // A layer with its own table keeps the stored source even without joined rows. Otherwise zero
  // joined rows disable the table radio and force the attribute source, whatever was stored.
  if (layer_.HasDbf()) {
    fromTable_->setText(QStringLiteral("DBFデータ"));
  } else if (layer_.GetJoinedRowCount() == 0) {
    fromTable_->setEnabled(false);
    fromAttributes = true;
  }
  (fromAttributes ? fromAttributes_ : fromTable_)->setChecked(true);

  // KindFlags needs a settings object it may hand out for writing, and s is const, hence the copy.
  DrawSetting copy = s;
  if (std::int32_t* word = KindFlags(copy, kind)) {
    const std::int32_t mask = ShapeMask(kind);
    // Both bits of a polygon must be set for a tick: a word of 1 gives 1 & 3 = 1, not 3, and
    // leaves the box empty.
    shape_->setChecked((*word & mask) == mask);
    label_->setChecked((*word & DrawSetting::kLabelBit) != 0);
  }
  // Text layers do not get this button. For the other kinds it stays visible but disabled when the
  // caller supplied no text style hook.
  textStyle_->setVisible(kind != kKindText);
  textStyle_->setEnabled(static_cast<bool>(hooks_.textStyle));
  expression_->setEnabled(static_cast<bool>(hooks_.labelExpression));
  shapeRange_->setChecked(s.shapeRangeOn != 0);
  labelRange_->setChecked(s.labelRangeOn != 0);

  auto* shown = new QGroupBox(this);
  auto* shownRow = new QHBoxLayout(shown);
  shownRow->addWidget(shape_);
  shownRow->addWidget(label_);
  shownRow->addWidget(textStyle_);
  auto* source = new QGroupBox(this);
  auto* sourceGrid = new QGridLayout(source);
  sourceGrid->addWidget(fromTable_, 0, 0);
  sourceGrid->addWidget(fromAttributes_, 0, 1);
  sourceGrid->addWidget(items_, 1, 0, 1, 2);
  sourceGrid->addWidget(expression_, 2, 0, 1, 2);
  auto* ranges = new QGroupBox(this);
  auto* rangeGrid = new QGridLayout(ranges);
  rangeGrid->addWidget(new QLabel(QStringLiteral("最小縮尺（分母）"), ranges), 0, 1);
  rangeGrid->addWidget(new QLabel(QStringLiteral("最大縮尺（分母）"), ranges), 0, 2);
  rangeGrid->addWidget(shapeRange_, 1, 0);
  rangeGrid->addWidget(denominators_[kShapeMin], 1, 1);
  rangeGrid->addWidget(denominators_[kShapeMax], 1, 2);
  rangeGrid->addWidget(labelRange_, 2, 0);
  rangeGrid->addWidget(denominators_[kLabelMin], 2, 1);
  rangeGrid->addWidget(denominators_[kLabelMax], 2, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(shown);
  layout->addWidget(source);
  layout->addWidget(ranges);

  FillItems();

  // Qt emits clicked and activated only for user actions, not for setChecked or setCurrentIndex,
  // so filling the controls from code does not lead back into these handlers.
  for (QCheckBox* check : {shape_, label_, shapeRange_, labelRange_}) {
    connect(check, &QCheckBox::clicked, this, [this] { Apply(); });
  }
  connect(fromTable_, &QRadioButton::clicked, this, [this] { FillItems(); });
  connect(fromAttributes_, &QRadioButton::clicked, this, [this] { FillItems(); });
  connect(items_, &QComboBox::activated, this, [this] { Apply(); });
  // The loop index is cast to Denominator, so the array order must stay that of the enumerators.
  // Typing and choosing from the list are separate signals and both end in StoreDenominator.
  for (int i = 0; i < 4; ++i) {
    const auto which = static_cast<Denominator>(i);
    connect(denominators_[i]->lineEdit(), &QLineEdit::editingFinished, this,
            [this, which] { StoreDenominator(which); });
    connect(denominators_[i], &QComboBox::activated, this,
            [this, which] { StoreDenominator(which); });
  }
  connect(textStyle_, &QPushButton::clicked, this, [this] { OnTextStyle(); });
  connect(expression_, &QPushButton::clicked, this, [this] { OnLabelExpression(); });
}

int CDispGenDlg::Kind() const { return layer_.GeometryKind(); }

bool CDispGenDlg::FromAttributes() const { return fromAttributes_->isChecked(); }

// The single way back to the layer for a DrawSetting. SetDrawSettings tells whether anything
// changed, so storing equal settings again costs no repaint; a missing repaint hook is allowed.
void CDispGenDlg::Store(const DrawSetting& settings) {
  if (layer_.SetDrawSettings(settings) && hooks_.repaint) hooks_.repaint(layer_);
}

// Only the label source is changed in the stored settings; the item, the column and both
// expressions stay as they were, so switching the radios back and forth loses no choice.
void CDispGenDlg::FillItems() {
  DrawSetting s = layer_.GetDrawSettings();
  s.labelDataSource = FromAttributes() ? DrawSetting::kFromAttributes : DrawSetting::kFromJoinedTable;
  items_->clear();
  std::int32_t* item = LabelItem(s, Kind());
  std::int32_t* column = LabelColumn(s, Kind());
  int selection = -1;
  if (FromAttributes()) {
    for (const char* text : kAttributeItems) items_->addItem(QString::fromUtf8(text));
    if (!s.attributeExpression.empty()) items_->addItem(FromUtf8(s.attributeExpression));
    if (item != nullptr) selection = *item;
  } else {
    const std::vector<std::string> names = TableNames();
    for (const std::string& name : names) items_->addItem(FromUtf8(name));
    if (!s.tableExpression.empty()) items_->addItem(FromUtf8(s.tableExpression));
    if (item != nullptr && column != nullptr) {
      // The expression entry follows the last column, so its index equals the number of names.
      // With five columns, a stored expression selects index 5 and a stored column 2 selects index
      // 2.
      selection = *item == DrawSetting::kExpressionSource ? static_cast<int>(names.size()) : *column;
    }
  }
  // A stored choice the list cannot show, such as an expression source whose text is empty, leaves
  // nothing selected. Apply then sees position -1 and does not overwrite it.
  items_->setCurrentIndex(selection >= 0 && selection < items_->count() ? selection : -1);
  Store(s);
}

// Starts from the layer's current record rather than one kept by the dialog, so fields set
// elsewhere, such as the denominators, are carried through unchanged.
void CDispGenDlg::Apply() {
  DrawSetting s = layer_.GetDrawSettings();
  const int kind = Kind();
  s.labelDataSource = FromAttributes() ? DrawSetting::kFromAttributes : DrawSetting::kFromJoinedTable;
  if (std::int32_t* word = KindFlags(s, kind)) {
    SetShapeShown(*word, kind, shape_->isChecked());
    SetLabelShown(*word, label_->isChecked());
  }
  std::int32_t* item = LabelItem(s, kind);
  std::int32_t* column = LabelColumn(s, kind);
  const int position = items_->currentIndex();
  // Nothing chosen (an item code the list does not offer) keeps the stored choice.
  if (item != nullptr && position >= 0) {
    const std::string text = items_->currentText().toStdString();
    if (FromAttributes()) {
      *item = position;
      // The text is saved only for the expression entry; the fixed items are fully described by
      // their position.
      if (position == DrawSetting::kExpressionSource) s.SetAttributeExpression(text);
    } else if (position < static_cast<int>(layer_.JoinedCsv().Header().size())) {
      *item = 0;
      *column = position;
    } else {
      *item = DrawSetting::kExpressionSource;
      *column = 0;
      s.SetTableExpression(text);
    }
  }
  s.shapeRangeOn = shapeRange_->isChecked() ? 1 : 0;
  s.labelRangeOn = labelRange_->isChecked() ? 1 : 0;
  Store(s);
}

// The text is parsed and shown again in its standard form before storing, so the box shows the
// value that was kept. When both signals of a box fire for the same value, the second call changes
// nothing and Store skips the repaint.
void CDispGenDlg::StoreDenominator(Denominator which) {
  QComboBox* combo = denominators_[which];
  const double value = ReadDenominator(combo->currentText());
  combo->setEditText(FormatDenominator(value));
  DrawSetting s = layer_.GetDrawSettings();
  DenominatorField(s, which) = value;
  Store(s);
}

// The style does not go through Store: the callbacks given to the hook write it with
// SetLabelTextStyle and repaint on a change. They capture this, so they must not be called after
// the dialog is gone.
void CDispGenDlg::OnTextStyle() {
  if (!hooks_.textStyle) return;
  DispDialogHooks::TextStyleEdit edit;
  edit.change = [this](const FontInfo& style) {
    if (layer_.SetLabelTextStyle(style) && hooks_.repaint) hooks_.repaint(layer_);
  };
  edit.reset = [this] {
    FontInfo style;
    // The general defaults come first so that the layer's own default font is laid over a fully
    // set style.
    style.SetDefaults();
    layer_.GetDefaultLabelFont(style);
    if (layer_.SetLabelTextStyle(style) && hooks_.repaint) hooks_.repaint(layer_);
  };
  edit.current = [this] { return layer_.GetLabelTextStyle(); };
  hooks_.textStyle(this, layer_.GetLabelTextStyle(), edit);
}

std::vector<std::string> CDispGenDlg::TableNames() const {
  // A shapefile-backed layer labels from its dBase fields, any other from its joined CSV.
  if (const auto* ex = dynamic_cast<const GenEx*>(&layer_)) {
    std::vector<std::string> names;
    ex->Table().GetFieldNames(names);
    return names;
  }
  return layer_.JoinedCsv().Header();
}

void CDispGenDlg::OnLabelExpression() {
  if (!hooks_.labelExpression) return;
  const std::optional<std::string> text = hooks_.labelExpression(this, layer_);
  // No text means no new expression: list and settings stay untouched.
  if (!text) return;
  // An expression entry stands after the items (or columns); the new one replaces it.
  const int items = FromAttributes() ? kAttributeItemCount : static_cast<int>(TableNames().size());
  // With ten attribute items and an old expression the list holds 11 entries, so index 10 is
  // removed and the new text takes its place.
  if (items_->count() > items) items_->removeItem(items_->count() - 1);
  items_->addItem(FromUtf8(*text));
  items_->setCurrentIndex(items_->count() - 1);
  // Selecting an entry from code does not emit activated, so the new choice has to be stored
  // explicitly.
  Apply();
}
