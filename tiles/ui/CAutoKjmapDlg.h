// The historical map dialog (594, "今昔マップ on the web"): one area of 47 (radio buttons
// 1301-1347) and up to ten of its periods (check boxes 1021-1030, captioned with the area's
// period labels). Period i is shown by historical slot i. OK writes every slot (shown, area,
// period) and marks what changed for the opening command: choosing another area reopens the
// checked periods in it and closes the others; with the same area only the periods whose box
// changed are marked.
#pragma once

#include <QDialog>

#include <array>

#include "tiles/TileManagers.h"

class KjmapLayer;
class QButtonGroup;
class QCheckBox;

// What a dialog did to a slot while it was open.
enum TileSlotChange : int {
  kTileSlotUnchanged = 0,
  kTileSlotOpened = 1,
  kTileSlotClosed = 2,
  kTileSlotChanged = 3,
};

class CAutoKjmapDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 594;
  static constexpr int kFirstAreaRadio = 1301;
  static constexpr int kFirstPeriodCheck = 1021;
  static constexpr const char* kNoPeriodMessage = "表示する時期を選択してください。";

  explicit CAutoKjmapDlg(const std::array<KjmapLayer*, kKjmapMaxPeriods>& periodSlots,
                         QWidget* parent = nullptr);

  const std::array<int, kKjmapMaxPeriods>& Marks() const { return marks_; }
  int ChosenArea() const { return area_; }
  // An area button: its periods shown, all unchecked.
  void OnArea(int area);
  void accept() override;
  QCheckBox* Period(int i) const { return periods_[static_cast<std::size_t>(i)]; }

 private:
  void ShowPeriods();

  std::array<KjmapLayer*, kKjmapMaxPeriods> slots_;
  std::array<int, kKjmapMaxPeriods> marks_{};
  std::array<QCheckBox*, kKjmapMaxPeriods> periods_{};
  QButtonGroup* areas_ = nullptr;
  int previousArea_ = -1;
  int area_ = -1;
  bool areaChanged_ = false;
};
