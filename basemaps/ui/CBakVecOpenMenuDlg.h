// The vector open menu (dialog 351, "ベクタ地図を開く") and the vector close menu (dialog
// 352, "ベクタ地図を閉じる", the same kinds without the converted file, the kinds that are
// not open greyed).
#pragma once

#include "basemaps/ui/CBakKindMenuDlg.h"

class CBakVecOpenMenuDlg : public CBakKindMenuDlg {
 public:
  static constexpr int kTemplateId = 351;
  // The buttons in their order on the dialog.
  static const Button kButtons[11];

  explicit CBakVecOpenMenuDlg(QWidget* parent = nullptr);
};

class CBakVecCloseMenuDlg : public CBakKindMenuDlg {
 public:
  static constexpr int kTemplateId = 352;
  static const Button kButtons[10];

  // isOpen tells which kinds hold a background; the others are greyed.
  explicit CBakVecCloseMenuDlg(const KindEnabled& isOpen, QWidget* parent = nullptr);
};
