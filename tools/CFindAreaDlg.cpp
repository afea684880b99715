/*
 * Shows a search setting in controls and writes it back in one go when the radius is accepted.
 * FindAreaSetting does the reading and checking of the radius; the dialog only passes it the text
 * and unit. While the dialog is open, the slider drives the opacity shown on the fill button
 * through a signal, and the setting itself stays untouched until accept(). The setting is held by
 * reference and must outlive the dialog.
 */
#include "tools/CFindAreaDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/Messages.h"
#include "draw/controls/ui/ColorButton.h"

namespace {

constexpr const char* kDialogFontFace = "MS UI Gothic";
constexpr int kDialogFontPoints = 9;
// Where the dialog opens: its top-left corner this far left of and above the mouse cursor,
// so that the clicked centre stays in sight below it.
constexpr int kCursorOffsetLeft = 16;
constexpr int kCursorOffsetUp = 50;
constexpr int kOpaque = 255;

QRadioButton* Radio(const char* text, int id, QWidget* parent) {
  auto* button = new QRadioButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::number(id));
  return button;
}

// The colour is set before the button is returned, so it shows the stored value from the start.
// The opacity is separate and is set by the caller for the fill only.
ColorButton* Colour(int id, platform::Colour colour, QWidget* parent) {
  auto* button = new ColorButton(parent);
  button->setObjectName(QString::number(id));
  button->SetColour(colour);
  return button;
}

}  // namespace

CFindAreaDlg::CFindAreaDlg(FindAreaSetting& setting, QWidget* parent)
    : QDialog(parent), setting_(setting) {
  setObjectName(QString::number(kTemplateId));
  setFont(QFont(QString::fromStdString(platform::FontFamilyForFace(kDialogFontFace)),
                kDialogFontPoints));
  setWindowTitle(QStringLiteral("中心からの距離で検索"));

  radiusEdit_ = new QLineEdit(QString::fromStdString(setting_.radiusText), this);
  radiusEdit_->setObjectName(QString::number(kRadiusEdit));
  unitGroup_ = new QButtonGroup(this);
  QRadioButton* metres = Radio("ｍ", kMetresButton, this);
  QRadioButton* kilometres = Radio("km", kKilometresButton, this);
  // The group ids are the setting's unit values, not the control numbers, so checkedId() can go
  // straight into RadiusMetres() and the setting.
  unitGroup_->addButton(metres, FindAreaSetting::kUnitMetres);
  unitGroup_->addButton(kilometres, FindAreaSetting::kUnitKilometres);
  (setting_.unit == FindAreaSetting::kUnitKilometres ? kilometres : metres)->setChecked(true);
  auto* radiusRow = new QHBoxLayout;
  radiusRow->addWidget(new QLabel(QStringLiteral("半径"), this));
  radiusRow->addWidget(radiusEdit_);
  radiusRow->addWidget(metres);
  radiusRow->addWidget(kilometres);

  allLayers_ = new QCheckBox(QStringLiteral("全レイヤを対象にする"), this);
  allLayers_->setObjectName(QString::number(kAllLayersCheck));
  allLayers_->setChecked(setting_.allLayers != 0);

  fill_ = Colour(kFillButton, setting_.fillColour, this);
  fill_->SetOpacity(setting_.opacity);
  boundary_ = Colour(kBoundaryButton, setting_.boundaryColour, this);
  auto* colourRow = new QHBoxLayout;
  colourRow->addWidget(new QLabel(QStringLiteral("塗り"), this));
  colourRow->addWidget(fill_);
  colourRow->addWidget(new QLabel(QStringLiteral("境界線"), this));
  colourRow->addWidget(boundary_);

  auto* transparency = new QGroupBox(QStringLiteral("透明度"), this);
  slider_ = new QSlider(Qt::Horizontal, transparency);
  slider_->setObjectName(QString::number(kTransparencySlider));
  // The range must be set before the value: a new QSlider runs from 0 to 99 and would cut a larger
  // position down to 99.
  slider_->setRange(0, kSliderMax);
  slider_->setPageStep(kSliderPage);
  slider_->setSingleStep(kSliderLine);
  // Position and opacity run in opposite directions. An opacity of 128 gives position 127, and
  // accept() turns 127 back into 128. A stored opacity below 20 would need a position above 235,
  // so the slider stops at 235 and OK then stores 20.
  slider_->setValue(kOpaque - setting_.opacity);
  auto* sliderRow = new QHBoxLayout(transparency);
  sliderRow->addWidget(slider_);

  auto* ok = new QPushButton(QStringLiteral("検索"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(radiusRow);
  layout->addWidget(allLayers_);
  layout->addLayout(colourRow);
  layout->addWidget(transparency);
  layout->addLayout(buttons);
  radiusEdit_->setFocus();

  connect(ok, &QPushButton::clicked, this, &CFindAreaDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CFindAreaDlg::reject);
  // Connected after the first setValue(), so filling the dialog does not run the handler. Each
  // later move of the slider is shown on the fill button at once; nothing is written to the
  // setting here.
  connect(slider_, &QSlider::valueChanged, this, [this](int position) {
    fill_->SetOpacity(kOpaque - position);
    update();
  });
}

void CFindAreaDlg::showEvent(QShowEvent* event) {
  // The move precedes the base call, which would otherwise place the dialog by its parent.
  move(QCursor::pos() + QPoint(-kCursorOffsetLeft, -kCursorOffsetUp));
  QDialog::showEvent(event);
}

void CFindAreaDlg::accept() {
  const std::string text = radiusEdit_->text().toStdString();
  const int unit = unitGroup_->checkedId();
  // The check comes before the first assignment to the setting, so a refused radius leaves all its
  // values as they were and the dialog open for another try.
  if (!FindAreaSetting::IsRadiusAccepted(FindAreaSetting::RadiusMetres(text, unit))) {
    ShowWarning("%s", kRadiusMessage);
    radiusEdit_->setFocus();
    return;
  }
  // The text is kept as typed, not as a number in metres, so the next opening shows the same entry
  // with the same unit.
  setting_.radiusText = text;
  setting_.unit = unit;
  setting_.allLayers = allLayers_->isChecked() ? 1 : 0;
  // The opacity is taken from the slider, not from the fill button, which supplies only its colour
  // below.
  setting_.opacity = kOpaque - slider_->value();
  setting_.fillColour = fill_->GetColour();
  setting_.boundaryColour = boundary_->GetColour();
  QDialog::accept();
}
