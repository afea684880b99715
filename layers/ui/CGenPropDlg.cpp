/*
 * Builds a read-only form of a vector layer's path, corners and counts in a function that takes
 * any dialog, and uses it for the user layer's dialog with the text count as the last row.
 */
#include "layers/ui/CGenPropDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/CoordinateCodes.h"
#include "common/Dms.h"
#include "common/WebMercator.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/KivData.h"

namespace {

// Corners are shown to thousandths of a second.
constexpr int kCornerDecimals = 3;

}  // namespace

// Installs the dialog's top-level layout, so the dialog must not have one yet and this may run
// only once for it. The object name and the title are left to the caller.
void FillVectorProperties(QDialog& dialog, const KivData& layer, const char* lastLabel,
                          const QString& lastText) {
  dialog.setFont(PointFont(kFaceUiGothic, 9));
  FRECT extent = layer.Extent();
  // The corner texts are made from degrees, so a Web Mercator extent is converted before the rows
  // are built. Only the local copy changes; the layer keeps its own coordinates.
  if (layer.CoordinateKind() == kCoordWebMercator) {
    FRECT degrees;
    MercatorRectToLonLat(extent, degrees);
    extent = degrees;
  }
  // Read once because it decides two rows: with 3 polygons and 3 lines, 1125 shows 0 and 1126
  // shows 3; with no polygons, 1125 shows 3.
  const int polygons = layer.GetPolygonCount();
  const struct {
    int id;
    const char* label;
    QString text;
  } rows[] = {
      {1121, "", FromUtf8(layer.PathName())},
      {1122, "図郭右上", FromUtf8(FormatLatLonDmsXY(extent.xmax, extent.ymax, kCornerDecimals))},
      {1123, "図郭左下", FromUtf8(FormatLatLonDmsXY(extent.xmin, extent.ymin, kCornerDecimals))},
      {1124, "点", QString::number(layer.GetPointCount())},
      {1125, "線", QString::number(polygons > 0 ? 0 : layer.GetLineCount())},
      {1126, "面", QString::number(polygons)},
      {1127, lastLabel, lastText},
  };
  auto* form = new QFormLayout;
  for (const auto& row : rows) {
    auto* edit = new QLineEdit(row.text, &dialog);
    edit->setObjectName(Number(row.id));
    edit->setReadOnly(true);
    edit->setMinimumWidth(row.id <= 1123 ? 260 : 80);
    form->addRow(QString::fromUtf8(row.label), edit);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(Number(1));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

CGenPropDlg::CGenPropDlg(QWidget* parent, const KivData& layer) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("ユーザレイヤのプロパティ"));
  FillVectorProperties(*this, layer, "注記", QString::number(layer.GetTextCount()));
}
