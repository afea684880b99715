/*
 * Maps each prefecture to its plane coordinate zones and keeps the chosen zone consistent with the
 * set of enabled zones. Picking a prefecture rewrites both the set and the choice from one table
 * row. A later pick of a single zone is tested against that set, so the order of the calls
 * matters.
 */
#include "common/PlaneZoneChoice.h"

namespace {

// Rows hold zone numbers from 1, while the class works with indexes from 0. An empty {} fills
// otherZones with zeros, which SelectPrefecture skips.
const std::array<PrefectureZones, kPrefectureCount> kPrefectures = {{
    {"北海道", 12, {11, 13, 0}},
    {"青森県", 10, {}},
    {"岩手県", 10, {}},
    {"宮城県", 10, {}},
    {"秋田県", 10, {}},
    {"山形県", 10, {}},
    {"福島県", 9, {}},
    {"茨城県", 9, {}},
    {"栃木県", 9, {}},
    {"群馬県", 9, {}},
    {"埼玉県", 9, {}},
    {"千葉県", 9, {}},
    {"東京都", 9, {14, 18, 19}},  // its islands far to the south
    {"神奈川県", 9, {}},
    {"新潟県", 8, {}},
    {"富山県", 7, {}},
    {"石川県", 7, {}},
    {"福井県", 6, {}},
    {"山梨県", 8, {}},
    {"長野県", 8, {}},
    {"岐阜県", 7, {}},
    {"静岡県", 8, {}},
    {"愛知県", 7, {}},
    {"三重県", 6, {}},
    {"滋賀県", 6, {}},
    {"京都府", 6, {}},
    {"大阪府", 6, {}},
    {"兵庫県", 5, {}},
    {"奈良県", 6, {}},
    {"和歌山県", 6, {}},
    {"鳥取県", 5, {}},
    {"島根県", 3, {}},
    {"岡山県", 5, {}},
    {"広島県", 3, {}},
    {"山口県", 3, {}},
    {"徳島県", 4, {}},
    {"香川県", 4, {}},
    {"愛媛県", 4, {}},
    {"高知県", 4, {}},
    {"福岡県", 2, {}},
    {"佐賀県", 2, {}},
    {"長崎県", 1, {}},
    {"熊本県", 2, {}},
    {"大分県", 2, {}},
    {"宮崎県", 2, {}},
    {"鹿児島県", 2, {1, 0, 0}},  // its southern islands lie in zone 1
    {"沖縄県", 15, {16, 17, 0}},
}};

}  // namespace

const std::array<PrefectureZones, kPrefectureCount>& PrefectureZoneTable() { return kPrefectures; }

void PlaneZoneChoice::SetZoneIndex(int index) {
  // kNoZone needs its own test because IsZoneEnabled gives false for -1, and the choice could not
  // be cleared otherwise.
  if (index == kNoZone || IsZoneEnabled(index)) zoneIndex_ = index;
}

bool PlaneZoneChoice::SelectPrefecture(int index) {
  if (index < 0 || index >= kPrefectureCount) return false;
  const PrefectureZones& p = kPrefectures[static_cast<std::size_t>(index)];
  // Without the reset, the zones of an earlier prefecture would stay enabled. 東京都 leaves bits 8,
  // 13, 17 and 18 set and zoneIndex_ at 8.
  enabled_.reset();
  enabled_.set(static_cast<std::size_t>(p.mainZone - 1));
  for (int zone : p.otherZones) {
    if (zone > 0) enabled_.set(static_cast<std::size_t>(zone - 1));
  }
  zoneIndex_ = p.mainZone - 1;
  return true;
}

bool PlaneZoneChoice::IsZoneEnabled(int index) const {
  // The range test has to come first, since bitset::test throws for a position outside the set.
  return index >= 0 && index < kPlaneZoneCount && enabled_.test(static_cast<std::size_t>(index));
}
