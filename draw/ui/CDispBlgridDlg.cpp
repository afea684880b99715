/*
 * Edits the graticule settings live. The constructor fills the controls from the drawer's setting
 * and then connects them; after that each change runs Apply, which builds a complete record from
 * the controls and the four stored limits and gives it to the drawer. The limits have no editable
 * control, so they live in member fields that SetCorner updates, either called directly or by
 * OnCorner after the entry dialog is accepted. reject sends the record saved at the opening down
 * the same path.
 */
#include "draw/ui/CDispBlgridDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/Dms.h"
#include "common/MercatorDisplay.h"
#include "common/WebMercator.h"
#include "draw/controls/ui/CCoordDlg.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/ui/OverlayDialogParts.h"

using namespace overlay_dialog;

namespace {
constexpr int kCornerDecimals = 2;
// The marker box of the entry dialog is hidden for values above 1.
constexpr int kNoMarker = 2;
constexpr double kMaxLatitude = 90.0;
}  // namespace

// drawer is read at once and used until the dialog closes, so it must not be null and must outlive
// the dialog. saved_ is declared before the four limits, and members are initialised in that
// order, so the limits can be copied from it.
CDispBlgridDlg::CDispBlgridDlg(QWidget* parent, BlDraw* drawer, std::function<void()> changed)
    : QDialog(parent),
      drawer_(drawer),
      changed_(std::move(changed)),
      saved_(drawer->Setting()),
      west_(saved_.west),
      south_(saved_.south),
      east_(saved_.east),
      north_(saved_.north) {
  setObjectName(QString::number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QStringLiteral("経緯線の表示設定"));

  show_ = MakeCheck(this, 1021, QStringLiteral("経緯線"));
  labels_ = MakeCheck(this, 1022, QStringLiteral("経緯線数値"));
  colour_ = MakeColour(this, 1073);
  style_ = MakeStyleList(this, 1281, ComboLineExt(), saved_.style);
  auto* intervalGroup = new QGroupBox(QStringLiteral("経緯線間隔"), this);
  automatic_ = MakeRadio(intervalGroup, 1301, QStringLiteral("自動"));
  fixed_ = MakeRadio(intervalGroup, 1302, QStringLiteral("固定"));
  auto* radios = new QButtonGroup(this);
  radios->addButton(automatic_);
  radios->addButton(fixed_);
  interval_ = new QComboBox(intervalGroup);
  interval_->setObjectName(QStringLiteral("1231"));
  // The rows follow kIntervalTexts, and the row number is what the record stores as its interval.
  for (const char* text : BlDraw::kIntervalTexts) interval_->addItem(QString::fromUtf8(text));
  auto* rangeGroup = new QGroupBox(QStringLiteral("表示範囲"), this);
  auto* northEast = new QPushButton(QStringLiteral("右上"), rangeGroup);
  northEast->setObjectName(QStringLiteral("1071"));
  auto* southWest = new QPushButton(QStringLiteral("左下"), rangeGroup);
  southWest->setObjectName(QStringLiteral("1072"));
  northEastText_ = new QLineEdit(rangeGroup);
  northEastText_->setObjectName(QStringLiteral("1121"));
  // Read-only, so the text never has to be parsed back; the limits come from the fields alone.
  northEastText_->setReadOnly(true);
  southWestText_ = new QLineEdit(rangeGroup);
  southWestText_->setObjectName(QStringLiteral("1122"));
  southWestText_->setReadOnly(true);

  // The values go in before the signals are connected below, so filling the controls applies
  // nothing.
  show_->setChecked(saved_.show != 0);
  labels_->setChecked(saved_.labels != 0);
  colour_->SetColour(static_cast<platform::Colour>(saved_.colour));
  // An interval from 0 to kIntervalCount - 1 is a row of the list. Anything else, such as -1,
  // means automatic and leaves the list without a chosen row.
  if (saved_.interval >= 0 && saved_.interval < BlDraw::kIntervalCount) {
    fixed_->setChecked(true);
    interval_->setCurrentIndex(saved_.interval);
  } else {
    automatic_->setChecked(true);
    interval_->setCurrentIndex(-1);
  }
  ShowCorners();
  EnableControls();

  auto* top = new QHBoxLayout;
  top->addWidget(show_);
  top->addWidget(labels_);
  top->addWidget(colour_);
  top->addWidget(style_);
  auto* intervalLayout = new QHBoxLayout(intervalGroup);
  intervalLayout->addWidget(automatic_);
  intervalLayout->addWidget(fixed_);
  intervalLayout->addWidget(interval_);
  auto* rangeLayout = new QGridLayout(rangeGroup);
  rangeLayout->addWidget(northEast, 0, 0);
  rangeLayout->addWidget(northEastText_, 0, 1);
  rangeLayout->addWidget(southWest, 1, 0);
  rangeLayout->addWidget(southWestText_, 1, 1);
  QHBoxLayout* buttons = OkCancelRow(this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(intervalGroup);
  layout->addWidget(rangeGroup);
  layout->addLayout(buttons);

  // The casts give the braced list one element type, as check boxes and radio buttons are
  // different classes.
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(show_),
                                  static_cast<QAbstractButton*>(labels_),
                                  static_cast<QAbstractButton*>(automatic_),
                                  static_cast<QAbstractButton*>(fixed_)}) {
    connect(button, &QAbstractButton::clicked, this, [this] { Apply(); });
  }
  connect(colour_, &ColorButton::ColourChanged, this, [this] { Apply(); });
  connect(style_, qOverload<int>(&QComboBox::activated), this, [this] { Apply(); });
  connect(interval_, qOverload<int>(&QComboBox::activated), this, [this] { Apply(); });
  connect(northEast, &QPushButton::clicked, this, [this] { OnCorner(true); });
  connect(southWest, &QPushButton::clicked, this, [this] { OnCorner(false); });
  PlaceAtCursor(this);
}

