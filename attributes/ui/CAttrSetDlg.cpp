/*
 * Changes many objects of a layer at once, with one dialog each for points and lines, polygons,
 * texts, and the columns of a joined CSV or dBase table. The first three preset their style
 * controls from the first selected object, and choosing a style ticks the check box of its row.
 * Their accept reads only ticked rows, while the table dialog has no check boxes and takes one
 * column and one value. In all four, a refused input returns before the single call that changes
 * the layer, so the dialog stays open and nothing is half applied.
 */
#include "attributes/ui/CAttrSetDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

#include "draw/MarkTables.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/MarkButton.h"
#include "layers/GenEx.h"
#include "platform/LogFont.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kCaption = "属性情報の一括変更";
constexpr const char* kNothingChecked = "変更する項目を選択して下さい。";
constexpr const char* kNoAttributeItem = "属性の項目を選択して下さい。";
constexpr const char* kClearAttribute = "属性の値が入力されていません。\n属性の値をクリアしますか？";
constexpr const char* kNoLineStyle = "線種を選択して下さい。";
constexpr const char* kNoArrowChoice = "矢印の「あり」「なし」を選択して下さい。";
constexpr const char* kNoFill = "塗りを選択して下さい。";
constexpr const char* kNoBoundary = "境界線を選択して下さい。";
constexpr const char* kNoText = "注記を入力して下さい。";
constexpr const char* kNoRealSize = "実寸を入力して下さい。";
constexpr const char* kNoItem = "項目を選択して下さい。";
constexpr const char* kClearValue = "値をクリアしますか？";
// Values of a text's background mode. Only 1 presets the transparent box as ticked; a clear box is
// written as 2.
constexpr std::int32_t kTransparentMode = 1;
constexpr std::int32_t kOpaqueMode = 2;
constexpr std::uint8_t kDefaultCharSet = 1;
constexpr std::size_t kFaceNameBytes = 31;
// A line style above this carries an arrowhead.
constexpr int kArrowStyleBase = 1000;
// The dialogs open beside the pointer: this far right of it and above it.
const QPoint kPlaceFromPointer(10, -20);

// The three tables are function statics: each is built at its first use, not at program start, and
// then shared by later dialogs.
const ComboLine& LineStyles() {
  static const ComboLine styles;
  return styles;
}
const ComboBrush& Brushes() {
  static const ComboBrush brushes;
  return brushes;
}
const ComboLinePol& Boundaries() {
  static const ComboLinePol boundaries;
  return boundaries;
}

QCheckBox* NumberedCheck(const QString& text, int id, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(Number(id));
  return box;
}

// Hands back the pointer with its own type, so a control can be created, numbered and stored in
// its member in one expression.
template <typename W>
W* Numbered(W* widget, int id) {
  widget->setObjectName(Number(id));
  return widget;
}

// OK and Cancel under a dialog's controls.
void AddButtons(QDialog* dialog, QVBoxLayout* layout) {
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, dialog);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, dialog);
  // accept and reject are virtual in QDialog, so although the connection names the base class, the
  // accept of the dialog passed in is the one that runs.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
}

// Returns 0 when nothing is selected. The callers fetch an object only for a result above 0 and
// otherwise preset their controls with 0.
int FirstSelected(const Gen& layer) {
  std::vector<int> selected;
  layer.GetSelectedIndices(selected);
  return selected.empty() ? 0 : selected.front();
}

// Selects an entry by position, or none if the position lies outside the list: position 7 in a
// list of five gives -1. The combo must be filled first, because the test uses its current count.
void SelectPosition(QComboBox* combo, int position) {
  combo->setCurrentIndex(position >= 0 && position < combo->count() ? position : -1);
}

// The item and value of an attribute change; false (after the message or the answer No)
// when the dialog must stay open.
bool ReadAttributeRequest(const QComboBox* list, const QLineEdit* value, const std::vector<BulkItemEntry>& items,
                          int& item, std::string& text) {
  // The list was filled from items in the same order, so its position is also the index into
  // items; -1 means that nothing has been chosen yet.
  const int position = list->currentIndex();
  if (position < 0 || position >= static_cast<int>(items.size())) {
    platform::Ui().Warning(kNoAttributeItem, false);
    return false;
  }
  text = value->text().toStdString();
  // An empty value is a valid request to clear the attribute, but it needs a Yes first.
  if (text.empty() && platform::Ui().AskYesNo(kClearAttribute) != platform::Answer::Yes) return false;
  // The item number can differ from the list position. On a standard layer whose list lacks
  // UserID, position 0 stands for item 1.
  item = items[static_cast<std::size_t>(position)].item;
  return true;
}

}  // namespace

