/*
 * Fills the controls of the dialog from an Exif record and writes them back when the user
 * confirms. The constructor takes one set of values from the record and builds the controls with
 * it; from then on the controls alone hold the state. OnOk gathers them again through Values(),
 * has them checked, and only then changes the record, so a cancelled dialog leaves it as it was.
 */
#include "fielddata/ui/CExifEditDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "common/Messages.h"
#include "draw/controls/ui/DialogParts.h"
#include "fielddata/ExifInfo.h"
#include "fielddata/ui/CExifListDlg.h"

namespace {

constexpr const char* kTitle = "Exif情報の編集";
constexpr int kPhotoSide = 160;

// The object name is the control's number as text, so a control can be looked up by the constants
// of the header.
QLineEdit* NumberedEdit(int id, const std::string& text, QWidget* parent) {
  auto* edit = new QLineEdit(FromUtf8(text), parent);
  edit->setObjectName(Number(id));
  return edit;
}

}  // namespace

CExifEditDlg::CExifEditDlg(ExifInfo& record, const Ras& raster, QWidget* parent)
    : QDialog(parent), record_(record) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(kTitle));
  const ExifEditValues v = ExifEditValuesFrom(record);

  auto* grid = new QGridLayout;
  int row = 0;
  // Labels go in column 0, fields in column 1, units in column 2. The lambda advances the shared
  // row counter: the four texts take rows 0 to 3, and the shooting time, placed by hand below,
  // takes row 4 and must advance the counter itself.
  auto addRow = [&](const char* label, QWidget* field, QWidget* after = nullptr) {
    grid->addWidget(new QLabel(FromUtf8(label), this), row, 0);
    grid->addWidget(field, row, 1);
    if (after != nullptr) grid->addWidget(after, row, 2);
    ++row;
  };
  title_ = NumberedEdit(kTitleEdit, v.title, this);
  model_ = NumberedEdit(kModelEdit, v.model, this);
  photographer_ = NumberedEdit(kPhotographerEdit, v.photographer, this);
  editor_ = NumberedEdit(kEditorEdit, v.editor, this);
  addRow("タイトル", title_);
  addRow("機種", model_);
  addRow("撮影著作権", photographer_);
  addRow("編集著作権", editor_);

  shooting_ = new QCheckBox(FromUtf8("撮影日時"), this);
  shooting_->setObjectName(Number(kShootingCheck));
  date_ = new QDateEdit(this);
  date_->setObjectName(Number(kDatePicker));
  date_->setDisplayFormat("yyyy/MM/dd");
  time_ = new QTimeEdit(this);
  time_->setObjectName(Number(kTimePicker));
  time_->setDisplayFormat("HH:mm:ss");
  // Without a shooting time the pickers keep Qt's own initial date and time, which Values() still
  // returns; shootingTimeOn tells whether they count.
  if (v.shootingTimeOn) {
    date_->setDate(QDate(v.year, v.month, v.day));
    time_->setTime(QTime(v.hour, v.minute, v.second));
  }
  shooting_->setChecked(v.shootingTimeOn);
  date_->setEnabled(v.shootingTimeOn);
  time_->setEnabled(v.shootingTimeOn);
  auto* when = new QHBoxLayout;
  when->addWidget(date_);
  when->addWidget(time_);
  grid->addWidget(shooting_, row, 0);
  grid->addLayout(when, row, 1, 1, 2);
  ++row;

  altitude_ = NumberedEdit(kAltitudeEdit, v.altitude, this);
  addRow("高度", altitude_, new QLabel(FromUtf8("メートル"), this));
  direction_ = NumberedEdit(kDirectionEdit, v.direction, this);
  addRow("撮影方向", direction_, new QLabel(FromUtf8("度（0～359）"), this));
  reference_ = new QComboBox(this);
  reference_->setObjectName(Number(kReferenceCombo));
  // The entry's index is the directionRef value, 0 for the first and 1 for the second, so the
  // order of these two calls must stay.
  reference_->addItem(FromUtf8("真方位"));
  reference_->addItem(FromUtf8("磁気方位"));
  reference_->setCurrentIndex(v.directionRef);
  reference_->setEnabled(v.directionRefEnabled);
  addRow("撮影方向の基準", reference_);

  photo_ = new PhotoThumbnail(raster, this);
  photo_->setObjectName(Number(kPhoto));
  photo_->setMinimumSize(kPhotoSide, kPhotoSide);

  auto* box = new QDialogButtonBox(this);
  QPushButton* ok = box->addButton(FromUtf8("Exif 書き込み"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  QPushButton* cancel = box->addButton(FromUtf8("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("2");

  auto* top = new QHBoxLayout;
  top->addLayout(grid, 1);
  top->addWidget(photo_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(box);

  // Connected after the controls are filled, so the initial enabled states come from the record's
  // values and not from these handlers.
  connect(shooting_, &QCheckBox::toggled, this, [this](bool on) {
    date_->setEnabled(on);
    time_->setEnabled(on);
  });
  connect(direction_, &QLineEdit::textChanged, this,
          [this](const QString& text) { reference_->setEnabled(!text.isEmpty()); });
  // OK leads to OnOk and not straight to accept(), so that refused values can keep the dialog
  // open.
  connect(ok, &QPushButton::clicked, this, &CExifEditDlg::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

ExifEditValues CExifEditDlg::Values() const {
  ExifEditValues v;
  v.title = title_->text().toStdString();
  v.model = model_->text().toStdString();
  v.photographer = photographer_->text().toStdString();
  v.editor = editor_->text().toStdString();
  v.shootingTimeOn = shooting_->isChecked();
  const QDate d = date_->date();
  const QTime t = time_->time();
  v.year = d.year();
  v.month = d.month();
  v.day = d.day();
  v.hour = t.hour();
  v.minute = t.minute();
  v.second = t.second();
  // Only altitude and direction lose surrounding blanks; the four texts above are passed on as
  // typed.
  v.altitude = altitude_->text().trimmed().toStdString();
  v.direction = direction_->text().trimmed().toStdString();
  v.directionRefEnabled = reference_->isEnabled();
  // A combo box without a current entry reports -1, which becomes 1, the second entry.
  v.directionRef = reference_->currentIndex() < 0 ? 1 : reference_->currentIndex();
  return v;
}

void CExifEditDlg::OnOk() {
  const ExifEditValues values = Values();
  // A returned text is the reason for refusal: it is shown, the record stays untouched and the
  // user can correct the input.
  if (const std::optional<std::string> refused = CheckExifEditValues(values)) {
    // Passed as an argument, so a percent sign in the text is not taken as a format.
    ShowWarning("%s", refused->c_str());
    return;
  }
  // The result is kept for the caller, which asks FullRewrite() once exec() has returned.
  fullRewrite_ = ApplyExifEditValues(record_, values);
  accept();
}
