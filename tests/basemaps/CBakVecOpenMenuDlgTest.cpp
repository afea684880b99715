// The vector open menu: every button ends the dialog with its data kind, the close box with
// the cancel result 2.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "basemaps/ui/CBakVecOpenMenuDlg.h"

// Ends the vector menu in two ways, by a button click and by a rejection, each queued on a
// zero-delay timer so that it arrives inside the event loop of exec(). The table ties a button id
// to the kind exec() must return and to the caption.
TEST(CBakVecOpenMenuDlg, ButtonsEndWithTheirKinds) {
  struct Case {
    const char* button;
    int kind;
    const char* caption;
  } cases[] = {
      {"1071", 25, "　国土地理院　基盤地図情報　基本項目"},
      {"1072", 26, "　国土地理院　基盤地図情報 （縮尺レベル2500）"},
      {"1073", 27, "　国土地理院　基盤地図情報 （縮尺レベル25000）"},
      {"1074", 4, "　Vandrelok用　基盤地図情報形式（*.vlk）"},
      {"1075", 12, "　国土地理院　数値地図２５００ （空間データ基盤）"},
      {"1076", 14, "　国土地理院　数値地図２５０００ （空間データ基盤）"},
      {"1077", 15, "　シェープファイル （経緯度座標系）"},
      {"1078", 16, "　シェープファイル （平面直角座標系）"},
      {"1079", 17, "　シェープファイル （UTM座標系）"},
      {"1080", 18, "　DMデータファイル（デジタルマッピング）"},
      {"1081", 19, "　AutoCAD DXF ファイル（平面直角座標系）"},
  };
  for (const Case& c : cases) {
    CBakVecOpenMenuDlg dlg;
    EXPECT_EQ(dlg.objectName(), "351");
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("ベクタ地図を開く"));
    auto* button = dlg.findChild<QPushButton*>(c.button);
    ASSERT_NE(button, nullptr) << c.button;
    EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
    QTimer::singleShot(0, button, &QPushButton::click);
    EXPECT_EQ(dlg.exec(), c.kind) << c.button;
  }
  CBakVecOpenMenuDlg dlg;
  // Kinds and the cancel value come back through the same int, so a rejection has to give the
  // menu's own constant.
  QTimer::singleShot(0, &dlg, &QDialog::reject);
  EXPECT_EQ(dlg.exec(), CBakVecOpenMenuDlg::kCancelResult);
}
