/*
 * Copies a DXF layer's facts into text once, while the dialog is built, by turning one table of
 * control number, label and text into read-only rows, so the form does not follow later changes of
 * the layer.
 */
#include "layers/ui/CDxfPropDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "draw/controls/ui/DialogParts.h"
#include "layers/dxf/Dxf.h"

namespace {

// Fixed notation with three decimals: (1.5, -2) gives "1.500 , -2.000". snprintf bounds the write,
// so a text longer than the buffer is cut short instead of running past its end.
QString Pair(const FPOINT& p) {
  char text[160];
  std::snprintf(text, sizeof text, "%.3f , %.3f", p.x, p.y);
  return QString::fromLatin1(text);
}

}  // namespace

CDxfPropDlg::CDxfPropDlg(QWidget* parent, const Dxf& layer) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("DXFのプロパティ"));
  setFont(PointFont(kFaceUiGothic, 9));
  const DxfContents& c = layer.Contents();
  const struct {
    int id;
    const char* label;
    QString text;
  } rows[] = {
      {1121, "", FromUtf8(layer.PathName())},
      {1122, "EXTMAX", Pair(c.extMax)},
      {1123, "EXTMIN", Pair(c.extMin)},
      {1124, "LIMMAX", Pair(c.limMax)},
      {1125, "LIMMIN", Pair(c.limMin)},
      {1126, "Line", QString::number(c.lineCount)},
      {1127, "PolyLine", QString::number(c.polylineCount)},
      {1128, "LWPolyLine", QString::number(c.lwPolylineCount)},
      {1129, "Text", QString::number(layer.GetTextCount())},
      {1130, "Circle", QString::number(layer.GetCircleCount())},
      {1131, "Arc", QString::number(layer.GetArcCount())},
  };
  auto* form = new QFormLayout;
  for (const auto& row : rows) {
    auto* edit = new QLineEdit(row.text, this);
    edit->setObjectName(Number(row.id));
    edit->setReadOnly(true);
    // The ids double as a width class: the path and the four points (1121 to 1125) need room for
    // long text, the counts from 1126 on do not.
    edit->setMinimumWidth(row.id <= 1125 ? 260 : 80);
    form->addRow(QString::fromUtf8(row.label), edit);
  }
  auto* buttons = new QDialogButtonBox(this);
  // The button box emits accepted for this button because of its AcceptRole; with another role the
  // connection below would not close the dialog.
  QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::AcceptRole);
  close->setObjectName(Number(1));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}