// Builds the names offered for an attribute change together with the item numbers handed to the
// layer. Item 0 is UserID in both layouts. In the standard layout field f has item f + 1, so field
// 0 is item 1 whether or not UserID is listed.
std::vector<BulkItemEntry> BulkItemEntries(const Gen& layer, bool polygonDialog) {
  std::vector<BulkItemEntry> out;
  // Any layout other than the standard one gets the fixed road list, whatever the dialog or the
  // table behind the layer.
  if (layer.AttributeLayout() != kAttributeLayoutStandard) {
    const char* const road[] = {"UserID", "路線番号ID", "路線名", "通称名", "事務所名", "住所"};
    for (int k = 0; k < 6; ++k) out.push_back({road[k], k});
    return out;
  }
  const auto& names = StandardAttributeNames();
  // A standard layer with a dBase table offers UserID only in the polygon dialog. The field
  // numbers below do not shift when it is left out.
  if (polygonDialog || !layer.HasDbf()) out.push_back({"UserID", 0});
  for (int f = 0; f < kAttrFieldCount; ++f) out.push_back({names[static_cast<std::size_t>(f)], f + 1});
  return out;
}

// --- Points and lines ----------------------------------------------------------------------

CAttrSetDlg::CAttrSetDlg(Gen& layer, QWidget* parent) : QDialog(parent), layer_(layer) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QString::fromUtf8(kCaption));
  // One dialog serves both kinds: any geometry other than points is handled as lines, here and in
  // accept.
  const bool points = layer_.GeometryKind() == kKindPoint;
  checks_[0] = NumberedCheck(QStringLiteral("属性"), kAttributeCheck, this);
  checks_[1] = NumberedCheck(points ? QStringLiteral("記号") : QStringLiteral("線種"), kStyleCheck, this);
  checks_[2] = NumberedCheck(QStringLiteral("表示色"), kColourCheck, this);
  checks_[3] = NumberedCheck(QStringLiteral("矢印"), kArrowCheck, this);
  itemList_ = Numbered(new QComboBox(this), kItemList);
  value_ = Numbered(new QLineEdit(this), kValue);
  mark_ = Numbered(new MarkButton(this), kMark);
  lineStyle_ = Numbered(new QComboBox(this), kLineStyle);
  colour_ = Numbered(new ColorButton(this), kColour);
  // The frame is the parent of the two arrow radios, which makes them exclusive between
  // themselves.
  auto* frame = Numbered(new QGroupBox(this), kArrowFrame);
  arrowOn_ = Numbered(new QRadioButton(QStringLiteral("あり"), frame), kArrowOn);
  arrowOff_ = Numbered(new QRadioButton(QStringLiteral("なし"), frame), kArrowOff);
  auto* radios = new QHBoxLayout(frame);
  radios->addWidget(arrowOn_);
  radios->addWidget(arrowOff_);

  auto* grid = new QGridLayout;
  grid->addWidget(checks_[0], 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("項目"), this), 0, 1);
  grid->addWidget(itemList_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("値"), this), 1, 1);
  grid->addWidget(value_, 1, 2);
  grid->addWidget(checks_[1], 2, 0);
  // The mark button and the line style list share this cell; one of them is hidden below,
  // according to the geometry.
  grid->addWidget(mark_, 2, 2);
  grid->addWidget(lineStyle_, 2, 2);
  grid->addWidget(checks_[2], 3, 0);
  grid->addWidget(colour_, 3, 2);
  grid->addWidget(checks_[3], 4, 0);
  grid->addWidget(frame, 4, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  AddButtons(this, layout);

  // The first selected object's styles preset the controls.
  const int first = FirstSelected(layer_);
  if (points) {
    // The pointer stays null without a selection, and the controls then start from 0.
    const GenPoint* p = first > 0 ? &layer_.Point(first) : nullptr;
    colour_->SetColour(p != nullptr ? p->colour : 0);
    mark_->SetCode(p != nullptr ? p->symbol : 0);
    // The colour button is told the mark code here and again on each mark change, so it stays in
    // step with the mark shown.
    colour_->FollowMark(mark_->GetCode());
    lineStyle_->hide();
    checks_[3]->hide();
    frame->hide();
  } else {
    const GenLine* l = first > 0 ? &layer_.Line(first) : nullptr;
    colour_->SetColour(l != nullptr ? l->colour : 0);
    LineStyles().Fill(lineStyle_);
    int code = l != nullptr ? l->lineStyle : 0;
    // The list is searched by the plain style: 1003 is looked up as 3, while 1000 itself is not
    // above the base and stays as it is. The arrow radios are not preset from the style, so accept
    // insists on a choice once the arrow box is ticked.
    if (code > kArrowStyleBase) code -= kArrowStyleBase;
    lineStyle_->setCurrentIndex(LineStyles().FindCode(code));
    mark_->hide();
  }
  items_ = BulkItemEntries(layer_, false);
  for (const BulkItemEntry& entry : items_) itemList_->addItem(FromUtf8(entry.name));
  // Adding the first entry to an empty combo box makes Qt select it. Clearing the selection after
  // the loop makes the user name an item before accept goes on.
  itemList_->setCurrentIndex(-1);
  move(QCursor::pos() + kPlaceFromPointer);

  // The connections come after the presets, so filling in the controls cannot tick a box; only
  // later changes do.
  connect(itemList_, &QComboBox::activated, this, [this] { checks_[0]->setChecked(true); });
  connect(lineStyle_, &QComboBox::activated, this, [this] { checks_[1]->setChecked(true); });
  connect(colour_, &ColorButton::ColourChanged, this, [this] { checks_[2]->setChecked(true); });
  connect(arrowOn_, &QRadioButton::clicked, this, [this] { checks_[3]->setChecked(true); });
  connect(arrowOff_, &QRadioButton::clicked, this, [this] { checks_[3]->setChecked(true); });
  connect(mark_, &MarkButton::MarkChanged, this, [this](int code) {
    checks_[1]->setChecked(true);
    colour_->FollowMark(code);
    // A vector mark ticks the colour box too, so the colour is applied together with the mark.
    // Other marks leave that box as it is.
    if (IsVectorMarkCode(code)) checks_[2]->setChecked(true);
  });
}

