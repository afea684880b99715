// CDispKkdDlg: the display dialog of the Digital Map 2500 background (template 762): one
// check box per switch of the background's KkdDispSetting (1021 + switch), the layers on
// the left and their names beside them. It has no OK or Cancel: every click takes the
// document's current record, sets the switches from the boxes and hands the copy back,
// which redraws only when something differs. The close box ends it.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "basemaps/kkd/KkdDispSetting.h"

class QCheckBox;

struct KkdDispTarget {
  std::function<KkdDispSetting()> get;             // the current record
  std::function<void(const KkdDispSetting&)> set;  // hands a changed copy back
};

class CDispKkdDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 762;
  static constexpr int kFirstBox = 1021;

  explicit CDispKkdDlg(KkdDispTarget target, QWidget* parent = nullptr);

  void OnSwitchClicked();

 private:
  KkdDispTarget target_;
  std::array<QCheckBox*, KkdDispSetting::kSwitchCount> boxes_{};
};
