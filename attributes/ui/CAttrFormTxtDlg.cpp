/*
 * Edits the wording and the style of one text object in a modal form. The constructor copies the
 * style into working_ and fills the controls from it; OnFont changes that copy at once, while the
 * other controls are read only in accept. accept checks the input, stores the result in working_
 * and chosenText_, and sets modified_ by comparing them with the records. ApplyToObject then
 * writes both to the records, so it needs a successful accept before it.
 */
#include "attributes/ui/CAttrFormTxtDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "attributes/ui/AttrFormParts.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/Gen.h"
#include "platform/LogFont.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kCaption = "注記の確認・変更";
constexpr const char* kEmptyText = "注記を入力して下さい。";
constexpr const char* kNoRealSize = "実寸を入力して下さい。";
constexpr const char* kTextLabel = "注記";
// The two values the form writes as background mode. The transparent box starts ticked only for a
// stored 1, and a clear box is written as 2.
constexpr std::int32_t kTransparentMode = 1;
constexpr std::int32_t kOpaqueMode = 2;
constexpr std::uint8_t kDefaultCharSet = 1;

}  // namespace

// Takes out the fields the form edits, so that the constructor and the comparison in accept see a
// record the same way. The vertical flag is reduced to 0 or 1: a record holding 5 gives 1, which
// equals a ticked box and does not count as a change.
CAttrFormTxtDlg::Style CAttrFormTxtDlg::StyleOf(const GenText& text) {
  Style s;
  s.verticalWriting = text.vertical != 0 ? 1 : 0;
  s.backgroundMode = text.backgroundMode;
  s.textColour = text.textColour;
  s.backgroundColour = text.backgroundColour;
  s.groundSize = text.groundSize;
  s.faceName = text.faceName;
  s.pixelHeight = text.pixelHeight;
  s.weight = text.weight;
  s.italic = text.italic;
  s.horizontalPlacement = text.horizontalPlacement;
  s.verticalPlacement = text.verticalPlacement;
  return s;
}

CAttrFormTxtDlg::CAttrFormTxtDlg(const Gen& layer, GenText& text, GENATR& attributes, QWidget* parent)
    : QDialog(parent), layer_(layer), record_(text), attributes_(attributes), working_(StyleOf(text)) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FormCaption(kCaption, layer));

  text_ = new QLineEdit(this);
  text_->setObjectName(Number(kText));
  realSize_ = new QCheckBox(QStringLiteral("注記を実寸で表示"), this);
  realSize_->setObjectName(Number(kRealSize));
  height_ = new QLineEdit(this);
  height_->setObjectName(Number(kHeight));
  vertical_ = new QCheckBox(QStringLiteral("縦書き"), this);
  vertical_->setObjectName(Number(kVertical));
  font_ = NumberedButton(QStringLiteral("フォント"), kFont, this);
  textColour_ = new ColorButton(this);
  textColour_->setObjectName(Number(kTextColour));
  transparent_ = new QCheckBox(QStringLiteral("文字の背景を透明にする"), this);
  transparent_->setObjectName(Number(kTransparent));
  backgroundColour_ = new ColorButton(this);
  backgroundColour_->setObjectName(Number(kBackgroundColour));

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QString::fromUtf8(kTextLabel), this), 0, 0);
  grid->addWidget(text_, 0, 1, 1, 3);
  grid->addWidget(realSize_, 1, 0, 1, 2);
  auto* heightRow = new QHBoxLayout;
  heightRow->addWidget(new QLabel(QStringLiteral("高さ"), this));
  heightRow->addWidget(height_);
  heightRow->addWidget(new QLabel(QStringLiteral("m"), this));
  grid->addLayout(heightRow, 1, 2, 1, 2);
  grid->addWidget(vertical_, 2, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("フォント"), this), 3, 0);
  grid->addWidget(font_, 3, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("文字の色"), this), 4, 0);
  grid->addWidget(textColour_, 4, 1);
  grid->addWidget(transparent_, 5, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("背景の色"), this), 6, 0);
  grid->addWidget(backgroundColour_, 6, 1);

  // The grid shows where the text lies around its anchor: the top row is above it, the
  // left column to its left, so placement n sits in row 2 - vertical, column 2 - horizontal.
  auto* frame = new QGroupBox(QStringLiteral("配置"), this);
  // The radios share the frame as parent, which makes Qt treat them as one exclusive group; accept
  // therefore finds at most one checked.
  auto* radios = new QGridLayout(frame);
  for (int n = 0; n < kPlacementCount; ++n) {
    auto* radio = new QRadioButton(frame);
    radio->setObjectName(Number(kFirstPlacement + n));
    // With vertical 2 and horizontal 0 this gives row 0, column 2: above the anchor and to its
    // right.
    radios->addWidget(radio, 2 - PlacementVertical(n), 2 - PlacementHorizontal(n));
    placements_[static_cast<std::size_t>(n)] = radio;
  }
  grid->addWidget(frame, 4, 2, 3, 2);

  ok_ = NumberedButton(QStringLiteral("OK"), 1, this);
  ok_->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  connect(ok_, &QPushButton::clicked, this, &CAttrFormTxtDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CAttrFormTxtDlg::reject);
  connect(font_, &QPushButton::clicked, this, &CAttrFormTxtDlg::OnFont);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // The copy keeps at most the bytes of the record's face name field.
  working_.faceName = platform::CutToCp932Bytes(working_.faceName, kFaceNameBytes);
  const std::string& stored = attributes_.fields[kAttrTitle];
  if (!stored.empty()) text_->setText(FromUtf8(stored));
  // A ground size of 0 means the text has no real-size height; the box then stays clear and the
  // height field empty.
  if (working_.groundSize > 0) {
    realSize_->setChecked(true);
    height_->setText(FromUtf8(MetresText(working_.groundSize)));
  }
  vertical_->setChecked(working_.verticalWriting != 0);
  transparent_->setChecked(working_.backgroundMode == kTransparentMode);
  const int placement = PlacementIndex(working_.horizontalPlacement, working_.verticalPlacement);
  // Placement values without a valid index leave the radios clear, and accept then keeps the
  // stored pair.
  if (placement >= 0 && placement < kPlacementCount) {
    placements_[static_cast<std::size_t>(placement)]->setChecked(true);
  }
  font_->setText(FromUtf8(working_.faceName));
  textColour_->SetColour(working_.textColour);
  backgroundColour_->SetColour(working_.backgroundColour);
  ok_->setEnabled(!layer_.IsReadOnly());
}

