/*
 * Builds four modal-style dialogs in code and turns their typed text into checked values. The
 * first writes its results through the caller's references, and only once everything has passed.
 * The rotation and zoom dialogs change the image they were given while still open: the preview
 * button applies the typed value and remembers it, and OK applies again only if the value has
 * changed since. The last one just reports which radio button is checked. Shared helpers create
 * the numbered controls and wire the button box.
 */
#include "raster/ui/ImageAlignDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

#include "common/Messages.h"
#include "draw/controls/ui/DialogParts.h"
#include "raster/ImgMap.h"

namespace {

// The limits in these two messages are written out as text, so they must be changed together with
// kMinScale, kMaxScale, kMinDpi and kMaxDpi.
constexpr const char* kScaleRange = "縮尺は、10以上500,000以下で指定して下さい。";
constexpr const char* kDpiRange = "dpiは、10以上4000以下で指定して下さい。";
constexpr const char* kNoZone = "系番号を指定して下さい。";
// The 1 here is the percentage as typed; after the division by 100 it is kMinFactor, 0.01.
constexpr const char* kFactorTooSmall = "1 以上の数を入力して下さい。";

// The leading number of a text, as the C library reads it: 0 when there is none.
long IntegerOf(const QLineEdit* edit) { return std::strtol(edit->text().toUtf8().constData(), nullptr, 10); }
// The same reading with a fraction: "12.5" gives 12.5 here but 12 from IntegerOf. The decimal mark
// follows the C locale in force.
double NumberOf(const QLineEdit* edit) { return std::strtod(edit->text().toUtf8().constData(), nullptr); }

QLineEdit* NumberedEdit(const QString& text, int id, QWidget* parent) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(Number(id));
  return edit;
}

QRadioButton* NumberedRadio(const char* text, int id, QWidget* parent) {
  auto* radio = new QRadioButton(QString::fromUtf8(text), parent);
  radio->setObjectName(Number(id));
  return radio;
}

// OK, "ｷｬﾝｾﾙ" and, when given, the preview button 1071.
QDialogButtonBox* Buttons(QDialog* dialog, QPushButton** preview) {
  auto* box = new QDialogButtonBox(dialog);
  QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  ok->setDefault(true);
  box->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole)->setObjectName("2");
  // With ActionRole the preview button triggers neither accepted nor rejected, so the dialog stays
  // open and the caller has to connect its clicked signal.
  if (preview != nullptr) {
    *preview = box->addButton(QStringLiteral("プレビュー"), QDialogButtonBox::ActionRole);
    (*preview)->setObjectName("1071");
  }
  // QDialog::accept is virtual, so connecting the base member still runs the checks in a derived
  // dialog's override.
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

// The smallest rectangle holding both: x ranges 0 to 10 and 5 to 20 give 0 to 20. Any gap between
// the two is included as well.
FRECT Union(const FRECT& a, const FRECT& b) {
  return FRECT{std::min(a.xmin, b.xmin), std::min(a.ymin, b.ymin), std::max(a.xmax, b.xmax),
               std::max(a.ymax, b.ymax)};
}

}  // namespace

// --- CImageScaleDlg --------------------------------------------------------------------------

CImageScaleDlg::CImageScaleDlg(QWidget* parent, int& scale, int& dpi, int& coordSystem, int& zone)
    : QDialog(parent), scale_(scale), dpi_(dpi), coordSystem_(coordSystem), zone_(zone) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("画像の縮尺と解像度"));
  setFont(PointFont(kFaceUiGothic, 9));
  auto* grid = new QGridLayout;
  scaleEdit_ = NumberedEdit(QString::number(scale), 1121, this);
  dpiEdit_ = NumberedEdit(QString::number(dpi), 1122, this);
  grid->addWidget(new QLabel(QStringLiteral("縮尺"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("1 ："), this), 0, 1);
  grid->addWidget(scaleEdit_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("解像度"), this), 1, 0);
  grid->addWidget(dpiEdit_, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("dpi"), this), 1, 3);

  auto* system = new QGroupBox(QStringLiteral("画像の座標系"), this);
  auto* systemLayout = new QHBoxLayout(system);
  // The two radio buttons exclude each other because they share the group box as parent.
  QRadioButton* geographic = NumberedRadio("経緯度", 1301, system);
  plane_ = NumberedRadio("平面直角座標系", 1302, system);
  zones_ = new QComboBox(system);
  zones_->setObjectName("1231");
  for (int z = 1; z <= kZones; ++z) zones_->addItem(QString::number(z));
  // Index 0 is zone 1, so zone 9 selects index 8. A zone outside 1 to kZones selects nothing,
  // which accept() then refuses for a plane system.
  zones_->setCurrentIndex(zone >= 1 && zone <= kZones ? zone - 1 : -1);
  (coordSystem == 1 ? plane_ : geographic)->setChecked(true);
  systemLayout->addWidget(geographic);
  systemLayout->addWidget(plane_);
  systemLayout->addWidget(zones_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(system);
  layout->addWidget(OkCancelButtons(this));
}

