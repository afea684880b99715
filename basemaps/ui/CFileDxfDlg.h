// The choice of how DXF backgrounds are picked (template 317, "DXFファイルの選択"): by file
// name (the OK result 1) or on the map (the cancel result 2). It has no cancel button:
// closing it counts as picking on the map. A frame explains which drawings can be picked
// on the map: quarter sheets of the 1:2500 national base map in metres on JGD2011.
#pragma once

#include <QDialog>

class CFileDxfDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 317;
  static constexpr int kByFileName = 1;
  static constexpr int kOnMap = 2;

  explicit CFileDxfDlg(QWidget* parent = nullptr);

  void reject() override { done(kOnMap); }
};
