// The choice of a plane rectangular coordinate zone for data whose files do not state one:
// the prefectures with the zones used in each, and the state of the choice that the zone
// dialog (CZahyokeiDlg) shows and edits.
//
// Zones are numbered 1 to 19; the choice holds a zone index 0 to 18 (zone - 1), -1 while
// nothing is chosen. Picking a prefecture selects its main zone and narrows the zones that
// can be picked to those used in the prefecture.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/ProjGK.h"

struct PrefectureZones {
  const char* name;
  int mainZone;         // 1 to 19
  int otherZones[3];    // further zones used in the prefecture, 0 for none
};

inline constexpr int kPrefectureCount = 47;

// The prefectures in their usual order (Hokkaido first, Okinawa last); the position in this
// table is the position in the dialog's list.
const std::array<PrefectureZones, kPrefectureCount>& PrefectureZoneTable();

class PlaneZoneChoice {
 public:
  static constexpr int kNoZone = -1;
  // Shown when OK is pressed before a zone is chosen.
  static constexpr std::string_view kNoZoneMessage = "平面直角座標系の系番号を選択して下さい。";

  // Nothing chosen, every zone enabled, "same zone for the following files" off.
  PlaneZoneChoice() { enabled_.set(); }

  // -1, or 0 to 18 for zones 1 to 19.
  int zoneIndex() const { return zoneIndex_; }
  // Takes -1 or an index whose zone is enabled; anything else is ignored.
  void SetZoneIndex(int index);

  // The "same zone for the following files" check (0 or 1).
  int sameZoneForFollowing() const { return sameZone_; }
  void SetSameZoneForFollowing(int on) { sameZone_ = on ? 1 : 0; }

  // Selects a prefecture by its table position: the zone becomes its main zone and only
  // its zones stay enabled. A position outside the table changes nothing and gives false.
  bool SelectPrefecture(int index);

  // Whether the zone of an index (0 to 18) can be picked; false outside 0 to 18.
  bool IsZoneEnabled(int index) const;

  // True when a zone is chosen, so that the choice can be accepted.
  bool CanAccept() const { return zoneIndex_ != kNoZone; }

 private:
  int zoneIndex_ = kNoZone;
  int sameZone_ = 0;
  std::bitset<kPlaneZoneCount> enabled_;
};