// Each failed check warns and returns before QDialog::accept, so the dialog stays open and the
// caller's variables keep their old values.
void CImageScaleDlg::accept() {
  // The range is tested on the long, before the cast to int. Empty or non-numeric text reads as 0
  // and falls below the minimum; a number too big for long is clamped by strtol and fails the
  // maximum.
  const long scale = IntegerOf(scaleEdit_);
  if (scale < kMinScale || scale > kMaxScale) {
    ShowWarning("%s", kScaleRange);
    return;
  }
  const long dpi = IntegerOf(dpiEdit_);
  if (dpi < kMinDpi || dpi > kMaxDpi) {
    ShowWarning("%s", kDpiRange);
    return;
  }
  const bool plane = plane_->isChecked();
  if (plane && zones_->currentIndex() < 0) {
    ShowWarning("%s", kNoZone);
    return;
  }
  scale_ = static_cast<int>(scale);
  dpi_ = static_cast<int>(dpi);
  coordSystem_ = plane ? 1 : 0;
  // The zone is written for geographic images too. With nothing selected the index is -1, which
  // gives 0, the value for no zone.
  zone_ = zones_->currentIndex() + 1;
  QDialog::accept();
}

// --- CImageRotDlg ------------------------------------------------------------------------------

CImageRotDlg::CImageRotDlg(QWidget* parent, ImgMap& image, ImageRedraw redraw)
    : QDialog(parent), image_(image), redraw_(std::move(redraw)) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("画像の回転"));
  setFont(PointFont(kFaceUiGothic, 9));
  angle_ = NumberedEdit(QStringLiteral("0"), 1121, this);
  clockwise_ = NumberedRadio("時計回り", 1301, this);
  QRadioButton* counter = NumberedRadio("反時計回り", 1302, this);
  clockwise_->setChecked(true);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("角度"), this));
  row->addWidget(angle_);
  row->addWidget(new QLabel(QStringLiteral("度"), this));
  auto* way = new QHBoxLayout;
  way->addWidget(clockwise_);
  way->addWidget(counter);
  QPushButton* preview = nullptr;
  QDialogButtonBox* buttons = Buttons(this, &preview);
  connect(preview, &QPushButton::clicked, this, &CImageRotDlg::OnPreview);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(way);
  layout->addWidget(buttons);
  move(QCursor::pos());
}

// The sign combines with the direction: 30 counter-clockwise gives -30, and a typed -30
// counter-clockwise gives 30.
double CImageRotDlg::TypedAngle() const {
  const double a = NumberOf(angle_);
  return clockwise_->isChecked() ? a : -a;
}

void CImageRotDlg::Apply(double degrees) {
  // The extent has to be read before the image turns; otherwise the area it leaves would be
  // missing from the repaint.
  const FRECT before = image_.Extent();
  // Rotate is passed radians: 90 degrees becomes pi/2.
  image_.Rotate(degrees * M_PI / 180.0);
  // An empty callback is skipped, since calling an empty std::function throws.
  if (redraw_) redraw_(Union(before, image_.Extent()));
}

void CImageRotDlg::OnPreview() {
  previewed_ = TypedAngle();
  Apply(previewed_);
}

void CImageRotDlg::accept() {
  const double angle = TypedAngle();
  // previewed_ starts at 0, so OK on an untouched dialog turns nothing. After a preview of 30,
  // typing 0 differs from 30 and Apply(0) undoes the preview.
  if (angle != previewed_) Apply(angle);
  previewed_ = angle;
  QDialog::accept();
}

// --- CImageZoomDlg -----------------------------------------------------------------------------

