#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>
#include <optional>
#include <vector>

#include "common/MercatorDisplay.h"
#include "common/WebMercator.h"
#include "furniture/PrintRange.h"
#include "furniture/ui/CPrintAreaDlg.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

template <typename W>
W* Control(QWidget& dialog, int id) {
  W* w = dialog.findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << id;
  return w;
}

class PrintArea : public ::testing::Test {
 protected:
  void SetUp() override {
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
  }
  void TearDown() override { SetMercatorDisplayFlag(mercator_); }
  bool mercator_ = false;
  platform::ScopedRecordingUi ui;
};

TEST_F(PrintArea, TheFileLineIsReadWithBlanksAndAnyCaseOfItsKey) {
  EXPECT_EQ(PrintAreaLine({139.5, 35.25, 139.75, 35.5}),
            "PrintArea=139.50000000,35.25000000,139.75000000,35.50000000\n");
  struct Case {
    const char* line;
    bool read;
    FRECT range;
    const char* note;
  } cases[] = {
      {"PrintArea=139.5,35.25,139.75,35.5", true, {139.5, 35.25, 139.75, 35.5}, "as written"},
      {"  printarea = 139.5, 35.25 , 139.75,  35.5  \r", true, {139.5, 35.25, 139.75, 35.5},
       "lower case, blanks around the equals sign and after the commas"},
      {"PrintRange=139.5,35.25,139.75,35.5", false, {}, "another key"},
      {"PrintArea 139.5,35.25,139.75,35.5", false, {}, "no equals sign"},
      {"PrintArea=139.5,35.25,139.75", false, {}, "three values"},
      {"", false, {}, "empty"},
  };
  for (const Case& c : cases) {
    const auto r = ReadPrintAreaLine(c.line);
    ASSERT_EQ(r.has_value(), c.read) << c.note;
    if (r) {
      EXPECT_EQ(*r, c.range) << c.note;
    }
  }
  // Saved in Web Mercator display, read in geographic display: the same degrees.
  SetMercatorDisplayFlag(true);
  const FRECT mercator{LonToMercatorX(139.5), LatToMercatorY(35.25), LonToMercatorX(139.75),
                       LatToMercatorY(35.5)};
  const std::string line = PrintAreaLine(mercator);
  const auto back = ReadPrintAreaLine(line);
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->ymax, mercator.ymax, 1e-3);
  SetMercatorDisplayFlag(false);
  const auto degrees = ReadPrintAreaLine(line);
  ASSERT_TRUE(degrees);
  EXPECT_NEAR(degrees->xmin, 139.5, 1e-8);
  EXPECT_NEAR(degrees->ymax, 35.5, 1e-8);
}

TEST_F(PrintArea, CornersTypedOneByOneMakeTheRangeAndAreChecked) {
  PrintSetting setting;
  int method = 0;
  int changes = 0;
  CPrintAreaDlg dialog(setting, method);
  dialog.rangeChanged = [&] { ++changes; };
  std::vector<FPOINT> answers = {{139.5, 35.75}, {139.75, 35.5}, {139.8, 35.75}, {139.4, 35.4}};
  std::vector<std::string> titles;
  std::size_t next = 0;
  dialog.askCorner = [&](const std::string& title, const FPOINT&, int& option) -> std::optional<FPOINT> {
    titles.push_back(title);
    option = 1;
    return answers[next++];
  };
  auto* shown = Control<QCheckBox>(dialog, CPrintAreaDlg::kShownBox);
  auto* move = Control<QPushButton>(dialog, CPrintAreaDlg::kMoveButton);
  auto* clear = Control<QPushButton>(dialog, CPrintAreaDlg::kClearButton);
  auto* upperLeft = Control<QLineEdit>(dialog, CPrintAreaDlg::kUpperLeftText);
  auto* lowerRight = Control<QLineEdit>(dialog, CPrintAreaDlg::kLowerRightText);
  EXPECT_FALSE(shown->isEnabled());
  EXPECT_FALSE(clear->isEnabled());
  EXPECT_FALSE(move->isEnabled());

  dialog.OnUpperLeft();
  EXPECT_EQ(setting.range.xmin, 139.5);
  EXPECT_EQ(setting.range.ymax, 35.75);
  EXPECT_EQ(setting.range.xmax, 0.0) << "the range needs its other corner";
  EXPECT_EQ(setting.rangeShown, 0);
  EXPECT_FALSE(upperLeft->text().isEmpty());
  EXPECT_TRUE(lowerRight->text().isEmpty());
  EXPECT_EQ(changes, 0);

  dialog.OnLowerRight();
  EXPECT_EQ(setting.range, (FRECT{139.5, 35.5, 139.75, 35.75}));
  EXPECT_EQ(setting.rangeShown, 1);
  EXPECT_TRUE(shown->isChecked());
  EXPECT_TRUE(move->isEnabled());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(titles, (std::vector<std::string>{"左上座標", "右下座標"}));

  // An upper-left corner east of the lower-right one, and a lower-right one west of the
  // upper-left one: refused, nothing changes.
  dialog.OnUpperLeft();
  dialog.OnLowerRight();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"経緯度の指定が不正です。", "経緯度の指定が不正です。"}));
  EXPECT_EQ(setting.range, (FRECT{139.5, 35.5, 139.75, 35.75}));

  // Hidden: "変更" is disabled; the range stays for printing.
  shown->click();
  EXPECT_EQ(setting.rangeShown, 0);
  EXPECT_FALSE(move->isEnabled());
  EXPECT_TRUE(clear->isEnabled());
  clear->click();
  EXPECT_EQ(setting.range, FRECT{});
  EXPECT_EQ(dialog.KnownCorners(), 0);
  EXPECT_TRUE(upperLeft->text().isEmpty());
  EXPECT_FALSE(clear->isEnabled());
}

