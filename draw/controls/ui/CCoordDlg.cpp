/*
 * Lets the user enter one point in two linked forms and keeps both showing the same value. Data
 * passes through fields_: ReadControls() copies the widgets into it and WriteControls() copies it
 * back, while ReadPoint() and ShowPoint() convert between it and point_. Each click on a choice
 * and each loss of focus in an enabled box runs Normalise(), which reads the point and shows it
 * again. busy_ keeps these reactions from nesting, and accept() reads once more before the dialog
 * closes.
 */
#include "draw/controls/ui/CCoordDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/Messages.h"
#include "draw/controls/ui/DialogParts.h"

namespace {

// The eight boxes in control order.
constexpr std::array<int, 8> kBoxIds = {
    CCoordDlg::kLatDegrees, CCoordDlg::kLatMinutes, CCoordDlg::kLatSeconds, CCoordDlg::kLonDegrees,
    CCoordDlg::kLonMinutes, CCoordDlg::kLonSeconds, CCoordDlg::kLatDecimal, CCoordDlg::kLonDecimal};

QRadioButton* Radio(const char* text, int id, QButtonGroup* group, int value, QWidget* parent) {
  auto* button = new QRadioButton(QString::fromUtf8(text), parent);
  button->setObjectName(Number(id));
  group->addButton(button, value);
  return button;
}

// Checks the button of value, or none for -1.
void SetChoice(QButtonGroup* group, int value) {
  if (QAbstractButton* button = group->button(value)) {
    button->setChecked(true);
    return;
  }
  // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while all
  // are cleared.
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  group->setExclusive(true);
}

}  // namespace

CCoordDlg::CCoordDlg(const std::string& title, const FPOINT& point, int decimal, int marker,
                     QWidget* parent)
    : QDialog(parent), point_(point), marker_(marker) {
  fields_.decimal = decimal;
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(title));

  // The boxes must exist before the grids below ask for them through Box(). Adding one to a grid
  // makes the group box its parent.
  for (std::size_t i = 0; i < kBoxIds.size(); ++i) {
    auto* box = new QLineEdit(this);
    box->setObjectName(Number(kBoxIds[i]));
    // The dialog sees the focus losses of the boxes through this filter; see eventFilter().
    box->installEventFilter(this);
    boxes_[i] = box;
  }

  northSouth_ = new QButtonGroup(this);
  eastWest_ = new QButtonGroup(this);
  auto* latitude = new QGroupBox(QStringLiteral("緯度"), this);
  auto* latGrid = new QGridLayout(latitude);
  latGrid->addWidget(Radio("北緯", kNorthButton, northSouth_, kNorth, latitude), 0, 0);
  latGrid->addWidget(Radio("南緯", kNorthButton + 1, northSouth_, kSouth, latitude), 0, 1);
  latGrid->addWidget(Box(kLatDegrees), 1, 0);
  latGrid->addWidget(new QLabel(QStringLiteral("度"), latitude), 1, 1);
  latGrid->addWidget(Box(kLatMinutes), 1, 2);
  latGrid->addWidget(new QLabel(QStringLiteral("分"), latitude), 1, 3);
  latGrid->addWidget(Box(kLatSeconds), 1, 4);
  latGrid->addWidget(new QLabel(QStringLiteral("秒"), latitude), 1, 5);
  latGrid->addWidget(Box(kLatDecimal), 2, 0, 1, 5);
  latGrid->addWidget(new QLabel(QStringLiteral("度"), latitude), 2, 5);

  auto* longitude = new QGroupBox(QStringLiteral("経度"), this);
  auto* lonGrid = new QGridLayout(longitude);
  auto* hemispheres = new QHBoxLayout;
  hemispheres->addWidget(Radio("東経", kEastButton, eastWest_, kEast, longitude));
  hemispheres->addWidget(Radio("西経（日本の左側）", kEastButton + 1, eastWest_, kWestLeft, longitude));
  hemispheres->addWidget(Radio("西経（日本の右側）", kEastButton + 2, eastWest_, kWestRight, longitude));
  lonGrid->addLayout(hemispheres, 0, 0, 1, 6);
  lonGrid->addWidget(Box(kLonDegrees), 1, 0);
  lonGrid->addWidget(new QLabel(QStringLiteral("度"), longitude), 1, 1);
  lonGrid->addWidget(Box(kLonMinutes), 1, 2);
  lonGrid->addWidget(new QLabel(QStringLiteral("分"), longitude), 1, 3);
  lonGrid->addWidget(Box(kLonSeconds), 1, 4);
  lonGrid->addWidget(new QLabel(QStringLiteral("秒"), longitude), 1, 5);
  lonGrid->addWidget(Box(kLonDecimal), 2, 0, 1, 5);
  lonGrid->addWidget(new QLabel(QStringLiteral("度"), longitude), 2, 5);

  decimal_ = new QCheckBox(QStringLiteral("度単位で入力する"), this);
  decimal_->setObjectName(Number(kDecimalCheck));
  marker_box_ = new QCheckBox(QStringLiteral("マーカーを表示する"), this);
  marker_box_->setObjectName(Number(kMarkerCheck));

  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  connect(ok, &QPushButton::clicked, this, &CCoordDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CCoordDlg::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(decimal_);
  buttons->addWidget(marker_box_);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(latitude);
  layout->addWidget(longitude);
  layout->addLayout(buttons);

  // The clicked signals come from the user and not from setChecked(), so WriteControls() can set
  // the buttons without starting Normalise() again.
  connect(decimal_, &QCheckBox::clicked, this, &CCoordDlg::Normalise);
  connect(northSouth_, &QButtonGroup::idClicked, this, &CCoordDlg::Normalise);
  connect(eastWest_, &QButtonGroup::idClicked, this, &CCoordDlg::Normalise);

  // Opening: the given point in normalised form.
  marker_box_->setVisible(marker_ <= 1);
  // ShowPoint() begins by reading the controls, so they must hold the field values first. The
  // point is then shown, read back from the form in use and shown again, which leaves point_ equal
  // to what the boxes express rather than to the exact value passed in.
  WriteControls();
  ShowPoint();
  ReadPoint();
  ShowPoint();
}