void CAttrSetDlg::accept() {
  const bool points = layer_.GeometryKind() == kKindPoint;
  const bool attribute = checks_[0]->isChecked();
  const bool style = checks_[1]->isChecked();
  const bool colour = checks_[2]->isChecked();
  // The arrow box is hidden for points, so its state is left out there.
  const bool arrow = !points && checks_[3]->isChecked();
  if (!attribute && !style && !colour && !arrow) {
    platform::Ui().Warning(kNothingChecked, false);
    return;
  }
  // The item, style, colour and arrow values start at -1 and keep it when their box is not ticked.
  int item = -1;
  std::string text;
  if (attribute && !ReadAttributeRequest(itemList_, value_, items_, item, text)) return;
  std::int32_t styleCode = -1;
  if (style) {
    if (points) {
      // The mark button supplies its code directly, so there is no empty choice to refuse as with
      // the line style list.
      styleCode = mark_->GetCode();
    } else if (lineStyle_->currentIndex() < 0) {
      platform::Ui().Warning(kNoLineStyle, false);
      return;
    } else {
      // The style code is the data of the list entry, not its position; the polygon dialog uses
      // positions instead.
      styleCode = lineStyle_->currentData().toInt();
    }
  }
  const std::int32_t colourValue = colour ? static_cast<std::int32_t>(colour_->GetColour()) : -1;
  int arrowValue = -1;
  if (arrow) {
    if (!arrowOn_->isChecked() && !arrowOff_->isChecked()) {
      platform::Ui().Warning(kNoArrowChoice, false);
      return;
    }
    // The arrow value runs against the usual sense of a flag: 0 asks for an arrow, 1 for none.
    arrowValue = arrowOn_->isChecked() ? 0 : 1;
  }
  // Reached only after every ticked row has passed its check, so the changes go to the layer in
  // one call.
  layer_.BulkChangeAttributes(item, text, colourValue, styleCode, arrowValue);
  QDialog::accept();
}

