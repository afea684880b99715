// The chooser of the kind of group to edit (template 306, "グループレイヤ"): five buttons,
// one per kind of group, each enabled while the document holds layers of that kind. A
// button ends the dialog with its group kind (30 to 34) as result; closing it otherwise
// gives 0 (QDialog::Rejected). Controls: "1071" user layers, "1072" shapefile
// backgrounds, "1073" DXF backgrounds, "1074" images of kind 50, "1075" images of kind 51.
#pragma once

#include <QDialog>

class CKivDoc;
class QPushButton;

class CLayerGroupMenuDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 306;
  static constexpr int kFirstButton = 1071;
  static constexpr int kButtonCount = 5;

  explicit CLayerGroupMenuDlg(CKivDoc& doc, QWidget* parent = nullptr);

  QPushButton* Button(int i) const { return buttons_[i]; }
  // True when the document holds layers that can form a group of kind (30 to 34).
  static bool HasLayersForKind(const CKivDoc& doc, int kind);

 private:
  QPushButton* buttons_[kButtonCount] = {};
};