QLineEdit* CCoordDlg::Box(int id) const {
  for (std::size_t i = 0; i < kBoxIds.size(); ++i) {
    if (kBoxIds[i] == id) return boxes_[i];
  }
  // Callers use the result unchecked, so a new box id must also be added to kBoxIds.
  return nullptr;
}

void CCoordDlg::WriteControls() {
  decimal_->setChecked(fields_.decimal == 1);
  // A marker value above 1 never reaches the hidden box.
  if (marker_ <= 1) marker_box_->setChecked(marker_ == 1);
  SetChoice(northSouth_, fields_.northSouth);
  SetChoice(eastWest_, fields_.eastWest);
  Box(kLatDegrees)->setText(QString::number(fields_.latDegrees));
  Box(kLatMinutes)->setText(QString::number(fields_.latMinutes));
  Box(kLatSeconds)->setText(FromUtf8(fields_.latSeconds));
  Box(kLonDegrees)->setText(QString::number(fields_.lonDegrees));
  Box(kLonMinutes)->setText(QString::number(fields_.lonMinutes));
  Box(kLonSeconds)->setText(FromUtf8(fields_.lonSeconds));
  Box(kLatDecimal)->setText(FromUtf8(fields_.latDecimal));
  Box(kLonDecimal)->setText(FromUtf8(fields_.lonDecimal));
}

