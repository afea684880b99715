// The Digital Map 25000 display dialog on Qt's offscreen platform: boxes and their switches
// (not in switch order), every click applied at once, the relief button following the mesh
// box, and the rest of the record passed through.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "basemaps/ui/CDispSalDlg.h"

namespace {

struct Doc {
  SalDispSetting record;
  int applied = 0;
  int reliefRuns = 0;

  SalDispTarget Target() {
    SalDispTarget t;
    t.get = [this] { return record; };
    t.set = [this](const SalDispSetting& s) {
      if (s == record) return;
      record = s;
      ++applied;
    };
    t.runRelief = [this] { ++reliefRuns; };
    return t;
  }
};

QCheckBox* Box(QWidget& w, int id) {
  auto* b = w.findChild<QCheckBox*>(QString::number(id));
  EXPECT_NE(b, nullptr) << id;
  return b;
}

TEST(CDispSalDlg, BoxesSetTheirSwitches) {
  struct Case {
    int box;
    const char* label;
    int sw;
  } cases[] = {
      {1021, "行政界", 0}, {1022, "鉄道", 1},       {1023, "道路", 2},         {1024, "水系", 3},
      {1025, "地名", 6},   {1026, "公共施設名", 4}, {1027, "メッシュ標高", 5}, {1028, "市区町村名", 7},
      {1029, "路線名", 8}, {1030, "駅名", 9},       {1031, "道路名", 10},      {1032, "河川名", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Doc doc;
    doc.record.relief.alpha = 77;
    doc.record.thirdColour = 0x123456;
    CDispSalDlg dialog(doc.Target());
    EXPECT_EQ(dialog.windowTitle(), "数値地図25000");
    QCheckBox* box = Box(dialog, c.box);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromUtf8(c.label));
    const int before = doc.record.switches[static_cast<std::size_t>(c.sw)];
    EXPECT_EQ(box->isChecked(), before != 0);
    box->click();
    EXPECT_EQ(doc.applied, 1);
    EXPECT_EQ(doc.record.switches[static_cast<std::size_t>(c.sw)], before != 0 ? 0 : 1);
    // Only that switch moved; the rest of the record passed through.
    SalDispSetting expected;
    expected.relief.alpha = 77;
    expected.thirdColour = 0x123456;
    expected.switches[static_cast<std::size_t>(c.sw)] = before != 0 ? 0 : 1;
    EXPECT_TRUE(doc.record == expected);
  }
}

TEST(CDispSalDlg, ReliefButtonFollowsTheMeshBox) {
  Doc doc;
  CDispSalDlg dialog(doc.Target());
  auto* relief = dialog.findChild<QPushButton*>("1071");
  ASSERT_NE(relief, nullptr);
  EXPECT_EQ(relief->text(), "段彩の設定");
  EXPECT_FALSE(relief->isEnabled());
  Box(dialog, 1027)->click();
  EXPECT_TRUE(relief->isEnabled());
  EXPECT_EQ(doc.record.switches[5], 1);
  relief->click();
  EXPECT_EQ(doc.reliefRuns, 1);
  // Reopened: the boxes show what was applied.
  CDispSalDlg again(doc.Target());
  EXPECT_TRUE(Box(again, 1027)->isChecked());
  EXPECT_TRUE(again.findChild<QPushButton*>("1071")->isEnabled());
  Box(again, 1027)->click();
  EXPECT_FALSE(again.findChild<QPushButton*>("1071")->isEnabled());
}

}  // namespace
