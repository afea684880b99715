/*
 * Embeds the toolkit's font picker in a dialog with its own effects box and buttons, and converts
 * between LogFont and QFont on the way in and out. The constructor opens the picker on PickerFont
 * of the request; Choice() reads the widgets back and passes the picked font through
 * ChosenLogFont. That function writes face, height and weight only where they differ from what the
 * picker was opened on, so a stored form that means the same survives.
 */
#include "platform/ui/FontChooserDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/Dc.h"

namespace platform {

namespace {

// Used for a LogFont weight of 0 or less, both when the picker opens and when its choice is
// compared.
constexpr int kNormalWeight = 400;
constexpr int kSwatchSize = 12;

// Runs parallel to kColours: the constructor pairs name and colour by index, so both lists must
// keep the same order.
const char* const kColourNames[FontChooserDlg::kColourCount] = {
    "黒", "茶", "緑", "オリーブ", "紺", "紫", "青緑", "灰色",
    "銀", "赤", "黄緑", "黄", "青", "赤紫", "水色", "白"};

// A COLORREF holds red in its lowest byte: 0x000080FF gives red 255, green 128, blue 0.
QColor FromColorRef(std::uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

QPixmap Swatch(std::uint32_t c) {
  QPixmap swatch(kSwatchSize, kSwatchSize);
  swatch.fill(FromColorRef(c));
  return swatch;
}

}  // namespace

const std::uint32_t FontChooserDlg::kColours[kColourCount] = {
    Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
    Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(128, 128, 128),
    Rgb(192, 192, 192), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
    Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};

QFont PickerFont(const LogFont& initial) {
  QFont start(QString::fromStdString(FontFamilyForFace(initial.faceName)));
  // Only the size of the height counts here, so -16 and 16 both open at 16 pixels; 0 leaves the
  // font's default size.
  const int pixels = initial.height < 0 ? -initial.height : initial.height;
  if (pixels > 0) start.setPixelSize(pixels);
  start.setWeight(static_cast<QFont::Weight>(
      std::clamp(initial.weight > 0 ? initial.weight : kNormalWeight, 100, 900)));
  start.setItalic(initial.italic != 0);
  start.setUnderline(initial.underline != 0);
  start.setStrikeOut(initial.strikeOut != 0);
  return start;
}

LogFont ChosenLogFont(const LogFont& initial, const QFont& chosen) {
  LogFont font = initial;
  // A Windows face shows under the installed family it maps to; choosing that family again
  // keeps the stored name, so the same choice changes nothing.
  const std::string family = FontFamilyForFace(initial.faceName);
  const std::string chosenFamily = chosen.family().toStdString();
  if (chosenFamily != family) font.faceName = chosenFamily;
  const int pixels = initial.height < 0 ? -initial.height : initial.height;
  // pixelSize() is -1 for a font whose size was set in points; QFontInfo then gives the size in
  // pixels.
  const int chosenPixels = chosen.pixelSize() > 0 ? chosen.pixelSize() : QFontInfo(chosen).pixelSize();
  // An unchanged size keeps the sign of the stored height: 16 stays 16 when 16 pixels are chosen,
  // while choosing 20 stores -20.
  if (chosenPixels != pixels) font.height = -chosenPixels;
  const int weight = static_cast<int>(chosen.weight());
  // A stored weight of 0 opened as 400, so choosing 400 leaves the 0 in place.
  if (weight != (initial.weight > 0 ? initial.weight : kNormalWeight)) font.weight = weight;
  font.italic = chosen.italic() ? 1 : 0;
  return font;
}

FontChooserDlg::FontChooserDlg(const FontRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
  setWindowTitle(QStringLiteral("フォント"));
  picker_ = new QFontDialog(this);
  // A dialog is a window of its own even with a parent; this flag makes it an ordinary child that
  // the layout can hold.
  picker_->setWindowFlags(Qt::Widget);
  // The search for group boxes below needs the toolkit's own widgets, which a native dialog would
  // not have. OK and Cancel come from this dialog's button box.
  picker_->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons);
  picker_->setCurrentFont(PickerFont(request.initial));
  // The picker's own effects box gives way to the one of text styles below.
  for (QGroupBox* box : picker_->findChildren<QGroupBox*>()) {
    // The effects box is recognised by the check boxes inside it, so other group boxes of the
    // picker stay visible.
    if (!box->findChildren<QCheckBox*>().isEmpty()) box->hide();
  }

  effects_ = new QGroupBox(QStringLiteral("文字飾り"), this);
  underline_ = new QCheckBox(QStringLiteral("下線"), effects_);
  underline_->setChecked(request.initial.underline != 0);
  strikeOut_ = new QCheckBox(QStringLiteral("取り消し線"), effects_);
  strikeOut_->setChecked(request.initial.strikeOut != 0);
  colour_ = new QComboBox(effects_);
  int current = -1;
  for (int i = 0; i < kColourCount; ++i) {
    colour_->addItem(QIcon(Swatch(kColours[i])), QString::fromUtf8(kColourNames[i]), kColours[i]);
    if (kColours[i] == request.colour) current = i;
  }
  if (current < 0) {
    // A colour of its own stays choosable at the end of the list.
    colour_->addItem(QIcon(Swatch(request.colour)), QStringLiteral("カスタム"), request.colour);
    // The added entry follows the sixteen at indexes 0 to 15, so its index equals kColourCount.
    current = kColourCount;
  }
  colour_->setCurrentIndex(current);
  auto* grid = new QGridLayout(effects_);
  grid->addWidget(underline_, 0, 0);
  grid->addWidget(strikeOut_, 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("色"), effects_), 2, 0);
  grid->addWidget(colour_, 2, 1);
  effects_->setVisible(request.effects);
  connect(underline_, &QCheckBox::toggled, this, [this] { ShowEffectsInSample(); });
  connect(strikeOut_, &QCheckBox::toggled, this, [this] { ShowEffectsInSample(); });

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picker_);
  layout->addWidget(effects_);
  layout->addWidget(buttons);
}

// Starts from the picker's current font, so that face, size and style stay as the user has set
// them and only the two effects change.
void FontChooserDlg::ShowEffectsInSample() {
  QFont f = picker_->currentFont();
  f.setUnderline(underline_->isChecked());
  f.setStrikeOut(strikeOut_->isChecked());
  picker_->setCurrentFont(f);
}

// Underline and strike-out are read from the check boxes, not from the picker's font, and the
// colour from the value stored with the list entry. A custom colour therefore comes back
// unchanged.
FontChoice FontChooserDlg::Choice() const {
  FontChoice choice{ChosenLogFont(request_.initial, picker_->currentFont()), request_.colour};
  if (request_.effects) {
    choice.font.underline = underline_->isChecked() ? 1 : 0;
    choice.font.strikeOut = strikeOut_->isChecked() ? 1 : 0;
    choice.colour = colour_->currentData().toUInt();
  }
  return choice;
}

}  // namespace platform
