// The properties of a DXF background (template 364, "DXFのプロパティ", "閉じる" only): the
// path, the four header points exactly as the file gave them (whatever the conversions did
// to the drawing since), the LINE, POLYLINE and LWPOLYLINE entities read, and the text,
// circle and arc records. It only shows facts.
#pragma once

#include <QDialog>

class Dxf;

class CDxfPropDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 364;

  CDxfPropDlg(QWidget* parent, const Dxf& layer);
};
