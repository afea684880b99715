/*
 * Lets the user set one scale range for a whole group of layers. The constructor merges the
 * members' settings into the controls, accept turns the controls into a switch state and two whole
 * denominators, and ApplyToMembers writes such a result to a list of members. The dialog itself
 * changes no layer: the caller reads the result after OK and passes it to the static method.
 */
#include "layers/ui/CDispDenomiDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

#include "draw/controls/ui/DialogParts.h"
#include "layers/KivData.h"
#include "layers/ui/ScaleCombo.h"

namespace {

// A whole denominator held in an int; texts beyond its range stop at its ends.
int ToInt(double value) {
  // The ends are tested first because converting a double outside the range of int is undefined in
  // C++.
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

CDispDenomiDlg::CDispDenomiDlg(QWidget* parent, const std::vector<KivData*>& members,
                               const std::string& title)
    : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(title));

  auto* group = new QGroupBox(QStringLiteral("縮尺による表示制御"), this);
  range_ = new QCheckBox(QStringLiteral("縮尺による表示制御"), group);
  range_->setObjectName(Number(1021));

  // The members are visited from the tail of the list to its head, so the head member's
  // range is the one shown.
  bool anyOn = false;
  // Both flags are needed to tell a mixed group from a uniform one. An empty group sets neither,
  // which leaves the switch off and both denominators at 0.
  bool anyOff = false;
  double minimum = 0.0;
  double maximum = 0.0;
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    const DrawSetting s = (*it)->GetDrawSettings();
    (s.shapeRangeOn != 0 ? anyOn : anyOff) = true;
    minimum = s.shapeRangeMin;
    maximum = s.shapeRangeMax;
  }
  if (anyOn && anyOff) {
    // The third state is enabled only for a mixed group, so that the user can also come back to
    // it. For a uniform group the box has just on and off, and accept cannot yield kRangeAsEach.
    range_->setTristate(true);
    range_->setCheckState(Qt::PartiallyChecked);
  } else {
    range_->setChecked(anyOn);
  }
  // Index 0 is the minimum and index 1 the maximum; accept reads them back by the same indices.
  denominators_[0] = MakeScaleBox(group, 1231, minimum);
  denominators_[1] = MakeScaleBox(group, 1232, maximum);

  auto* grid = new QGridLayout(group);
  grid->addWidget(range_, 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("最小縮尺（分母）"), group), 1, 0);
  grid->addWidget(denominators_[0], 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("最大縮尺（分母）"), group), 2, 0);
  grid->addWidget(denominators_[1], 2, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(Number(1));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(Number(2));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  // QDialog::accept is virtual, so this connection reaches the override below, which stores the
  // result.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
}

void CDispDenomiDlg::accept() {
  switch (range_->checkState()) {
    case Qt::Checked: state_ = kRangeOn; break;
    case Qt::PartiallyChecked: state_ = kRangeAsEach; break;
    default: state_ = kRangeOff; break;
  }
  // The text is read rather than the selected entry, so a typed denominator counts too.
  minimum_ = ToInt(ReadDenominator(denominators_[0]->currentText()));
  maximum_ = ToInt(ReadDenominator(denominators_[1]->currentText()));
  QDialog::accept();
}

std::vector<FRECT> CDispDenomiDlg::ApplyToMembers(const std::vector<KivData*>& members,
                                                  int state, int minimum, int maximum) {
  std::vector<FRECT> changed;
  // With the switch left undetermined nothing is written, so the denominators are ignored as well
  // and no extent needs redrawing.
  if (state == kRangeAsEach) return changed;
  for (KivData* member : members) {
    DrawSetting s = member->GetDrawSettings();
    // Each member's other settings are kept, as only the range fields of its own copy change.
    // Switching off leaves the stored denominators in place, ready for when the range is switched
    // on again.
    s.shapeRangeOn = state == kRangeOn ? 1 : 0;
    if (state == kRangeOn) {
      s.shapeRangeMin = minimum;
      s.shapeRangeMax = maximum;
    }
    if (member->SetDrawSettings(s)) changed.push_back(member->Extent());
  }
  return changed;
}
