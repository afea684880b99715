// CDispSalDlg (template 763, "数値地図25000"): the switches of the Digital Map 25000
// background. Every click applies at once: a copy of the current record with the twelve
// switches from the boxes goes back to the document, which keeps it when it differs. The
// rest of the record (the relief above all) passes through unchanged. "段彩の設定" runs
// the relief dialog of the mesh elevation and is enabled only while the mesh is shown.
// There is no OK or Cancel: the dialog closes with its caption's close box.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "basemaps/sal/SalBackground.h"

class QCheckBox;
class QPushButton;

struct SalDispTarget {
  std::function<SalDispSetting()> get;              // the current record
  std::function<void(const SalDispSetting&)> set;   // hands a changed copy back
  std::function<void()> runRelief;                  // the relief dialog (none: nothing)
};

class CDispSalDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 763;
  static constexpr int kFirstBox = 1021;
  static constexpr int kBoxes = 12;
  static constexpr int kReliefButton = 1071;
  // The switch of box kFirstBox + i.
  static constexpr std::array<int, kBoxes> kSwitchOfBox = {0, 1, 2, 3, 6, 4, 5, 7, 8, 9, 10, 11};

  explicit CDispSalDlg(SalDispTarget target, QWidget* parent = nullptr);

  void OnSwitchClicked();
  void OnReliefSettings();

 private:
  SalDispTarget target_;
  std::array<QCheckBox*, kBoxes> boxes_{};
  QPushButton* relief_ = nullptr;
};