// Opens the font dialog with the working copy's font. Cancel returns before anything changes; OK
// updates only the copy, so the record keeps its font until ApplyToObject. The new face name is
// cut to the field length just as the stored one was.
void CAttrFormTxtDlg::OnFont() {
  platform::LogFont initial;
  initial.faceName = working_.faceName;
  initial.height = working_.pixelHeight;
  initial.weight = working_.weight;
  initial.italic = working_.italic;
  initial.charSet = kDefaultCharSet;
  const std::optional<platform::LogFont> chosen = platform::Ui().ChooseFont(initial);
  if (!chosen) return;
  working_.faceName = platform::CutToCp932Bytes(chosen->faceName, kFaceNameBytes);
  working_.pixelHeight = chosen->height;
  working_.weight = chosen->weight;
  working_.italic = chosen->italic != 0 ? 1 : 0;
  font_->setText(FromUtf8(working_.faceName));
}

void CAttrFormTxtDlg::accept() {
  // This slot is public and can be called without the OK button, so the read-only test is made
  // here as well.
  if (layer_.IsReadOnly()) return;
  const std::string text = text_->text().toStdString();
  if (text.empty()) {
    platform::Ui().Warning(kEmptyText, false);
    text_->setFocus();
    return;
  }
  if (!CheckStorableText(text, kTextLabel)) {
    text_->setFocus();
    return;
  }
  // The controls are gathered in a second copy, so a refused height leaves working_ as it was
  // while the form stays open.
  Style chosen = working_;
  if (realSize_->isChecked()) {
    chosen.groundSize = RealSizeFromMetres(height_->text().toStdString());
    if (chosen.groundSize < 1) {
      platform::Ui().Warning(kNoRealSize, false);
      height_->setFocus();
      return;
    }
  } else {
    chosen.groundSize = 0;
  }
  for (int n = 0; n < kPlacementCount; ++n) {
    if (!placements_[static_cast<std::size_t>(n)]->isChecked()) continue;
    chosen.horizontalPlacement = PlacementHorizontal(n);
    chosen.verticalPlacement = PlacementVertical(n);
  }
  chosen.verticalWriting = vertical_->isChecked() ? 1 : 0;
  chosen.backgroundMode = transparent_->isChecked() ? kTransparentMode : kOpaqueMode;
  chosen.textColour = textColour_->GetColour();
  chosen.backgroundColour = backgroundColour_->GetColour();
  working_ = chosen;
  chosenText_ = text;
  // This must compare before ApplyToObject runs: afterwards the records equal the form's values
  // and no change would be found.
  modified_ = !(working_ == StyleOf(record_)) || chosenText_ != attributes_.fields[kAttrTitle];
  QDialog::accept();
}

// Qt also calls this when the window is closed by its title bar, so that counts as no change too.
void CAttrFormTxtDlg::reject() {
  modified_ = false;
  QDialog::reject();
}

// Call this only after accept has succeeded: until then chosenText_ is empty, and field 0 would
// lose its text. The style fields are written as a whole, changed or not.
void CAttrFormTxtDlg::ApplyToObject() {
  attributes_.fields[kAttrTitle] = chosenText_;
  record_.backgroundMode = working_.backgroundMode;
  record_.vertical = working_.verticalWriting;
  record_.textColour = working_.textColour;
  record_.backgroundColour = working_.backgroundColour;
  record_.groundSize = working_.groundSize;
  record_.faceName = working_.faceName;
  record_.pixelHeight = working_.pixelHeight;
  record_.weight = working_.weight;
  record_.italic = working_.italic;
  record_.horizontalPlacement = working_.horizontalPlacement;
  record_.verticalPlacement = working_.verticalPlacement;
}

void CAttrFormTxtDlg::keyPressEvent(QKeyEvent* event) {
  // SwallowFormKey sees the key first, with the focused widget and the ids of the push buttons.
  // When it returns true, QDialog's own handling of Enter and Escape is skipped for that key.
  if (SwallowFormKey(event, focusWidget(), {kFont, 1, 2})) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
