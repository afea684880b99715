// The properties of a shapefile background (template 363, "シェープファイルのプロパティ", OK
// only): the rows of the user layer's properties, with the shape type "name [number]" in
// 1127 "シェープタイプ" in place of the text count. It only shows facts.
#pragma once

#include <QDialog>

class Shp;

class CShpPropDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 363;

  CShpPropDlg(QWidget* parent, const Shp& layer);
};
