// The raster open menu (dialog 353, "ラスタ地図を開く") and the raster close menu (dialog 354,
// "ラスタ地図を閉じる": the kinds whose image list is empty greyed; its last button stands for
// every map image the user places, whatever way it was opened, and gives kind 51).
#pragma once

#include "basemaps/ui/CBakKindMenuDlg.h"

class CBakRasOpenMenuDlg : public CBakKindMenuDlg {
 public:
  static constexpr int kTemplateId = 353;
  static const Button kButtons[9];

  explicit CBakRasOpenMenuDlg(QWidget* parent = nullptr);
};

class CBakRasCloseMenuDlg : public CBakKindMenuDlg {
 public:
  static constexpr int kTemplateId = 354;
  static const Button kButtons[6];

  explicit CBakRasCloseMenuDlg(const KindEnabled& isOpen, QWidget* parent = nullptr);
};
