// The raster open and close menus: every button ends the dialog with its data kind; the
// close menu greys the kinds without images and its last button stands for every placed
// image.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "basemaps/ui/CBakRasOpenMenuDlg.h"

// Runs each menu modally and ends it from a zero-delay timer queued beforehand, because exec()
// returns only once the dialog is closed. The opening test takes a fresh dialog per table row and
// compares the value exec() returns with the data kind of the clicked button. The closing test
// gives the dialog a predicate that says which kinds are open, then checks the enabled buttons and
// the returned kind.
TEST(CBakRasOpenMenuDlg, ButtonsEndWithTheirKinds) {
  struct Case {
    const char* button;
    int kind;
    const char* caption;
  } cases[] = {
      {"1071", 49, "　国土地理院　地理院地図（手動で読み込み）"},
      {"1072", 48, "　国土地理院　2万5千分1 ウォッちず"},
      {"1073", 47, "　日本地図センター　25000段彩・陰影画像"},
      {"1074", 55, "　Google Earth KML ファイル （イメージ オーバーレイ）"},
      {"1075", 50, "　位置情報のある地図・航空写真画像（経緯度座標系）"},
      {"1076", 54, "　位置情報のある地図・航空写真画像（平面直角座標系）"},
      {"1077", 52, "　Vandrelokで画像位置合せをした地図・航空写真画像"},
      {"1078", 51, "　位置情報のない地図・航空写真画像【要：画像位置合せ】"},
      {"1079", 53, "　位置情報のない地図・航空写真画像（縮尺あり）【要：画像位置合せ】"},
  };
  for (const Case& c : cases) {
    CBakRasOpenMenuDlg dlg;
    EXPECT_EQ(dlg.objectName(), "353");
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("ラスタ地図を開く"));
    auto* button = dlg.findChild<QPushButton*>(c.button);
    ASSERT_NE(button, nullptr) << c.button;
    EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
    QTimer::singleShot(0, button, &QPushButton::click);
    EXPECT_EQ(dlg.exec(), c.kind) << c.button;
  }
}

TEST(CBakRasCloseMenuDlg, OpenKindsOnly) {
  // The position in this list is the button's offset from 1071: kinds[3] = 55 belongs to button
  // 1074, so with i = 3 that button alone may be enabled.
  const int kinds[] = {49, 48, 47, 55, 50, 51};
  for (int i = 0; i < 6; ++i) {
    CBakRasCloseMenuDlg dlg([&](int kind) { return kind == kinds[i]; });
    EXPECT_EQ(dlg.objectName(), "354");
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("ラスタ地図を閉じる"));
    for (int j = 0; j < 6; ++j) {
      EXPECT_EQ(dlg.findChild<QPushButton*>(QString::number(1071 + j))->isEnabled(), i == j);
    }
    auto* button = dlg.findChild<QPushButton*>(QString::number(1071 + i));
    QTimer::singleShot(0, button, &QPushButton::click);
    EXPECT_EQ(dlg.exec(), kinds[i]);
  }
  CBakRasCloseMenuDlg dlg([](int) { return true; });
  // With all kinds reported open, only the caption and the cancel path are left to check.
  EXPECT_EQ(dlg.findChild<QPushButton*>("1076")->text().count('\n'), 3) << "four lines, one per way of placing";
  QTimer::singleShot(0, &dlg, &QDialog::reject);
  EXPECT_EQ(dlg.exec(), CBakRasCloseMenuDlg::kCancelResult);
}
