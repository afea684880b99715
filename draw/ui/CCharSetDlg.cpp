/*
 * Presents a text style that the caller owns and lets the user change it piece by piece through
 * the caller's three callbacks. The shared base makes the common controls; a derived constructor
 * then makes its placement part and ends with Finish, which lays everything out and loads the
 * values. From then on a handler reads its widget and passes a small edit to Send, which applies
 * it to a freshly fetched style and hands the result to the owner. Load carries values the other
 * way, from the owner to the widgets, at the start and after a reset.
 */
#include "draw/ui/CCharSetDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/UiServices.h"

namespace {

constexpr int kFontButton = 1071;
constexpr int kTextColourButton = 1072;
constexpr int kBackColourButton = 1073;
constexpr int kResetButton = 1074;
constexpr int kTransparentCheck = 1021;
constexpr int kFirstRadio = 1301;
constexpr int kHorizontalCombo = 1231;
constexpr int kVerticalCombo = 1232;

// The face name is shown on the font button; an empty one shows as such.
QString FaceText(const FontInfo& style) { return FromUtf8(style.font.faceName); }

}  // namespace

// All three callbacks of target have to be set, since they are called without a test, current
// already in this constructor. The controls stay empty here: loading them needs LoadPlacement,
// which is still pure virtual at this stage, so it waits for Finish.
CharSetDlgBase::CharSetDlgBase(QWidget* parent, TextStyleTarget target, bool allowEffects,
                               int templateId)
    : QDialog(parent), target_(std::move(target)), allowEffects_(allowEffects) {
  setObjectName(Number(templateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QStringLiteral("文字設定"));
  // Taken before any control can send, so reject has the untouched style to give back.
  initial_ = target_.current();
  font_ = NumberedButton(QString(), kFontButton, this);
  textColour_ = new ColorButton(this);
  textColour_->setObjectName(Number(kTextColourButton));
  backColour_ = new ColorButton(this);
  backColour_->setObjectName(Number(kBackColourButton));
  transparent_ = new QCheckBox(QStringLiteral("文字の背景を透明にする"), this);
  transparent_->setObjectName(Number(kTransparentCheck));
  connect(font_, &QPushButton::clicked, this, [this] { OnFont(); });
  connect(textColour_, &ColorButton::ColourChanged, this, [this] { OnColour(); });
  connect(backColour_, &ColorButton::ColourChanged, this, [this] { OnColour(); });
  // clicked follows a press of the box and not setChecked, so Load can set the check without
  // sending a style.
  connect(transparent_, &QCheckBox::clicked, this, [this] { OnTransparent(); });
}

// Has to be the last call of a derived constructor. Load at its end reaches the derived
// LoadPlacement, which uses the placement widgets, so these must exist by then.
void CharSetDlgBase::Finish(QWidget* placement) {
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("フォント"), this), 0, 0);
  grid->addWidget(font_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("文字色"), this), 1, 0);
  grid->addWidget(textColour_, 1, 1);
  grid->addWidget(transparent_, 2, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("背景色"), this), 3, 0);
  grid->addWidget(backColour_, 3, 1);
  QPushButton* reset = NumberedButton(QStringLiteral("初期設定に戻す"), kResetButton, this);
  connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  ok->setDefault(true);
  QPushButton* cancel =
      buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(placement);
  layout->addWidget(reset, 0, Qt::AlignLeft);
  layout->addWidget(buttons);
  Load();
}

// Fetches the style anew for each edit instead of keeping a copy, so an edit alters just the
// fields it sets and earlier changes held by the owner stay in place.
void CharSetDlgBase::Send(const std::function<void(FontInfo&)>& edit) {
  FontInfo style = target_.current();
  edit(style);
  target_.change(style);
}

void CharSetDlgBase::Load() {
  const FontInfo style = target_.current();
  font_->setText(FaceText(style));
  textColour_->SetColour(style.textColor);
  backColour_->SetColour(style.backColor);
  // A mode other than kBackTransparent shows as unchecked. The background colour is loaded either
  // way, because mode and colour are separate fields.
  transparent_->setChecked(style.backMode == FontInfo::kBackTransparent);
  LoadPlacement(style);
}

void CharSetDlgBase::OnFont() {
  const FontInfo style = target_.current();
  platform::FontRequest request;
  request.initial = style.font;
  request.colour = style.textColor;
  request.effects = allowEffects_;
  const std::optional<platform::FontChoice> chosen = platform::Ui().ChooseTextFont(request);
  // A cancelled chooser returns no value, and nothing is sent.
  if (!chosen) return;
  platform::LogFont font = chosen->font;
  platform::Colour colour = chosen->colour;
  if (!allowEffects_) {
    // Without the effects part the chooser cannot change them.
    font.underline = style.font.underline;
    font.strikeOut = style.font.strikeOut;
    colour = style.textColor;
  }
  // The button must follow the new colour: OnColour reads both buttons, so a stale one would send
  // the old text colour back with the next change of background.
  textColour_->SetColour(colour);
  // Font and colour travel in one edit, so the owner applies a single change.
  Send([&](FontInfo& s) {
    s.font = font;
    s.textColor = colour;
  });
  font_->setText(FromUtf8(font.faceName));
}