CImageZoomDlg::CImageZoomDlg(QWidget* parent, ImgMap& image, ImageRedraw redraw)
    : QDialog(parent), image_(image), redraw_(std::move(redraw)) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("画像の拡大・縮小"));
  setFont(PointFont(kFaceUiGothic, 9));
  fixed_ = new QCheckBox(QStringLiteral("アスペクト比を固定"), this);
  fixed_->setObjectName("1021");
  fixed_->setChecked(true);
  width_ = NumberedEdit(QStringLiteral("100"), 1121, this);
  height_ = NumberedEdit(QStringLiteral("100"), 1122, this);
  // Set by hand because the box was checked before its toggled signal was connected.
  height_->setEnabled(false);
  // While the ratio is fixed, the height follows the width at every change, so ReadFactors can
  // read both edits without looking at the check box.
  connect(width_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (fixed_->isChecked()) height_->setText(text);
  });
  connect(fixed_, &QCheckBox::toggled, this, [this](bool on) { height_->setEnabled(!on); });
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("幅"), this), 0, 0);
  grid->addWidget(width_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("%"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("高さ"), this), 1, 0);
  grid->addWidget(height_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("%"), this), 1, 2);
  QPushButton* preview = nullptr;
  QDialogButtonBox* buttons = Buttons(this, &preview);
  connect(preview, &QPushButton::clicked, this, &CImageZoomDlg::OnPreview);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fixed_);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  move(QCursor::pos());
}

// Percentages become factors, 150 giving 1.5. The width is checked first, so at most one warning
// appears per call. On false, sx and sy may already hold rejected values and must not be used.
bool CImageZoomDlg::ReadFactors(double& sx, double& sy) {
  sx = NumberOf(width_) / 100.0;
  if (sx < kMinFactor) {
    ShowWarning("%s", kFactorTooSmall);
    width_->setFocus();
    return false;
  }
  sy = NumberOf(height_) / 100.0;
  if (sy < kMinFactor) {
    ShowWarning("%s", kFactorTooSmall);
    height_->setFocus();
    return false;
  }
  return true;
}

void CImageZoomDlg::Apply(double sx, double sy) {
  // Taken before the zoom, so that shrinking the image also repaints the margin it gives up.
  const FRECT before = image_.Extent();
  image_.Zoom(sx, sy);
  if (redraw_) redraw_(Union(before, image_.Extent()));
}

void CImageZoomDlg::OnPreview() {
  double sx = 0.0;
  double sy = 0.0;
  // Rejected input leaves the image and the remembered factors as they were.
  if (!ReadFactors(sx, sy)) return;
  Apply(sx, sy);
  previewedX_ = sx;
  previewedY_ = sy;
}

void CImageZoomDlg::accept() {
  double sx = 0.0;
  double sy = 0.0;
  if (!ReadFactors(sx, sy)) return;
  // The remembered factors start at 1.0, so OK with the initial 100 % changes nothing. Exact
  // comparison works here because the same text converts to the same double. Going back to 100
  // after a preview of 150 applies 1.0 and so restores the size.
  if (sx != previewedX_ || sy != previewedY_) {
    Apply(sx, sy);
    previewedX_ = sx;
    previewedY_ = sy;
  }
  QDialog::accept();
}

// --- CImageAspectDlg ---------------------------------------------------------------------------

CImageAspectDlg::CImageAspectDlg(QWidget* parent, int mode) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("拡大・縮小"));
  setFont(PointFont(kFaceUiGothic, 9));
  modes_ = new QButtonGroup(this);
  auto* layout = new QVBoxLayout(this);
  // The order must match kUniform, kWidthFixed and kHeightFixed: the array index becomes the
  // button id that Mode() returns.
  const char* texts[] = {"縦横比を固定", "幅を固定", "高さを固定"};
  for (int i = 0; i < 3; ++i) {
    QRadioButton* radio = NumberedRadio(texts[i], 1301 + i, this);
    modes_->addButton(radio, i);
    layout->addWidget(radio);
  }
  // A mode outside 0 to 2 falls back to kUniform, so one button starts checked.
  CheckButtonAt(modes_, mode >= kUniform && mode <= kHeightFixed ? mode : kUniform);
  layout->addWidget(new QLabel(QStringLiteral("Ctrlキーを押しながら右クリックすると、"), this));
  layout->addWidget(new QLabel(QStringLiteral("このダイアログを表示できます。"), this));
  layout->addWidget(Buttons(this, nullptr));
}

// checkedId() is -1 when no button is checked; the maximum turns that into kUniform.
int CImageAspectDlg::Mode() const { return std::max(modes_->checkedId(), kUniform); }
