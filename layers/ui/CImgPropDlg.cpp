/*
 * Shows a map image's facts and edits a working copy of its four corners, held in degrees from the
 * constructor until OK. A corner button runs the coordinate dialog and passes the result to
 * MoveCorner, which changes only the copy and its texts. accept checks the copy, puts it in the
 * layer's corner order, converts it back when the layer is in Web Mercator and stores it. Cancel
 * therefore leaves the layer as it was.
 */
#include "layers/ui/CImgPropDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/CoordinateCodes.h"
#include "common/DataKinds.h"
#include "common/Dms.h"
#include "common/WebMercator.h"
#include "draw/controls/ui/CCoordDlg.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/UiServices.h"
#include "raster/Ras.h"

namespace {

// Corners are shown to hundredths of a second.
constexpr int kCornerDecimals = 2;
// The marker box of the coordinate dialog is not offered here.
constexpr int kNoMarker = 2;

struct CornerControls {
  int edit;
  int button;
  const char* buttonText;
  const char* title;
};
// Indexed by the Corner enum, so the entries must stay in its order: top-left, top-right,
// bottom-left, bottom-right. The edit numbers do not run in that order.
constexpr CornerControls kCornerControls[4] = {
    {1126, 1071, "左上", "左上座標"},
    {1127, 1072, "右上", "右上座標"},
    {1125, 1073, "左下", "左下座標"},
    {1128, 1074, "右下", "右下座標"},
};

// The inverse step is in accept; both depend on the layer's coordinate kind, so degrees pass
// through unchanged for a layer that is not in Web Mercator.
FPOINT ToDegrees(const FPOINT& p, bool mercator) {
  if (!mercator) return p;
  FPOINT out;
  MercatorToLonLat(p, out);
  return out;
}

}  // namespace

// The default runner executes the coordinate dialog modally and reports whether it was accepted.
CImgPropDlg::CImgPropDlg(QWidget* parent, Ras& layer)
    : QDialog(parent), layer_(layer), runCoord_([](CCoordDlg& dialog) {
        return dialog.exec() == QDialog::Accepted;
      }) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  const bool mercator = layer_.CoordinateKind() == kCoordWebMercator;
  // A normalised image gets its corners from the extent, an aligned one from its stored corners.
  // The layer numbers its corners by its own constants, so they are matched by name and not copied
  // as an array.
  if (IsNormalised()) {
    setWindowTitle(QStringLiteral("地図画像（正規化処理済）のプロパティ"));
    const FRECT& e = layer_.Extent();
    corners_[kTopLeft] = {e.xmin, e.ymax};
    corners_[kTopRight] = {e.xmax, e.ymax};
    corners_[kBottomLeft] = {e.xmin, e.ymin};
    corners_[kBottomRight] = {e.xmax, e.ymin};
  } else {
    setWindowTitle(QStringLiteral("地図画像（画像位置合せ）のプロパティ"));
    const auto& c = layer_.Corners();
    corners_[kTopLeft] = c[kCornerUpperLeft];
    corners_[kTopRight] = c[kCornerUpperRight];
    corners_[kBottomLeft] = c[kCornerLowerLeft];
    corners_[kBottomRight] = c[kCornerLowerRight];
  }
  for (FPOINT& p : corners_) p = ToDegrees(p, mercator);

  auto* grid = new QGridLayout;
  auto addEdit = [this](int id, const QString& text) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(Number(id));
    edit->setReadOnly(true);
    return edit;
  };
  grid->addWidget(addEdit(1121, FromUtf8(layer_.PathName())), 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("図郭四隅"), this), 1, 0, 1, 2);
  // Grid rows 2 to 5 hold the corners. The edit has to be in cornerEdits_ before ShowCorner writes
  // to it.
  for (int c = 0; c < 4; ++c) {
    const CornerControls& controls = kCornerControls[c];
    QPushButton* button = NumberedButton(QString::fromUtf8(controls.buttonText), controls.button, this);
    // The two corners a normalised image derives from the others are not chosen.
    if (IsNormalised() && (c == kTopRight || c == kBottomLeft)) button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, [this, c] { OnCorner(static_cast<Corner>(c)); });
    cornerEdits_[c] = addEdit(controls.edit, QString());
    grid->addWidget(button, 2 + c, 0);
    grid->addWidget(cornerEdits_[c], 2 + c, 1);
    ShowCorner(static_cast<Corner>(c));
  }
  const CDib& bitmap = layer_.Bitmap();
  // Without a bitmap the size reads "0 x 0" and the depth 0; the bitmap is not asked for them.
  const bool hasBitmap = !bitmap.IsEmpty();
  const struct {
    int id;
    const char* label;
    QString text;
  } facts[] = {
      {1122, "Width × Height",
       QStringLiteral("%1 x %2").arg(hasBitmap ? bitmap.Width() : 0).arg(hasBitmap ? bitmap.Height() : 0)},
      {1123, "bits / pixel", QString::number(hasBitmap ? bitmap.BitsPerPixel() : 0)},
      {1124, "Resolution", FromUtf8(layer_.Resolution())},
  };
  // The first grid row below the four corners (2 + 3 = 5).
  int row = 6;
  for (const auto& fact : facts) {
    grid->addWidget(new QLabel(QString::fromUtf8(fact.label), this), row, 0);
    grid->addWidget(addEdit(fact.id, fact.text), row, 1);
    ++row;
  }
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole)->setObjectName("2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  cornerEdits_[0]->setMinimumWidth(260);
}