// --- Polygons ---------------------------------------------------------------------------------

CAttrSetPolDlg::CAttrSetPolDlg(Gen& layer, QWidget* parent) : QDialog(parent), layer_(layer) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QString::fromUtf8(kCaption));
  checks_[0] = NumberedCheck(QStringLiteral("属性"), kAttributeCheck, this);
  checks_[1] = NumberedCheck(QStringLiteral("塗り"), kFillCheck, this);
  checks_[2] = NumberedCheck(QStringLiteral("塗り色"), kFillColourCheck, this);
  checks_[3] = NumberedCheck(QStringLiteral("境界線"), kBoundaryCheck, this);
  checks_[4] = NumberedCheck(QStringLiteral("境界線色"), kBoundaryColourCheck, this);
  itemList_ = Numbered(new QComboBox(this), kItemList);
  value_ = Numbered(new QLineEdit(this), kValue);
  fill_ = Numbered(new QComboBox(this), kFill);
  boundary_ = Numbered(new QComboBox(this), kBoundary);
  fillColour_ = Numbered(new ColorButton(this), kFillColour);
  boundaryColour_ = Numbered(new ColorButton(this), kBoundaryColour);

  auto* grid = new QGridLayout;
  grid->addWidget(checks_[0], 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("項目"), this), 0, 1);
  grid->addWidget(itemList_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("値"), this), 1, 1);
  grid->addWidget(value_, 1, 2);
  grid->addWidget(checks_[1], 2, 0);
  grid->addWidget(fill_, 2, 2);
  grid->addWidget(checks_[2], 3, 0);
  grid->addWidget(fillColour_, 3, 2);
  grid->addWidget(checks_[3], 4, 0);
  grid->addWidget(boundary_, 4, 2);
  grid->addWidget(checks_[4], 5, 0);
  grid->addWidget(boundaryColour_, 5, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  AddButtons(this, layout);

  const int first = FirstSelected(layer_);
  const GenPolygon* p = first > 0 ? &layer_.Polygon(first) : nullptr;
  // Both lists must be filled before SelectPosition runs below: on an empty list it would find
  // each position out of range and select nothing.
  Brushes().Fill(fill_);
  Boundaries().Fill(boundary_);
  fillColour_->SetColour(p != nullptr ? p->fillColour : 0);
  boundaryColour_->SetColour(p != nullptr ? p->boundaryColour : 0);
  // Fill code and boundary style are used as list positions, in the presets and in accept alike.
  // The order of the entries therefore has to match the stored codes.
  SelectPosition(fill_, p != nullptr ? p->fillCode : 0);
  SelectPosition(boundary_, p != nullptr ? p->boundaryStyle : 0);
  // Passing true keeps UserID in the list even if a standard layer has a dBase table.
  items_ = BulkItemEntries(layer_, true);
  for (const BulkItemEntry& entry : items_) itemList_->addItem(FromUtf8(entry.name));
  itemList_->setCurrentIndex(-1);
  move(QCursor::pos() + kPlaceFromPointer);

  connect(itemList_, &QComboBox::activated, this, [this] { checks_[0]->setChecked(true); });
  connect(fill_, &QComboBox::activated, this, [this] { checks_[1]->setChecked(true); });
  connect(boundary_, &QComboBox::activated, this, [this] { checks_[3]->setChecked(true); });
  connect(fillColour_, &ColorButton::ColourChanged, this, [this] { checks_[2]->setChecked(true); });
  connect(boundaryColour_, &ColorButton::ColourChanged, this, [this] { checks_[4]->setChecked(true); });
}

void CAttrSetPolDlg::accept() {
  bool any = false;
  // All five rows are visible for polygons, so every box counts here, unlike the arrow box for
  // points.
  for (QCheckBox* box : checks_) any = any || box->isChecked();
  if (!any) {
    platform::Ui().Warning(kNothingChecked, false);
    return;
  }
  int item = -1;
  std::string text;
  if (checks_[0]->isChecked() && !ReadAttributeRequest(itemList_, value_, items_, item, text)) return;
  // Rows that are not ticked leave their members of this record at the defaults it is created
  // with.
  Gen::BulkPolygonStyle style;
  if (checks_[1]->isChecked()) {
    if (fill_->currentIndex() < 0) {
      platform::Ui().Warning(kNoFill, false);
      return;
    }
    // The position itself is the fill code, and the test above has ruled out -1.
    style.fillCode = fill_->currentIndex();
  }
  if (checks_[2]->isChecked()) style.fillColour = static_cast<std::int32_t>(fillColour_->GetColour());
  if (checks_[3]->isChecked()) {
    if (boundary_->currentIndex() < 0) {
      platform::Ui().Warning(kNoBoundary, false);
      return;
    }
    style.boundaryStyle = boundary_->currentIndex();
  }
  if (checks_[4]->isChecked()) style.boundaryColour = static_cast<std::int32_t>(boundaryColour_->GetColour());
  layer_.BulkChangePolygonAttributes(item, text, style);
  QDialog::accept();
}

