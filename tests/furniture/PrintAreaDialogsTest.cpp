/*
 * Exercises the print range and the paper settings from a line of text up to the dialogs. A range
 * goes out as one line of degrees and comes back through the line reader, the file reader and the
 * read button of the range dialog. The dialogs are driven through their controls without being
 * shown, while a recording UI keeps their messages and gives scripted answers, which have to be
 * queued before the click that needs them. Both dialogs write through the references given to
 * their constructors, so results are looked for in the caller's own variables.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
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

// Finds a control by its id, which is its object name in decimal digits. The widget type has to
// match as well, and a failure shows the id.
template <typename W>
W* Control(QWidget& dialog, int id) {
  W* w = dialog.findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << id;
  return w;
}

// Switches the global Mercator display off for each test and puts the old value back afterwards,
// because the same four numbers of a range mean degrees or Mercator coordinates depending on it.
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
  // The values stand in the order west, south, east, north, and the limits themselves, -180 to 360
  // and -90 to 90, are allowed. NaN is neither below nor above a limit, so a check for values
  // outside the limits would not catch it by itself.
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
      {"PrintArea=-180,-90,360,90", true, {-180, -90, 360, 90}, "the widest range a map can have"},
      {"PrintArea=1e308,35.25,139.75,35.5", false, {}, "a longitude written back as 309 digits"},
      {"PrintArea=139.5,35.25,360.000001,35.5", false, {}, "east of 360 degrees"},
      {"PrintArea=-180.000001,35.25,139.75,35.5", false, {}, "west of -180 degrees"},
      {"PrintArea=139.5,35.25,139.75,90.5", false, {}, "beyond the north pole"},
      {"PrintArea=139.5,-91,139.75,35.5", false, {}, "beyond the south pole"},
      {"PrintArea=nan,35.25,139.75,35.5", false, {}, "not a number"},
      {"PrintArea=139.5,35.25,139.75,inf", false, {}, "infinite"},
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
  // The line holds degrees with 8 decimals even in Mercator display, and reading converts them to
  // the display in force at that moment. Rounding to 8 decimals moves a value by at most
  // 0.000000005 degrees, within the tolerance of 1e-8 below.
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

// The print-range file: only its first line is read, and only from a regular file, so that a
// pipe, a device or a huge file is refused or read quickly.
TEST_F(PrintArea, TheFileIsReadAsOneBoundedLineOfARegularFile) {
  testsupport::TempDir dir;
  const std::filesystem::path good = dir / "range.txt";
  // The second line is a valid range too, so reading past the first one would show in the result.
  testsupport::WriteFileBytes(good, "PrintArea=139.5,35.25,139.75,35.5\r\nPrintArea=1,2,3,4\n");
  const std::filesystem::path pipe = dir / "pipe.txt";
  // A plain open for reading would wait here until some process opened the other end for writing.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::filesystem::path huge = dir / "huge.txt";
  // A gigabyte without a line end, sparse so that it takes no room.
  testsupport::WriteFileBytes(huge, "PrintArea=139.5,35.25,139.75,35.5");
  // The bytes added read as zeros. They follow the last value directly, with no line end between,
  // and the range must still be found.
  std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
  const std::filesystem::path late = dir / "late.txt";
  // Blanks before the key are allowed, so it is only the limit on the bytes read that keeps this
  // key from being found.
  testsupport::WriteFileBytes(late, std::string(kMaxPrintAreaLineBytes, ' ') + "PrintArea=139.5,35.25,139.75,35.5\n");
  struct Case {
    std::string path;
    ResultCode result;
    bool range;
    const char* note;
  } const cases[] = {
      {good.string(), kResultSuccess, true, "the first line"},
      {pipe.string(), kResultCannotOpen, false, "a pipe without a writer is not waited on"},
      {"/dev/zero", kResultCannotOpen, false, "a device"},
      {dir.path().string(), kResultCannotOpen, false, "a folder"},
      {(dir / "missing.txt").string(), kResultCannotOpen, false, "missing"},
      {huge.string(), kResultSuccess, true, "only the head of a gigabyte without a line end is read"},
      {late.string(), kResultSuccess, false, "the key lies beyond the bytes read"},
  };
  // The two results answer different questions: the code tells whether the path could be read as a
  // regular file, the optional whether its first line was a print range. A readable file without a
  // range is therefore still a success.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const auto start = std::chrono::steady_clock::now();
    std::optional<FRECT> range;
    EXPECT_EQ(ReadPrintAreaFile(c.path, range), c.result);
    EXPECT_EQ(range.has_value(), c.range);
    if (range) {
      // The extra parentheses keep the commas between the braces from splitting the arguments of
      // the macro.
      EXPECT_EQ(*range, (FRECT{139.5, 35.25, 139.75, 35.5}));
    }
    // The limit is there for a read that runs through the whole gigabyte. A wait without end would
    // never reach this line and would show as a test that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

TEST_F(PrintArea, CornersTypedOneByOneMakeTheRangeAndAreChecked) {
  PrintSetting setting;
  int method = 0;
  int changes = 0;
  CPrintAreaDlg dialog(setting, method);
  dialog.rangeChanged = [&] { ++changes; };
  // One answer is used up by each question: a good upper-left corner, a good lower-right one, then
  // an upper-left at 139.8, east of xmax 139.75, and a lower-right at 139.4, west of xmin 139.5. A
  // fifth question would read past the end.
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

  // A single corner fills only its own half of the range, xmin and ymax, and rangeChanged is not
  // called while the other half is unknown.
  dialog.OnUpperLeft();
  EXPECT_EQ(setting.range.xmin, 139.5);
  EXPECT_EQ(setting.range.ymax, 35.75);
  EXPECT_EQ(setting.range.xmax, 0.0) << "the range needs its other corner";
  EXPECT_EQ(setting.rangeShown, 0);
  EXPECT_FALSE(upperLeft->text().isEmpty());
  EXPECT_TRUE(lowerRight->text().isEmpty());
  EXPECT_EQ(changes, 0);

  // The second corner completes the range. Only now is it marked as shown, the controls come to
  // life and the one call of rangeChanged is made.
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
  // Clearing must stay possible while the range is hidden, because hiding does not remove it.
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
    // A setting that already has a range opens with both corners known, which gives 3, even when
    // the range is not shown.
    EXPECT_EQ(dialog.KnownCorners(), 3);
    ui.ScriptSaveFile(platform::SaveFileChoice{path, 0});
    Control<QPushButton>(dialog, CPrintAreaDlg::kSaveButton)->click();
    ASSERT_EQ(ui.saveDialogs().size(), 1u);
    EXPECT_EQ(ui.saveDialogs()[0].title, "印刷範囲ファイルの保存");
    EXPECT_EQ(ui.saveDialogs()[0].filter, "印刷範囲ファイル (*.txt)|*.txt||");
  }
  EXPECT_EQ(testsupport::ReadFileBytes(path), "PrintArea=139.50000000,35.25000000,139.75000000,35.50000000\n");

  PrintSetting other;
  // Starts with the flag set and no range, so that a reader that also changed the flag would be
  // noticed.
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
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // the dialog reads it.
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
  // At 600 dots per inch the printable 4700 x 6600 dots start 142 dots from the left and 99 from
  // the top of a paper of 4960 x 7016. In millimetres, 99 x 25.4 / 600 = 4.19 is shown as 4.2, and
  // 142 dots make 6.01, shown as 6.0.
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
  // The refusal puts the scale in force back into its box, so the next accept() meets only the bad
  // margin and adds just one message.
  dialog.accept();
  EXPECT_EQ(combo->currentText(), "25,000");
  top->setText("-2");
  dialog.accept();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"縮尺は100以上で指定して下さい。", "余白は 0 以上で指定して下さい。"}));
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(scale, 25000);
  // The raised margins stand only in the boxes until an accept() passes; the caller's values are
  // still zero.
  EXPECT_EQ(margins, Margins{});

  // No check against the paper: wide margins pass.
  combo->setEditText("10,000");
  top->setText("150");
  left->setText("120");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(applied, 1);
  // The comma in the typed 10,000 only separates the thousands.
  EXPECT_EQ(scale, 10000);
  EXPECT_DOUBLE_EQ(margins[kMarginTop], 150.0);
  EXPECT_DOUBLE_EQ(margins[kMarginLeft], 120.0);
}

}  // namespace