bool CCoordDlg::ReadControls() {
  // Work goes on in a copy, so a refused box leaves fields_ as it was.
  CoordEntryFields f = fields_;
  struct IntBox {
    int id;
    int* value;
  };
  const IntBox ints[] = {{kLatDegrees, &f.latDegrees},
                         {kLatMinutes, &f.latMinutes},
                         {kLonDegrees, &f.lonDegrees},
                         {kLonMinutes, &f.lonMinutes}};
  // Boxes of both forms are checked, including the disabled ones, and the first bad one gets the
  // focus with its text selected for retyping.
  for (const IntBox& b : ints) {
    QLineEdit* box = Box(b.id);
    if (!ParseEntryInteger(box->text().toStdString(), *b.value)) {
      ShowWarningNoActivate("%s", kEnterIntegerMessage);
      box->setFocus();
      box->selectAll();
      return false;
    }
  }
  // The parsed v is dropped: it just tests the text, and the fields keep these four values as
  // typed.
  for (int id : {kLatSeconds, kLonSeconds, kLatDecimal, kLonDecimal}) {
    QLineEdit* box = Box(id);
    double v = 0.0;
    if (!ParseEntryNumber(box->text().toStdString(), v)) {
      ShowWarningNoActivate("%s", kEnterNumberMessage);
      box->setFocus();
      box->selectAll();
      return false;
    }
  }
  f.latSeconds = Box(kLatSeconds)->text().toStdString();
  f.lonSeconds = Box(kLonSeconds)->text().toStdString();
  f.latDecimal = Box(kLatDecimal)->text().toStdString();
  f.lonDecimal = Box(kLonDecimal)->text().toStdString();
  f.decimal = decimal_->isChecked() ? 1 : 0;
  // checkedId() is -1 when no button is checked, the same value for which SetChoice() clears the
  // group.
  f.northSouth = northSouth_->checkedId();
  f.eastWest = eastWest_->checkedId();
  fields_ = f;
  // With the box hidden the value is kept: a marker of 2 stays 2.
  if (marker_ <= 1) marker_ = marker_box_->isChecked() ? 1 : 0;
  return true;
}

void CCoordDlg::EnableBoxes() {
  for (int id : {kLatDegrees, kLatMinutes, kLatSeconds, kLonDegrees, kLonMinutes, kLonSeconds}) {
    // Depends on fields_.decimal, so ReadControls() has to run first. With decimal 1 the six
    // degree, minute and second boxes are off and the two decimal boxes on.
    Box(id)->setEnabled(fields_.decimal == 0);
  }
  Box(kLatDecimal)->setEnabled(fields_.decimal == 1);
  Box(kLonDecimal)->setEnabled(fields_.decimal == 1);
}

bool CCoordDlg::ShowPoint() {
  // Reading first brings the current state of the check box and hemisphere buttons into fields_,
  // which WriteControls() would otherwise set back to the older choice.
  if (!ReadControls()) return false;
  EnableBoxes();
  ShowCoordPoint(point_, fields_);
  WriteControls();
  return true;
}

bool CCoordDlg::ReadPoint() {
  // After a click on the decimal box this already picks up the new mode, so the point comes from
  // the form just switched to, which shows the same point.
  if (!ReadControls()) return false;
  const std::optional<FPOINT> p = ReadCoordPoint(fields_);
  // No result leaves point_ at its last good value.
  if (!p) return false;
  point_ = *p;
  return true;
}

void CCoordDlg::Normalise() {
  // A refusal in ReadControls() moves the focus, and WriteControls() or EnableBoxes() may touch
  // the focused box. A FocusOut caused that way comes back here and would start a second read, and
  // perhaps a second warning, in the middle of the first.
  if (busy_) return;
  busy_ = true;
  if (ReadPoint()) ShowPoint();
  busy_ = false;
}

bool CCoordDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    for (QLineEdit* box : boxes_) {
      // Disabled boxes belong to the form not in use, so leaving one is no reason to read.
      if (watched == box && box->isEnabled()) {
        Normalise();
        break;
      }
    }
  }
  // The event is passed on, so the line edit still does its own focus handling.
  return QDialog::eventFilter(watched, event);
}

void CCoordDlg::accept() {
  if (busy_) return;
  busy_ = true;
  // Enter can trigger OK while a box still has the focus, so its text may not have been read yet.
  // If the read fails, the dialog stays open.
  const bool read = ReadPoint();
  busy_ = false;
  if (!read) return;
  QDialog::accept();
}
