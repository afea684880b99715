/*
 * Turns an existing circle request into controls, lets the user edit them and copies the entries
 * back once they pass a check. The constructor fills the controls, then sets the centre text and
 * the enabled state itself, since no signal has fired yet. After that the mode buttons lead to
 * EnableRadius, the change button to ChangeCentre, which writes to the request at once, and OK to
 * accept, which asks CheckValues before it stores anything. The request and the coordinate format
 * are held by reference, so both must outlive the dialog.
 */
#include "tools/CAddCircleDlg.h"

#include <QButtonGroup>
#include <QCursor>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/Dms.h"
#include "common/Messages.h"
#include "draw/controls/ui/CCoordDlg.h"
#include "platform/Dc.h"
#include "tools/CAddRectDlg.h"

namespace {

constexpr const char* kDialogFontFace = "MS UI Gothic";
constexpr int kDialogFontPoints = 9;
// Where the dialog opens: its top-left corner this far left of and below the mouse cursor.
constexpr int kCursorOffsetLeft = 16;
constexpr int kCursorOffsetDown = 16;
// The centre is shown to a thousandth of a second.
constexpr int kCentreDecimals = 3;
constexpr double kMetresPerKilometre = 1000.0;
// The coordinate dialog's marker value that hides its marker box.
constexpr int kCoordDialogNoMarker = 2;

// The control's number becomes its object name in decimal, so findChild() can look it up by that
// text. The label must be UTF-8.
QRadioButton* Radio(const char* text, int id, QWidget* parent) {
  auto* button = new QRadioButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::number(id));
  return button;
}

}  // namespace

CAddCircleDlg::CAddCircleDlg(CircleRequest& request, int& coordinateFormat,
                             std::function<void()> centreChanged, QWidget* parent)
    : QDialog(parent),
      request_(request),
      coordinateFormat_(coordinateFormat),
      centreChanged_(std::move(centreChanged)) {
  setObjectName(QString::number(kTemplateId));
  setFont(QFont(QString::fromStdString(platform::FontFamilyForFace(kDialogFontFace)),
                kDialogFontPoints));
  setWindowTitle(QStringLiteral("追加（等距離円）"));

  auto* centreBox = new QGroupBox(QStringLiteral("中心座標"), this);
  centreEdit_ = new QLineEdit(centreBox);
  centreEdit_->setObjectName(QString::number(kCentreEdit));
  centreEdit_->setReadOnly(true);
  auto* change = new QPushButton(QStringLiteral("変更"), centreBox);
  change->setObjectName(QString::number(kChangeCentre));
  auto* centreRow = new QHBoxLayout(centreBox);
  centreRow->addWidget(centreEdit_);
  centreRow->addWidget(change);

  auto* radiusBox = new QGroupBox(QStringLiteral("半径"), this);
  // All four radio buttons have radiusBox as their parent, and Qt makes sibling radio buttons
  // exclusive as one set. The two button groups split them, so that choosing a unit does not clear
  // the radius mode. The group ids are the request's own values, which lets accept() store
  // checkedId() without translation.
  modeGroup_ = new QButtonGroup(this);
  QRadioButton* onMap = Radio("図上で指定", kOnMapButton, radiusBox);
  QRadioButton* byNumber = Radio("数値で指定", kByNumberButton, radiusBox);
  modeGroup_->addButton(onMap, CircleRequest::kRadiusOnMap);
  modeGroup_->addButton(byNumber, CircleRequest::kRadiusByNumber);
  radiusEdit_ = new QLineEdit(QString::fromStdString(request_.radiusText), radiusBox);
  radiusEdit_->setObjectName(QString::number(kRadiusEdit));
  unitGroup_ = new QButtonGroup(this);
  metres_ = Radio("ｍ", kMetresButton, radiusBox);
  kilometres_ = Radio("km", kKilometresButton, radiusBox);
  unitGroup_->addButton(metres_, CircleRequest::kUnitMetres);
  unitGroup_->addButton(kilometres_, CircleRequest::kUnitKilometres);
  auto* radiusLayout = new QVBoxLayout(radiusBox);
  radiusLayout->addWidget(onMap);
  auto* numberRow = new QHBoxLayout;
  numberRow->addWidget(byNumber);
  numberRow->addWidget(radiusEdit_);
  numberRow->addWidget(metres_);
  numberRow->addWidget(kilometres_);
  radiusLayout->addLayout(numberRow);

  auto* countBox = new QGroupBox(QStringLiteral("補間点数"), this);
  countEdit_ = new QLineEdit(QString::number(request_.count), countBox);
  countEdit_->setObjectName(QString::number(kCountEdit));
  auto* countRow = new QHBoxLayout(countBox);
  countRow->addWidget(countEdit_);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(centreBox);
  layout->addWidget(radiusBox);
  layout->addWidget(countBox);
  layout->addLayout(buttons);

  // A mode other than by number selects the map button, and a unit other than kilometres selects
  // metres, so each group starts with one button checked and checkedId() has a valid answer.
  const bool byNumberMode = request_.radiusMode == CircleRequest::kRadiusByNumber;
  (byNumberMode ? byNumber : onMap)->setChecked(true);
  (request_.unit == CircleRequest::kUnitKilometres ? kilometres_ : metres_)->setChecked(true);
  ShowCentre();
  // setChecked() does not emit clicked(), so the first enabled state is set here, after the mode
  // button is checked.
  EnableRadius();
  if (byNumberMode) radiusEdit_->setFocus();

  connect(ok, &QPushButton::clicked, this, &CAddCircleDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CAddCircleDlg::reject);
  connect(change, &QPushButton::clicked, this, &CAddCircleDlg::ChangeCentre);
  connect(onMap, &QRadioButton::clicked, this, &CAddCircleDlg::EnableRadius);
  connect(byNumber, &QRadioButton::clicked, this, &CAddCircleDlg::EnableRadius);
}