// --- Texts --------------------------------------------------------------------------------------

CAttrSetTxtDlg::CAttrSetTxtDlg(Gen& layer, QWidget* parent) : QDialog(parent), layer_(layer) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QString::fromUtf8(kCaption));
  // An empty caption belongs to a row whose control is a check box with a caption of its own: real
  // size, vertical writing and transparent background. The row box says whether to change the
  // property, the control what to change it to.
  const char* const texts[kCheckCount] = {"注記", "", "", "フォント", "文字の色", "", "背景の色", "配置"};
  for (int k = 0; k < kCheckCount; ++k) {
    checks_[static_cast<std::size_t>(k)] = NumberedCheck(QString::fromUtf8(texts[k]), kFirstCheck + k, this);
  }
  text_ = Numbered(new QLineEdit(this), kText);
  realSize_ = NumberedCheck(QStringLiteral("注記を実寸で表示"), kRealSize, this);
  height_ = Numbered(new QLineEdit(this), kHeight);
  vertical_ = NumberedCheck(QStringLiteral("縦書き"), kVertical, this);
  font_ = NumberedButton(QStringLiteral("フォント"), kFont, this);
  textColour_ = Numbered(new ColorButton(this), kTextColour);
  transparent_ = NumberedCheck(QStringLiteral("文字の背景を透明にする"), kTransparent, this);
  backgroundColour_ = Numbered(new ColorButton(this), kBackgroundColour);

  auto* grid = new QGridLayout;
  // Row boxes are fetched by control id: 1021 is the first caption of the table above, 1028 the
  // last.
  grid->addWidget(Check(1021), 0, 0);
  grid->addWidget(text_, 0, 1, 1, 3);
  grid->addWidget(Check(1022), 1, 0);
  grid->addWidget(realSize_, 1, 1);
  auto* heightRow = new QHBoxLayout;
  heightRow->addWidget(new QLabel(QStringLiteral("高さ"), this));
  heightRow->addWidget(height_);
  heightRow->addWidget(new QLabel(QStringLiteral("m"), this));
  grid->addLayout(heightRow, 1, 2, 1, 2);
  grid->addWidget(Check(1023), 2, 0);
  grid->addWidget(vertical_, 2, 1);
  grid->addWidget(Check(1024), 3, 0);
  grid->addWidget(font_, 3, 1, 1, 3);
  grid->addWidget(Check(1025), 4, 0);
  grid->addWidget(textColour_, 4, 1);
  grid->addWidget(Check(1026), 5, 0);
  grid->addWidget(transparent_, 5, 1, 1, 3);
  grid->addWidget(Check(1027), 6, 0);
  grid->addWidget(backgroundColour_, 6, 1);
  auto* frame = new QGroupBox(this);
  auto* radios = new QGridLayout(frame);
  for (int n = 0; n < kPlacementCount; ++n) {
    auto* radio = Numbered(new QRadioButton(frame), kFirstPlacement + n);
    // The radios are laid out by where the text lies around its anchor. Vertical 0 and horizontal
    // 2 give row 2, column 0: below the anchor and to its left.
    radios->addWidget(radio, 2 - PlacementVertical(n), 2 - PlacementHorizontal(n));
    placements_[static_cast<std::size_t>(n)] = radio;
    // The clicked signal is not sent by setChecked, so presetting a placement below leaves the row
    // box clear.
    connect(radio, &QRadioButton::clicked, this, [this] { Check(1028)->setChecked(true); });
  }
  grid->addWidget(Check(1028), 7, 0);
  grid->addWidget(frame, 7, 1, 1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  AddButtons(this, layout);

  // The first selected text presets the controls; the text itself stays empty.
  const GenText* t = layer_.FindFirstSelectedText();
  // A default text takes the place of a missing selection. It lives until the constructor ends,
  // and t is not kept beyond that.
  GenText none;
  if (t == nullptr) t = &none;
  // The font has no control that could hold all its parts, so it is kept in fontStyle_, where
  // OnFont changes it and accept reads it.
  fontStyle_.faceName = platform::CutToCp932Bytes(t->faceName, kFaceNameBytes);
  fontStyle_.pixelHeight = t->pixelHeight;
  fontStyle_.weight = t->weight;
  fontStyle_.italic = t->italic;
  font_->setText(FromUtf8(fontStyle_.faceName));
  textColour_->SetColour(t->textColour);
  backgroundColour_->SetColour(t->backgroundColour);
  realSize_->setChecked(t->groundSize > 0);
  char height[32];
  // The ground size is counted in hundredths of a metre: 250 is shown as 2.50. A text without a
  // real size shows 0.00, with the real-size box clear.
  std::snprintf(height, sizeof height, "%.2f", t->groundSize / 100.0);
  height_->setText(QString::fromLatin1(height));
  vertical_->setChecked(t->vertical != 0);
  transparent_->setChecked(t->backgroundMode == kTransparentMode);
  const int placement = PlacementIndex(t->horizontalPlacement, t->verticalPlacement);
  if (placement >= 0 && placement < kPlacementCount) placements_[static_cast<std::size_t>(placement)]->setChecked(true);
  move(QCursor::pos() + kPlaceFromPointer);

  // textEdited is sent for typing but not for setText, so only the user's input ticks the row.
  connect(text_, &QLineEdit::textEdited, this, [this] { Check(1021)->setChecked(true); });
  connect(realSize_, &QCheckBox::clicked, this, [this] { Check(1022)->setChecked(true); });
  connect(vertical_, &QCheckBox::clicked, this, [this] { Check(1023)->setChecked(true); });
  connect(transparent_, &QCheckBox::clicked, this, [this] { Check(1026)->setChecked(true); });
  connect(textColour_, &ColorButton::ColourChanged, this, [this] { Check(1025)->setChecked(true); });
  connect(backgroundColour_, &ColorButton::ColourChanged, this, [this] { Check(1027)->setChecked(true); });
  connect(font_, &QPushButton::clicked, this, &CAttrSetTxtDlg::OnFont);
}

