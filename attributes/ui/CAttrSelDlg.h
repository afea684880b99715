// The target-layer prompt of the select commands (template 428, "対象レイヤの指定"): whether
// they act on the edit layer (button "1301", choice 0) or on all user layers ("1302",
// choice 1). OK "1", Cancel "2".
#pragma once

#include <QDialog>

class QRadioButton;

class CAttrSelDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 428;
  static constexpr int kEditLayerButton = 1301;
  static constexpr int kAllLayersButton = 1302;
  // The dialog opens with its top-left corner this far left of and below the pointer.
  static constexpr int kLeftOfPointer = 10;
  static constexpr int kBelowPointer = 16;

  // choice: the current selection target (0 edit layer, 1 all layers).
  explicit CAttrSelDlg(int choice, QWidget* parent = nullptr);

  // The choice, read by OK.
  int Choice() const { return choice_; }

 private:
  void OnOk();

  int choice_;
  QRadioButton* editLayer_ = nullptr;
  QRadioButton* allLayers_ = nullptr;
};
