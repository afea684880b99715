// The elevation menus: open (dialog 355, "標高メッシュを開く"), close (dialog 356,
// "標高メッシュを閉じる", the kinds that are not open greyed) and the background save menu
// (dialog 357, "背景地図を名前を付けて保存": the fundamental-data kinds and the mesh kinds,
// those that are not open greyed). Each ends with the chosen data kind, or the cancel result.
#pragma once

#include "basemaps/ui/CBakKindMenuDlg.h"

class CBakDemOpenMenuDlg : public CBakKindMenuDlg {
 public:
  static constexpr int kTemplateId = 355;
  static const Button kButtons[13];
  explicit CBakDemOpenMenuDlg(QWidget* parent = nullptr);
};

class CBakDemCloseMenuDlg : public CBakKindMenuDlg {
 public:
  static constexpr int kTemplateId = 356;
  static const Button kButtons[12];
  explicit CBakDemCloseMenuDlg(const KindEnabled& isOpen, QWidget* parent = nullptr);
};

class CBakSaveMenuDlg : public CBakKindMenuDlg {
 public:
  static constexpr int kTemplateId = 357;
  static const Button kButtons[13];
  explicit CBakSaveMenuDlg(const KindEnabled& isOpen, QWidget* parent = nullptr);
};
