// The common display settings of several user layers (template 753): shape and label
// shown, the two scale-control switches and the label text style. A check box whose
// setting differs among the layers starts undetermined and leaves each layer's own value
// until it is clicked. As in the dialog of one layer there is no OK button: every click is
// stored in each layer at once and each changed layer is repainted.
//
// Controls: 1021 "形状", 1022 "属性" (shown), 1023 "形状", 1024 "属性" (scale control),
// button 1071 "文字設定".
#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "layers/ui/DispDialogHooks.h"

class Gen;
class QCheckBox;
class QPushButton;

class CDispGenGrpDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 753;

  // title: the window title when given (the name of the group the layers come from).
  CDispGenGrpDlg(QWidget* parent, std::vector<Gen*> layers, std::optional<std::string> title,
                 DispDialogHooks hooks);

  // What a click on one of the four check boxes does.
  void Apply();
  // Button 1071: the text settings dialog over the first layer's label style; its changes
  // go to every layer.
  void OnTextStyle();

 private:
  std::vector<Gen*> layers_;
  DispDialogHooks hooks_;
  QCheckBox* checks_[4] = {};
  QPushButton* textStyle_ = nullptr;
};