// Starts from the font kept in fontStyle_. Cancel leaves both the font and its row box alone; OK
// ticks the row even if the same font was chosen again.
void CAttrSetTxtDlg::OnFont() {
  platform::LogFont initial;
  initial.faceName = fontStyle_.faceName;
  initial.height = fontStyle_.pixelHeight;
  initial.weight = fontStyle_.weight;
  initial.italic = fontStyle_.italic;
  initial.charSet = kDefaultCharSet;
  const std::optional<platform::LogFont> chosen = platform::Ui().ChooseFont(initial);
  if (!chosen) return;
  fontStyle_.faceName = platform::CutToCp932Bytes(chosen->faceName, kFaceNameBytes);
  fontStyle_.pixelHeight = chosen->height;
  fontStyle_.weight = chosen->weight;
  fontStyle_.italic = chosen->italic != 0 ? 1 : 0;
  font_->setText(FromUtf8(fontStyle_.faceName));
  Check(1024)->setChecked(true);
}

void CAttrSetTxtDlg::accept() {
  // Two questions are answered in one pass: whether anything is ticked, and whether a row other
  // than the text is. With only box 1021 ticked, any is true and anyStyle stays false, which the
  // layer call receives.
  bool any = false;
  bool anyStyle = false;
  for (int id = kFirstCheck; id < kFirstCheck + kCheckCount; ++id) {
    if (!Check(id)->isChecked()) continue;
    any = true;
    if (id != kFirstCheck) anyStyle = true;
  }
  if (!any) {
    platform::Ui().Warning(kNothingChecked, false);
    return;
  }
  std::string text;
  if (Check(1021)->isChecked()) {
    text = text_->text().toStdString();
    // Unlike an attribute value, a text cannot be cleared here: empty input is refused without a
    // question.
    if (text.empty()) {
      platform::Ui().Warning(kNoText, false);
      return;
    }
  }
  Gen::BulkTextStyle style;
  if (Check(1022)->isChecked()) {
    // A ticked row with the real-size box clear sends 0, which turns the real size off. That
    // differs from an unticked row, which leaves the member at its default.
    style.groundSize = 0;
    if (realSize_->isChecked()) {
      style.groundSize = RealSizeFromMetres(height_->text().toStdString());
      if (style.groundSize < 1) {
        platform::Ui().Warning(kNoRealSize, false);
        return;
      }
    }
  }
  if (Check(1023)->isChecked()) style.vertical = vertical_->isChecked() ? 1 : 0;
  if (Check(1024)->isChecked()) {
    // The four parts of the font travel together, because the font dialog sets them together.
    style.faceName = fontStyle_.faceName;
    style.pixelHeight = fontStyle_.pixelHeight;
    style.weight = fontStyle_.weight;
    style.italic = fontStyle_.italic;
  }
  if (Check(1025)->isChecked()) style.textColour = static_cast<std::int32_t>(textColour_->GetColour());
  if (Check(1026)->isChecked()) style.backgroundMode = transparent_->isChecked() ? kTransparentMode : kOpaqueMode;
  if (Check(1027)->isChecked()) style.backgroundColour = static_cast<std::int32_t>(backgroundColour_->GetColour());
  if (Check(1028)->isChecked()) {
    for (int n = 0; n < kPlacementCount; ++n) {
      // At most one radio is checked, as they share one frame, so the pair is set once at most.
      if (!placements_[static_cast<std::size_t>(n)]->isChecked()) continue;
      style.horizontalPlacement = PlacementHorizontal(n);
      style.verticalPlacement = PlacementVertical(n);
    }
  }
  // An empty text here means that its row was not ticked, since a ticked one was refused above
  // when empty.
  layer_.BulkChangeTextAttributes(text, anyStyle, style);
  QDialog::accept();
}