int CAddCircleDlg::CheckValues(int radiusMode, const std::string& radiusText, int unit,
                               const std::string& countText) {
  if (radiusMode == CircleRequest::kRadiusByNumber) {
    double radius = LeadingDecimal(radiusText);
    // The limits are in metres, so kilometres are converted first: "9000" km becomes 9000000, the
    // upper limit, and passes, while "0.0005" km becomes 0.5 and is refused. Text without a number
    // reads as 0 and is refused too.
    if (unit == CircleRequest::kUnitKilometres) radius *= kMetresPerKilometre;
    if (!(radius >= kMinRadius && radius <= kMaxRadius)) return kRadiusEdit;
  }
  // The count is compared as long long, before it is narrowed to int. Decimals are cut off: "20.9"
  // reads as 20 and passes.
  const long long count = LeadingInteger(countText);
  if (count < kMinCount || count > kMaxCount) return kCountEdit;
  return 0;
}

void CAddCircleDlg::showEvent(QShowEvent* event) {
  // The move comes first because QDialog::showEvent() places a dialog by its parent only if it has
  // not been moved yet.
  move(QCursor::pos() + QPoint(-kCursorOffsetLeft, kCursorOffsetDown));
  QDialog::showEvent(event);
}

void CAddCircleDlg::EnableRadius() {
  const bool byNumber = modeGroup_->checkedId() == CircleRequest::kRadiusByNumber;
  radiusEdit_->setEnabled(byNumber);
  metres_->setEnabled(byNumber);
  kilometres_->setEnabled(byNumber);
}

void CAddCircleDlg::ShowCentre() {
  centreEdit_->setText(QString::fromStdString(FormatLatLonDms(request_.centre, kCentreDecimals)));
}

void CAddCircleDlg::ChangeCentre() {
  CCoordDlg dialog("中心座標", request_.centre, coordinateFormat_, kCoordDialogNoMarker, this);
  if (dialog.exec() != QDialog::Accepted) return;
  coordinateFormat_ = dialog.GetDecimal();
  request_.centre = dialog.GetPoint();
  // Runs after the new centre is stored, so the callback can read it from the request. Calling an
  // empty std::function would throw, hence the test.
  if (centreChanged_) centreChanged_();
  ShowCentre();
}

void CAddCircleDlg::accept() {
  const int mode = modeGroup_->checkedId();
  const int unit = unitGroup_->checkedId();
  const std::string radius = radiusEdit_->text().toStdString();
  const std::string count = countEdit_->text().toStdString();
  const int refused = CheckValues(mode, radius, unit, count);
  if (refused != 0) {
    ShowWarning("%s", refused == kRadiusEdit ? kRadiusMessage : kCountMessage);
    (refused == kRadiusEdit ? radiusEdit_ : countEdit_)->setFocus();
    return;
  }
  // In map mode the radius text was not checked, yet it is stored as typed. It comes back at the
  // next opening and is checked once the radius is given by number.
  request_.radiusText = radius;
  request_.radiusMode = mode;
  request_.unit = unit;
  // The cast cannot overflow, because CheckValues has limited the count to 20 to 4000.
  request_.count = static_cast<int>(LeadingInteger(count));
  QDialog::accept();
}
