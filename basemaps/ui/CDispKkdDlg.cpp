/*
 * Lays out a grid of check boxes from a table and turns every click into a complete display
 * record. The switch number links the parts: the table gives it a label and a cell, the
 * constructor files the box in boxes_ under it, and OnSwitchClicked reads boxes_ back by the same
 * index. The record comes and goes only through the target's two functions.
 */
#include "basemaps/ui/CDispKkdDlg.h"

#include <QCheckBox>
#include <QGridLayout>

#include "draw/controls/ui/DialogParts.h"

namespace {

using S = KkdDispSetting;

// Where each switch's box stands: its label, row and column (0 layers, 1 and 2 names).
struct BoxPlace {
  int sw;
  const char* label;
  int row;
  int column;
};
// Rows may stand in any order, but each switch below kSwitchCount needs one: a slot of boxes_
// without a row stays null, and OnSwitchClicked dereferences every slot.
constexpr BoxPlace kPlaces[] = {
    {S::kMunicipalBoundaries, "市区町村界", 0, 0}, {S::kTownBoundaries, "町丁目界", 1, 0},
    {S::kBlocks, "街区", 2, 0},                     {S::kRailways, "鉄道", 3, 0},
    {S::kRoads, "道路", 4, 0},                      {S::kWater, "水系", 5, 0},
    {S::kParks, "公園等", 6, 0},                    {S::kPublicBuildings, "公共建物", 7, 0},
    {S::kMunicipalityNames, "市区町村名", 0, 1},    {S::kTownNames, "町丁目名", 1, 1},
    {S::kBlockCodes, "街区符号", 2, 1},             {S::kRailwayNames, "路線名", 3, 1},
    {S::kStationNames, "駅名", 3, 2},               {S::kRoadNames, "道路名", 4, 1},
    {S::kWaterNames, "名称", 5, 1},                 {S::kParkNames, "名称", 6, 1},
    {S::kPublicBuildingNames, "名称", 7, 1},        {S::kSheetFrames, "図郭", 8, 0},
    {S::kSheetNames, "図名", 8, 1},
};

}  // namespace

CDispKkdDlg::CDispKkdDlg(KkdDispTarget target, QWidget* parent) : QDialog(parent), target_(std::move(target)) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8("数値地図2500"));
  auto* grid = new QGridLayout(this);
  grid->setHorizontalSpacing(16);
  const KkdDispSetting current = target_.get ? target_.get() : KkdDispSetting{};
  for (const BoxPlace& p : kPlaces) {
    auto* box = new QCheckBox(FromUtf8(p.label), this);
    box->setObjectName(Number(kFirstBox + p.sw));
    box->setChecked(current.On(p.sw));
    grid->addWidget(box, p.row, p.column);
    // Qt emits clicked for user action but not for setChecked, so setting a box from code does not
    // write the record.
    connect(box, &QCheckBox::clicked, this, [this] { OnSwitchClicked(); });
    boxes_[static_cast<std::size_t>(p.sw)] = box;
  }
}

void CDispKkdDlg::OnSwitchClicked() {
  KkdDispSetting s = target_.get ? target_.get() : KkdDispSetting{};
  for (std::size_t i = 0; i < boxes_.size(); ++i) s.values[i] = boxes_[i]->isChecked() ? 1 : 0;
  if (target_.set) target_.set(s);
}