// --- Joined CSV and dBase ---------------------------------------------------------------------

CCsvSetDlg::CCsvSetDlg(Gen& layer, QWidget* parent) : QDialog(parent), layer_(layer) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  // The type of the layer decides which table is edited. accept makes the same test, so a list
  // position is used with the table its names came from.
  const auto* dbf = dynamic_cast<const GenEx*>(&layer_);
  setWindowTitle(dbf != nullptr ? QStringLiteral("DBFの一括変更") : QStringLiteral("結合CSVの一括変更"));
  itemList_ = Numbered(new QComboBox(this), kItemList);
  value_ = Numbered(new QLineEdit(this), kValue);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("項目"), this), 0, 0);
  grid->addWidget(itemList_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("値"), this), 1, 0);
  grid->addWidget(value_, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  AddButtons(this, layout);
  std::vector<std::string> names;
  if (dbf != nullptr) {
    dbf->Table().GetFieldNames(names);
  } else {
    // The first column is the join key: position k is value k of a row.
    const std::vector<std::string>& header = layer_.JoinedCsv().Header();
    // The size test also covers an empty header, where begin() + 1 would lie past the end. A
    // header of key, A, B lists A and B, and choosing B gives column 1.
    if (header.size() > 1) names.assign(header.begin() + 1, header.end());
  }
  for (const std::string& name : names) itemList_->addItem(FromUtf8(name));
  itemList_->setCurrentIndex(-1);
  move(QCursor::pos() + kPlaceFromPointer);
}

void CCsvSetDlg::accept() {
  // There are no row boxes here, so a column must always be chosen.
  const int column = itemList_->currentIndex();
  if (column < 0) {
    platform::Ui().Warning(kNoItem, false);
    return;
  }
  const std::string text = value_->text().toStdString();
  // An empty value clears the column for the changed rows, so it is confirmed first; any other
  // answer than Yes keeps the dialog open.
  if (text.empty() && platform::Ui().AskYesNo(kClearValue) != platform::Answer::Yes) return;
  if (auto* dbf = dynamic_cast<GenEx*>(&layer_)) {
    // The result of the call is kept in changed_, whichever table was edited.
    changed_ = dbf->SetDbfFieldOfSelection(column, text);
  } else {
    changed_ = layer_.BulkChangeCsvField(column, text);
  }
  QDialog::accept();
}