// Every kind but the aligned one counts as normalised, so an image of some other kind is also held
// to a rectangle.
bool CImgPropDlg::IsNormalised() const { return layer_.DataKind() != kDataKindAlignedImages; }

void CImgPropDlg::ShowCorner(Corner which) {
  cornerEdits_[which]->setText(FromUtf8(FormatLatLonDms(corners_[which], kCornerDecimals)));
}

// The number format chosen in the dialog is kept for the next corner, but only after OK; a
// cancelled dialog changes neither the format nor the corner.
void CImgPropDlg::OnCorner(Corner which) {
  CCoordDlg dialog(kCornerControls[which].title, corners_[which], coordFormat_, kNoMarker, this);
  if (!runCoord_(dialog)) return;
  coordFormat_ = dialog.GetDecimal();
  MoveCorner(which, dialog.GetPoint());
}

// No check is made here, so corners may pass through an invalid state while several are being
// moved; accept does the checking. For a normalised image with its bottom-right at (136, 35),
// moving the top-left to (134.5, 36.2) gives bottom-left (134.5, 35) and top-right (136, 36.2). A
// dependent corner passed in for such an image is overwritten at once by the derived value.
void CImgPropDlg::MoveCorner(Corner which, const FPOINT& point) {
  corners_[which] = point;
  ShowCorner(which);
  if (!IsNormalised()) return;
  corners_[kBottomLeft] = {corners_[kTopLeft].x, corners_[kBottomRight].y};
  corners_[kTopRight] = {corners_[kBottomRight].x, corners_[kTopLeft].y};
  ShowCorner(kBottomLeft);
  ShowCorner(kTopRight);
}

void CImgPropDlg::accept() {
  const FPOINT& tl = corners_[kTopLeft];
  const FPOINT& tr = corners_[kTopRight];
  const FPOINT& bl = corners_[kBottomLeft];
  const FPOINT& br = corners_[kBottomRight];
  // Both right corners must lie right of both left ones, and both top corners above both bottom
  // ones. A slight tilt passes: top-left (0, 10), top-right (10, 12), bottom-left (1, 0),
  // bottom-right (11, 2). The comparisons are strict, so an image of zero width or height is
  // refused.
  const bool sound = tr.x > tl.x && tr.x > bl.x && br.x > tl.x && br.x > bl.x &&
                     tl.y > bl.y && tl.y > br.y && tr.y > bl.y && tr.y > br.y;
  if (!sound) {
    platform::Ui().Warning("座標値が不正です。", true);
    return;
  }
  // A separate array in the layer's corner order; the conversion below works on it in place, so
  // corners_ stays in degrees.
  std::array<FPOINT, 4> points{};
  points[kCornerLowerLeft] = bl;
  points[kCornerUpperLeft] = tl;
  points[kCornerUpperRight] = tr;
  points[kCornerLowerRight] = br;
  if (layer_.CoordinateKind() == kCoordWebMercator) {
    LonLatArrayToMercator(points.data(), static_cast<std::ptrdiff_t>(points.size()));
  }
  // The corners and the extent (their bounding box) always move together.
  layer_.SetCorners(points);
  if (IsNormalised()) {
    layer_.AddEdits(1);
    layer_.ComputePixelScale();
  } else {
    layer_.AddEdits(4);  // one for each corner set
  }
  QDialog::accept();
}