TEST_F(PrintArea, SavedAndReadThroughTheFileDialogs) {
  const testsupport::TempDir dir;
  const std::string path = (dir.path() / "range.txt").string();
  PrintSetting setting;
  setting.range = {139.5, 35.25, 139.75, 35.5};
  setting.rangeShown = 0;
  int method = 0;
  {
    CPrintAreaDlg dialog(setting, method);
    EXPECT_EQ(dialog.KnownCorners(), 3);
    ui.ScriptSaveFile(platform::SaveFileChoice{path, 0});
    Control<QPushButton>(dialog, CPrintAreaDlg::kSaveButton)->click();
    ASSERT_EQ(ui.saveDialogs().size(), 1u);
    EXPECT_EQ(ui.saveDialogs()[0].title, "印刷範囲ファイルの保存");
    EXPECT_EQ(ui.saveDialogs()[0].filter, "印刷範囲ファイル (*.txt)|*.txt||");
  }
  EXPECT_EQ(testsupport::ReadFileBytes(path), "PrintArea=139.50000000,35.25000000,139.75000000,35.50000000\n");

  PrintSetting other;
  other.rangeShown = 1;
  CPrintAreaDlg reader(other, method);
  int changes = 0;
  reader.rangeChanged = [&] { ++changes; };
  ui.ScriptOpenFile(platform::OpenFileChoice{path, 0});
  Control<QPushButton>(reader, CPrintAreaDlg::kReadButton)->click();
  EXPECT_EQ(other.range, setting.range);
  EXPECT_EQ(other.rangeShown, 1) << "the shown flag stays";
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(Control<QLineEdit>(reader, CPrintAreaDlg::kLowerRightText)->text().isEmpty());

  // A file of another kind is ignored without a message; a missing one is reported.
  const std::string stranger = (dir.path() / "other.txt").string();
  std::ofstream(stranger) << "Something=1,2,3,4\n";
  ui.ScriptOpenFile(platform::OpenFileChoice{stranger, 0});
  Control<QPushButton>(reader, CPrintAreaDlg::kReadButton)->click();
  EXPECT_EQ(other.range, setting.range);
  EXPECT_TRUE(ui.shown().empty());
  ui.ScriptOpenFile(platform::OpenFileChoice{(dir.path() / "missing.txt").string(), 0});
  Control<QPushButton>(reader, CPrintAreaDlg::kReadButton)->click();
  EXPECT_EQ(ui.shown().size(), 1u);
}

TEST_F(PrintArea, ThePaperDialogChecksItsValuesAndRaisesTheMargins) {
  RecordingPrinter printer;
  printer.metrics = {600, 4700, 6600, 4960, 7016, 142, 99};
  int scale = 25000;
  Margins margins{};
  int applied = 0;
  CPrintAreaNewDlg2 dialog(printer, scale, margins);
  dialog.apply = [&] { ++applied; };
  auto* combo = Control<QComboBox>(dialog, CPrintAreaNewDlg2::kScaleCombo);
  auto* top = Control<QLineEdit>(dialog, 1121);
  auto* left = Control<QLineEdit>(dialog, 1123);
  EXPECT_EQ(combo->currentText(), "25,000");
  EXPECT_EQ(combo->count(), 13);
  EXPECT_EQ(top->text(), "4.2") << "the printer's own margin";
  EXPECT_EQ(left->text(), "6.0");

  combo->setEditText("50");
  dialog.accept();
  EXPECT_EQ(combo->currentText(), "25,000");
  top->setText("-2");
  dialog.accept();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"縮尺は100以上で指定して下さい。", "余白は 0 以上で指定して下さい。"}));
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(scale, 25000);
  EXPECT_EQ(margins, Margins{});

  // No check against the paper: wide margins pass.
  combo->setEditText("10,000");
  top->setText("150");
  left->setText("120");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(scale, 10000);
  EXPECT_DOUBLE_EQ(margins[kMarginTop], 150.0);
  EXPECT_DOUBLE_EQ(margins[kMarginLeft], 120.0);
}

}  // namespace