// Rebuilds both texts from the limit fields, so it has to run after each change to them. The
// formatter takes longitude before latitude.
void CDispBlgridDlg::ShowCorners() {
  northEastText_->setText(QString::fromStdString(FormatLatLonDmsXY(east_, north_, kCornerDecimals)));
  southWestText_->setText(QString::fromStdString(FormatLatLonDmsXY(west_, south_, kCornerDecimals)));
}

// Disabling a control does not clear it: the label check and the interval row keep their values
// and count again once the control is enabled.
void CDispBlgridDlg::EnableControls() {
  labels_->setEnabled(show_->isChecked());
  interval_->setEnabled(fixed_->isChecked());
}

// Fills the whole record each time, so the controls and the limit fields must all be loaded before
// the first call.
void CDispBlgridDlg::Apply() {
  EnableControls();
  BlGridSetting record;
  record.show = show_->isChecked() ? 1 : 0;
  record.labels = labels_->isChecked() ? 1 : 0;
  record.west = west_;
  record.south = south_;
  record.east = east_;
  record.north = north_;
  // With "固定" and row 2 the record gets 2. With "自動" it gets -1, even if the list still shows row
  // 2.
  record.interval = fixed_->isChecked() ? interval_->currentIndex() : -1;
  // A fixed interval without a chosen row stays automatic.
  if (record.interval < 0) record.interval = -1;
  record.colour = static_cast<std::int32_t>(colour_->GetColour());
  record.style = SelectedStyle(style_);
  // The callback may be empty, and it runs only when the drawer reports a change.
  if (drawer_->SetSetting(record) && changed_) changed_();
}

void CDispBlgridDlg::SetCorner(bool northEast, const FPOINT& point) {
  // Outside the Mercator display a latitude of 95 becomes 90. In it, ClampMercatorLat sets the
  // limit instead.
  const double lat = MercatorDisplayFlag() ? ClampMercatorLat(point.y)
                                           : std::clamp(point.y, -kMaxLatitude, kMaxLatitude);
  if (northEast) {
    east_ = point.x;
    north_ = lat;
  } else {
    west_ = point.x;
    south_ = lat;
  }
  // The text shows the latitude after limiting, which may differ from the one entered.
  ShowCorners();
  Apply();
}

// Opens the entry dialog on the corner as it stands. If it is not accepted, both the corner and
// the remembered decimal choice stay as they were.
void CDispBlgridDlg::OnCorner(bool northEast) {
  const FPOINT corner = northEast ? FPOINT{east_, north_} : FPOINT{west_, south_};
  CCoordDlg entry(northEast ? "右上座標" : "左下座標", corner, decimalEntry_, kNoMarker, this);
  if (entry.exec() != QDialog::Accepted) return;
  decimalEntry_ = entry.GetDecimal();
  SetCorner(northEast, entry.GetPoint());
}

// saved_ holds the limits too, so one call undoes corner changes together with those of the
// controls.
void CDispBlgridDlg::reject() {
  if (drawer_->SetSetting(saved_) && changed_) changed_();
  QDialog::reject();
}
