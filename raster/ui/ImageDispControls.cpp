/*
 * Creates the opacity slider and the scale-range group, and moves the denominators between the
 * drop-downs and an ImageDispSetting. A dialog first adds the controls, then fills them with Show
 * and passes user edits on through Connect, whose callback can hand the box to Take. The scale
 * names and the denominators run in opposite directions throughout.
 */
#include "raster/ui/ImageDispControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "draw/controls/ui/DialogParts.h"
#include "layers/ui/ScaleCombo.h"

namespace {

constexpr int kOpacityPage = 20;
constexpr int kOpacityLine = 5;

}  // namespace

// Nothing is connected here and the slider stays at its initial position; the caller sets its
// value and listens to it through the returned pointer.
QSlider* AddOpacitySlider(QWidget* parent, QVBoxLayout* layout, int id, int steps) {
  auto* opacityBox = new QGroupBox(FromUtf8("透明度"), parent);
  auto* opacityRow = new QHBoxLayout(opacityBox);
  auto* opacity = new QSlider(Qt::Horizontal, opacityBox);
  opacity->setObjectName(Number(id));
  opacity->setRange(0, steps);
  opacity->setPageStep(kOpacityPage);
  opacity->setSingleStep(kOpacityLine);
  opacityRow->addWidget(opacity);
  layout->addWidget(opacityBox);
  return opacity;
}

ImageScaleRange AddImageScaleRange(QWidget* parent, QVBoxLayout* layout, int onId, int smallestId,
                                   int largestId) {
  ImageScaleRange range;
  auto* rangeBox = new QGroupBox(FromUtf8("縮尺による表示制御"), parent);
  auto* rangeGrid = new QGridLayout(rangeBox);
  range.on = new QCheckBox(FromUtf8("縮尺による表示制御"), rangeBox);
  range.on->setObjectName(Number(onId));
  rangeGrid->addWidget(range.on, 0, 0, 1, 2);
  rangeGrid->addWidget(new QLabel(FromUtf8("最小縮尺（分母）"), rangeBox), 1, 0);
  rangeGrid->addWidget(new QLabel(FromUtf8("最大縮尺（分母）"), rangeBox), 1, 1);
  range.smallest = new QComboBox(rangeBox);
  range.smallest->setObjectName(Number(smallestId));
  range.largest = new QComboBox(rangeBox);
  range.largest->setObjectName(Number(largestId));
  for (QComboBox* box : {range.smallest, range.largest}) {
    // This has to come before Connect, because a combo box has a line edit only while it is
    // editable. NoInsert keeps typed denominators out of the list.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    FillScaleCombo(box);
  }
  rangeGrid->addWidget(range.smallest, 2, 0);
  rangeGrid->addWidget(range.largest, 2, 1);
  layout->addWidget(rangeBox);
  return range;
}

void ImageScaleRange::Show(const ImageDispSetting& setting) const {
  on->setChecked(setting.scaleLimit != 0);
  // The names cross over: 1:50,000 is a smaller scale than 1:1,000, so the smallest scale shows
  // the larger denominator.
  smallest->setEditText(FormatDenominator(setting.maxDenominator));
  largest->setEditText(FormatDenominator(setting.minDenominator));
}

void ImageScaleRange::Take(QComboBox* box, bool left, ImageDispSetting& setting) const {
  const double denominator = ReadDenominator(box->currentText());
  // Only typed text is rewritten, in the form Show uses; a list choice keeps the text it came
  // with.
  if (left) box->setEditText(FormatDenominator(denominator));
  (box == smallest ? setting.maxDenominator : setting.minDenominator) = denominator;
}

// The lambdas hold their own copies of edited, so the caller's function object may go away. The
// connections end when context is destroyed.
void ImageScaleRange::Connect(QObject* context, const std::function<void(QComboBox* box, bool left)>& edited) const {
  for (QComboBox* box : {smallest, largest}) {
    QObject::connect(box, &QComboBox::activated, context, [edited, box] { edited(box, false); });
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, context, [edited, box] { edited(box, true); });
  }
}
