/*
 * Builds the coordinate format dialog from one table, kCoordForms, whose positions serve as the
 * button ids and as the value handed back. The constructor lays out the first entries as plain
 * radio buttons and the rest as grid rows with examples, then checks the button for the form
 * passed in. Only accept() writes the choice back to form_, so GetForm() still gives the starting
 * value after a cancel.
 */
#include "draw/controls/ui/CCoordFormDlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "draw/controls/ui/DialogParts.h"

// The order is part of the dialog's value: button 1311 stands at index 3, so choosing it gives 3.
// Moving or inserting an entry changes what existing values mean.
const std::array<CoordFormChoice, kCoordFormCount> kCoordForms = {{
    {1301, "度単位", "", ""},
    {1302, "分単位", "", ""},
    {1303, "秒単位", "", ""},
    {1311, "コロン(:)区切り", "DD:MM:SS.SSS", "DDD:MM:SS.SSS"},
    {1312, "ピリオド(.)区切り", "DD.MM.SS.SSS", "DDD.MM.SS.SSS"},
    {1313, "半角(ﾟ'\")区切り", "DDﾟMM'SS.SSS\"", "DDDﾟMM'SS.SSS\""},
    {1314, "全角(°′″)区切り", "DD°MM′SS.SSS″", "DDD°MM′SS.SSS″"},
    {1315, "度分秒区切り", "DD度MM分SS.SSS秒", "DDD度MM分SS.SSS秒"},
    {1316, "区切りなし", "DDMMSS.SSS", "DDDMMSS.SSS"},
}};

namespace {

// Index of the first entry with examples; entries before it go into the plain column above the
// group box.
constexpr int kFirstDmsForm = 3;

}  // namespace

CCoordFormDlg::CCoordFormDlg(int form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("座標形式"));
  setFont(PointFont(kFaceUiGothic, 9));
  const QFont fixed = PixelFont(kFaceGothic, kExampleFontPixels);

  // The radio buttons end up under two parents, the dialog and the group box, and Qt's automatic
  // exclusivity covers only siblings. The group makes all of them exclude one another.
  forms_ = new QButtonGroup(this);
  auto* decimals = new QVBoxLayout;
  auto* dms = new QGroupBox(QStringLiteral("度分秒形式"), this);
  auto* grid = new QGridLayout(dms);
  grid->addWidget(new QLabel(QStringLiteral("（分、秒の整数部は2桁）"), dms), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("緯度"), dms), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("経度"), dms), 0, 2);
  for (int i = 0; i < kCoordFormCount; ++i) {
    const CoordFormChoice& choice = kCoordForms[static_cast<std::size_t>(i)];
    auto* button = new QRadioButton(QString::fromUtf8(choice.label), this);
    button->setObjectName(Number(choice.button));
    forms_->addButton(button, i);
    if (i < kFirstDmsForm) {
      decimals->addWidget(button);
      continue;
    }
    // Row 0 holds the headings, so index 3 goes to row 1 and index 8 to row 6; their latitude
    // labels are then numbered 1171 and 1176.
    const int row = i - kFirstDmsForm + 1;
    button->setFont(fixed);
    auto* latitude = new QLabel(QString::fromUtf8(choice.latitudeExample), dms);
    latitude->setObjectName(Number(kFirstLatitudeExample + row - 1));
    latitude->setFont(fixed);
    auto* longitude = new QLabel(QString::fromUtf8(choice.longitudeExample), dms);
    longitude->setObjectName(Number(kFirstLongitudeExample + row - 1));
    longitude->setFont(fixed);
    grid->addWidget(button, row, 0);
    grid->addWidget(latitude, row, 1);
    grid->addWidget(longitude, row, 2);
  }

  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  connect(ok, &QPushButton::clicked, this, &CCoordFormDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CCoordFormDlg::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(decimals);
  layout->addWidget(dms);
  layout->addLayout(buttons);

  // A form outside 0 to 8 has no button, so the dialog opens with nothing checked.
  if (QAbstractButton* current = forms_->button(form_)) current->setChecked(true);
}

void CCoordFormDlg::accept() {
  // checkedId() is -1 when nothing is checked; form_ then keeps the value given to the
  // constructor.
  if (forms_->checkedId() >= 0) form_ = forms_->checkedId();
  QDialog::accept();
}
