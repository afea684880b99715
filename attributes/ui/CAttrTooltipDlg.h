// The information tooltip settings (template 775, "情報ツールチップの設定"): per user layer,
// the seven rows of the tooltip, each a switch (check box "1021".."1027") and an item
// (drop-down "1231".."1237"); the layer list is "1238". There is no OK: every change is
// stored in the chosen layer at once.
#pragma once

#include <QDialog>

#include <array>
#include <vector>

#include "attributes/TooltipSettings.h"

class KivData;
class QCheckBox;
class QComboBox;

class CAttrTooltipDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 775;
  static constexpr int kFirstCheck = 1021;
  static constexpr int kFirstItemList = 1231;
  static constexpr int kLayerList = 1238;
  // The items every row offers, in list order.
  static constexpr std::array<const char*, 13> kItems = {
      "UserID", "タイトル", "キーワード", "登録日", "登録者", "内容", "画像ファイル",
      "リンクファイル", "備考", "更新日", "距離（線データ）", "面積（面データ）",
      "周長（面データ）"};

  // layers: the user layers in the document's order (group entries are left out here);
  // the edit layer is chosen first when it is among them.
  CAttrTooltipDlg(const std::vector<KivData*>& layers, const KivData* editLayer,
                  QWidget* parent = nullptr);

  void LoadLayerSettings();
  void StoreLayerSettings();

 private:
  KivData* CurrentLayer() const;

  std::vector<KivData*> layers_;
  QComboBox* layerList_ = nullptr;
  std::array<QCheckBox*, TooltipSettings::kRows> checks_{};
  std::array<QComboBox*, TooltipSettings::kRows> items_{};
  bool loading_ = false;
};
