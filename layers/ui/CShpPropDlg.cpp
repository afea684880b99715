/*
 * Builds the dialog in one constructor: it composes a type text such as "name [5]" and passes it
 * with the layer to FillVectorProperties.
 */
#include "layers/ui/CShpPropDlg.h"

#include "draw/controls/ui/DialogParts.h"
#include "layers/shp/Shp.h"
#include "layers/ui/CGenPropDlg.h"

CShpPropDlg::CShpPropDlg(QWidget* parent, const Shp& layer) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("シェープファイルのプロパティ"));
  const QString type =
      QStringLiteral("%1 [%2]").arg(FromUtf8(layer.GetShapeTypeName())).arg(layer.ShapeType());
  FillVectorProperties(*this, layer, "シェープタイプ", type);
}