// Serves both colour buttons and sends both colours whichever one changed. This relies on the
// buttons agreeing with the owner's style, which Load and OnFont see to.
void CharSetDlgBase::OnColour() {
  const platform::Colour text = textColour_->GetColour();
  const platform::Colour back = backColour_->GetColour();
  Send([&](FontInfo& s) {
    s.textColor = text;
    s.backColor = back;
  });
}

void CharSetDlgBase::OnTransparent() {
  const bool on = transparent_->isChecked();
  Send([on](FontInfo& s) { s.backMode = on ? FontInfo::kBackTransparent : FontInfo::kBackOpaque; });
}

// The reset has to come first, as Load shows whatever current returns afterwards. initial_ is left
// alone, so Cancel after a reset still brings back the style of the opening.
void CharSetDlgBase::OnReset() {
  target_.reset();
  Load();
}

// Escape and closing the window also arrive here, as QDialog routes both through reject.
void CharSetDlgBase::reject() {
  // Whatever was previewed, the owner gets back the style it had when the dialog opened.
  target_.change(initial_);
  QDialog::reject();
}

CCharSetDlg::CCharSetDlg(QWidget* parent, TextStyleTarget target, bool allowEffects)
    : CharSetDlgBase(parent, std::move(target), allowEffects, kTemplateId) {
  auto* box = new QGroupBox(QStringLiteral("配置"), this);
  auto* grid = new QGridLayout(box);
  for (int r = 0; r < 9; ++r) {
    // The shared parent box makes the nine radios exclude each other without a button group.
    radios_[r] = new QRadioButton(box);
    radios_[r]->setObjectName(Number(kFirstRadio + r));
    grid->addWidget(radios_[r], r / 3, r % 3);
    // r is captured by value, so each radio keeps its own index after the loop.
    connect(radios_[r], &QRadioButton::clicked, this, [this, r] { OnPlacement(r); });
  }
  Finish(box);
}

// Splits the index into column and row: 7 gives horzPlace 1 and vertPlace 2. An index outside 0 to
// 8 is ignored.
void CCharSetDlg::OnPlacement(int index) {
  if (index < 0 || index > 8) return;
  Send([index](FontInfo& s) {
    s.horzPlace = index % 3;
    s.vertPlace = index / 3;
  });
}

// Reverses OnPlacement: vertPlace 2 and horzPlace 1 give 2 * 3 + 1 = 7. setChecked raises no
// clicked signal, so loading sends nothing back.
void CCharSetDlg::LoadPlacement(const FontInfo& style) {
  const int index = style.vertPlace * 3 + style.horzPlace;
  for (int r = 0; r < 9; ++r) radios_[r]->setChecked(r == index);
}

CCharSetDlg2::CCharSetDlg2(QWidget* parent, TextStyleTarget target, bool windowWording,
                           bool allowEffects)
    : CharSetDlgBase(parent, std::move(target), allowEffects, kTemplateId) {
  auto* box = new QGroupBox(QStringLiteral("配置"), this);
  auto* grid = new QGridLayout(box);
  horizontal_ = new QComboBox(box);
  horizontal_->setObjectName(Number(kHorizontalCombo));
  vertical_ = new QComboBox(box);
  vertical_->setObjectName(Number(kVerticalCombo));
  // The row number itself is stored as the placement, so the order of the entries must not change.
  // Row 1 is the centre in all four lists, while row 0 is "左詰め" in one horizontal wording and "右側"
  // in the other.
  if (windowWording) {
    horizontal_->addItems({QStringLiteral("左詰め"), QStringLiteral("中央"), QStringLiteral("右詰め")});
    vertical_->addItems({QStringLiteral("上詰め"), QStringLiteral("中央")});
  } else {
    horizontal_->addItems({QStringLiteral("右側"), QStringLiteral("中央"), QStringLiteral("左側")});
    vertical_->addItems({QStringLiteral("下側"), QStringLiteral("中央"), QStringLiteral("上側")});
  }
  grid->addWidget(new QLabel(QStringLiteral("横方向配置"), box), 0, 0);
  grid->addWidget(horizontal_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("縦方向配置"), box), 1, 0);
  grid->addWidget(vertical_, 1, 1);
  // Only a choice of the user sends; loading the boxes does not.
  connect(horizontal_, &QComboBox::activated, this,
          [this](int index) { Send([index](FontInfo& s) { s.horzPlace = index; }); });
  connect(vertical_, &QComboBox::activated, this,
          [this](int index) { Send([index](FontInfo& s) { s.vertPlace = index; }); });
  Finish(box);
}

void CCharSetDlg2::LoadPlacement(const FontInfo& style) {
  // A placement the list does not hold shows no entry.
  auto entry = [](const QComboBox* box, std::int32_t place) {
    // The window wording has two vertical rows, so a vertPlace of 2 gives -1 and an empty box. The
    // style keeps its 2 until the user picks a row.
    return place >= 0 && place < box->count() ? static_cast<int>(place) : -1;
  };
  horizontal_->setCurrentIndex(entry(horizontal_, style.horzPlace));
  vertical_->setCurrentIndex(entry(vertical_, style.vertPlace));
}
