/*
 * Drives the print settings dialog and an image output dialog without showing them, using an
 * invented printer and extents of a known number of pages. A test fills boxes or clicks controls
 * and then looks at the caller's PrintSetting, which the dialog changes directly, at the state of
 * the controls, and at the messages and save dialogs kept by the recording UI. Answers for that UI
 * are scripted before the click that asks for them. The pictures of the pages are checked by
 * single pixels, which works because map, paper, grid and background differ in colour.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <vector>

#include "common/MapScale.h"
#include "common/MercatorDisplay.h"
#include "furniture/ImageOutput.h"
#include "furniture/ui/CPrintEnvDlg.h"
#include "furniture/ui/CPrintImageDlg.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

// Looks a control up by its object name, the id in decimal digits; the widget type has to match
// too.
template <typename W>
W* Control(QWidget& dialog, int id) {
  W* w = dialog.findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << id;
  return w;
}

// Paper and printable area are the same 4800 x 6800 dots without an offset, so the printer's own
// margins are zero and do not raise those of a test.
RecordingPrinter A4At600() {
  RecordingPrinter p;
  p.metrics = {600, 4800, 6800, 4800, 6800, 0, 0};
  return p;
}

// An extent about (139.7, 35.7) that is across x down printable A4 pages at 1:25,000.
FRECT ExtentOfPages(double across, double down) {
  double px = 0.0;
  double py = 0.0;
  // Gives the dots per degree at 1:25,000 and 600 dpi. Across and down differ, because a degree of
  // longitude is shorter than one of latitude at 35.7 degrees north.
  ScaleToPixelsPerUnit(35.7, 25000, 600, false, px, py);
  // Half a dot is left off each page, so that a whole number of pages does not spill over to one
  // more: one page across is 4799.5 of 4800 dots. Dividing by the dots per degree gives degrees,
  // and half of them go to each side of the centre.
  const double hw = across * 4799.5 / px / 2;
  const double hh = down * 6799.5 / py / 2;
  return {139.7 - hw, 35.7 - hh, 139.7 + hw, 35.7 + hh};
}

// Plain green is used by neither the grid, the paper nor the background, so one pixel tells
// whether the map was drawn there.
QImage MapPicture() {
  QImage picture(400, 300, QImage::Format_RGB32);
  picture.fill(QColor(0, 128, 0));
  return picture;
}

// Keeps the global Mercator display off during a test, as the extents are given in degrees, and
// puts the old value back afterwards.
class PrintEnvDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
  }
  void TearDown() override { SetMercatorDisplayFlag(mercator_); }
  bool mercator_ = false;
  platform::ScopedRecordingUi ui;
};

TEST_F(PrintEnvDialog, OpeningOverTooManyPagesTakesTheFirstListScaleUnderTenPages) {
  const RecordingPrinter printer = A4At600();
  PrintSetting setting;
  setting.mode = 1;
  setting.scale = 1000;
  // Half a degree square: 6 pages at 1:100,000, 20 at 1:50,000.
  CPrintEnvDlg dialog(setting, printer, {139.45, 35.45, 139.95, 35.95}, MapPicture(), QImage());
  // The extent is about 45 by 55 km, which at 1:100,000 makes 452 x 555 mm on sheets of 203 x 288
  // mm, so 3 x 2 pages. At 1:50,000 it would be 5 x 4. The scale asked for is replaced without a
  // message.
  EXPECT_EQ(setting.scale, 100000) << "stored in the view at once";
  EXPECT_EQ(Control<QComboBox>(dialog, CPrintEnvDlg::kScaleCombo)->currentText(), "100,000");
  EXPECT_EQ(Control<QLabel>(dialog, CPrintEnvDlg::kPageCount)->text(), "印刷ページ数： 6");
  EXPECT_EQ(Control<QComboBox>(dialog, CPrintEnvDlg::kScaleCombo)->count(), 13);
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(PrintEnvDialog, MarginsAreRaisedToThePrintersOwn) {
  RecordingPrinter printer = A4At600();
  // 99 dots (4.19 mm) unprintable at the top, 142 (6.01 mm) at the left.
  printer.metrics = {600, 4700, 6600, 4960, 7016, 142, 99};
  PrintSetting setting;
  // The order is top, bottom, left, right. The first three lie below the printer's own margins and
  // are raised to them; the 20 mm on the right are more than the printer needs and stay.
  setting.margins = {3.0, 10.0, 0.0, 20.0};
  CPrintEnvDlg dialog(setting, printer, ExtentOfPages(0.5, 0.5), MapPicture(), QImage());
  EXPECT_EQ(Control<QLineEdit>(dialog, 1121)->text(), "4.2");
  // What the printer leaves free at the bottom follows from the rest: 7016 - 6600 - 99 = 317 dots,
  // or 13.42 mm.
  EXPECT_EQ(Control<QLineEdit>(dialog, 1122)->text(), "13.4") << "317 dots below";
  EXPECT_EQ(Control<QLineEdit>(dialog, 1123)->text(), "6.0");
  EXPECT_EQ(Control<QLineEdit>(dialog, 1124)->text(), "20.0");
  // The setting keeps the full value of 4.191 mm, while the box shows it rounded to one decimal.
  EXPECT_NEAR(setting.margins[kMarginTop], 99 * 25.4 / 600, 1e-9);
  EXPECT_DOUBLE_EQ(setting.margins[kMarginRight], 20.0);
}

TEST_F(PrintEnvDialog, RefusedValuesShowTheirMessageAndChangeNothing) {
  const RecordingPrinter printer = A4At600();
  PrintSetting setting;
  setting.mode = 1;
  setting.margins = {5, 5, 5, 5};
  std::vector<int> sent;
  CPrintEnvDlg dialog(setting, printer, ExtentOfPages(2.5, 1.2), MapPicture(), QImage());
  dialog.sendCommand = [&](int command) { sent.push_back(command); };
  // Copied after the constructor, which can itself change the scale and the margins, so that only
  // changes made by refused entries count.
  const PrintSetting before = setting;
  auto* scale = Control<QComboBox>(dialog, CPrintEnvDlg::kScaleCombo);
  auto* top = Control<QLineEdit>(dialog, 1121);
  auto* bottom = Control<QLineEdit>(dialog, 1122);
  auto* print = Control<QPushButton>(dialog, CPrintEnvDlg::kPrint);

  struct Case {
    const char* scale;
    const char* top;
    const char* bottom;
    const char* message;
    const char* scaleShown;
  } cases[] = {
      {"99", "5.0", "5.0", "縮尺は100以上で指定して下さい。", "25,000"},
      {"400,000,001", "5.0", "5.0", "縮尺は400,000,000以下で指定して下さい。", "25,000"},
      {"25,000", "-1", "5.0", "余白は 0 以上で指定して下さい。", "25,000"},
      // A4 at 600 dpi: 287.9 mm printable from top to bottom; 50 mm must stay.
      {"25,000", "120", "120", "上下余白が用紙サイズに対して大きすぎます。", "25,000"},
  };
  // The last case leaves 287.9 - 240 = 47.9 mm between the margins, just short of the 50 needed,
  // while the 100 + 100 mm tried after the loop leave 87.9.
  for (const Case& c : cases) {
    // Enter in a box, then the print button.
    for (const bool byPrint : {false, true}) {
      // Each pass must find only its own message; without this, the second pass would also see the
      // one from the first.
      ui.Clear();
      scale->setEditText(QString::fromUtf8(c.scale));
      top->setText(QString::fromUtf8(c.top));
      bottom->setText(QString::fromUtf8(c.bottom));
      if (byPrint) {
        print->click();
      } else {
        // setText() does not send this signal, so it is sent by hand. It comes from the top margin
        // even when the scale is the bad value, so leaving one box has to check the others as
        // well.
        emit top->editingFinished();
      }
      EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.message}) << c.message << byPrint;
      EXPECT_EQ(scale->currentText().toStdString(), c.scaleShown) << c.message;
      EXPECT_EQ(setting, before) << c.message;
      EXPECT_NE(dialog.result(), QDialog::Accepted) << c.message;
      EXPECT_TRUE(sent.empty()) << c.message;
    }
  }

  // 100 + 100 mm pass; the print button sends the print command with the values taken.
  ui.Clear();
  scale->setEditText("50,000");
  top->setText("100");
  bottom->setText("100");
  print->click();
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(sent, std::vector<int>{CPrintEnvDlg::kPrintCommand});
  EXPECT_EQ(setting.scale, 50000);
  EXPECT_DOUBLE_EQ(setting.margins[kMarginTop], 100.0);
  EXPECT_DOUBLE_EQ(setting.margins[kMarginBottom], 100.0);
  EXPECT_EQ(setting.mode, 1);
}

TEST_F(PrintEnvDialog, ModesEnableTheirControls) {
  const RecordingPrinter printer = A4At600();
  PrintSetting setting;
  setting.mode = 1;
  setting.pageNumbers = 1;
  CPrintEnvDlg dialog(setting, printer, ExtentOfPages(2.5, 1.2), MapPicture(), QImage());
  auto* scale = Control<QComboBox>(dialog, CPrintEnvDlg::kScaleCombo);
  auto* numbers = Control<QCheckBox>(dialog, CPrintEnvDlg::kPageNumbers);
  auto* index = Control<QPushButton>(dialog, CPrintEnvDlg::kIndexMap);
  auto* pages = Control<QLabel>(dialog, CPrintEnvDlg::kPageCount);
  EXPECT_EQ(pages->text(), "印刷ページ数： 6");
  EXPECT_TRUE(scale->isEnabled());
  EXPECT_TRUE(numbers->isEnabled());
  EXPECT_TRUE(numbers->isChecked());
  EXPECT_TRUE(index->isEnabled());

  // The buttons 1301, 1302 and 1303 stand for the modes 0, 1 and 2. Leaving the scale mode does
  // more than disable the page numbers: the tick goes away, and the value in the setting with it.
  Control<QRadioButton>(dialog, 1301)->click();
  EXPECT_EQ(setting.mode, 0);
  EXPECT_EQ(pages->text(), "印刷ページ数： 1");
  EXPECT_FALSE(scale->isEnabled());
  EXPECT_FALSE(index->isEnabled());
  EXPECT_FALSE(numbers->isEnabled());
  EXPECT_FALSE(numbers->isChecked());
  EXPECT_EQ(setting.pageNumbers, 0);

  Control<QRadioButton>(dialog, 1303)->click();
  EXPECT_EQ(setting.mode, 2);
  EXPECT_FALSE(scale->isEnabled());

  // By scale at 1:100,000 the map fits one page: page numbers are cleared and disabled.
  Control<QRadioButton>(dialog, 1302)->click();
  // At 1:25,000 there are six pages again, so the box can be ticked, and the drop to one page
  // below has something to clear.
  numbers->setChecked(true);
  // Calling the signal runs the dialog's handler as if the entry had been picked, but does not
  // move the current index of the combo box, so the scale has to come from the index passed along.
  // Four times coarser, the map shrinks from 2.5 x 1.2 pages to 0.625 x 0.3.
  scale->activated(6);  // "100,000"
  EXPECT_EQ(setting.scale, 100000);
  EXPECT_EQ(pages->text(), "印刷ページ数： 1");
  EXPECT_FALSE(numbers->isEnabled());
  EXPECT_FALSE(numbers->isChecked());
}

// Limits are used in place of exact colours, so that pixels blended at the edge of a line or a
// letter still count. A full red of 255 passes here and fails the darker test for the numbers
// below.
bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool IsNumberRed(QRgb c) { return qRed(c) > 120 && qRed(c) < 210 && qGreen(c) < 60 && qBlue(c) < 60; }

TEST_F(PrintEnvDialog, ThePictureOfThePagesGridsAndNumbersThem) {
  const RecordingPrinter printer = A4At600();
  PrintSetting setting;
  setting.mode = 1;
  CPrintEnvDlg dialog(setting, printer, ExtentOfPages(2.5, 1.2), MapPicture(), QImage());
  // 3 x 2 pages of 4800 x 6800 dots: a paper of 14400 x 13600, in a 300 x 300 area 300 wide
  // and 283 high, centred.
  QImage image(300, 300, QImage::Format_RGB32);
  image.fill(Qt::gray);
  {
    QPainter painter(&image);
    dialog.PaintPagePicture(painter, QRect(0, 0, 300, 300));
  }
  // 300 x 13600 / 14400 is 283.3, cut to 283 rows. Of the 17 rows left over, 8 lie above the box.
  const int top = (300 - 283) / 2;
  EXPECT_EQ(qGray(image.pixel(150, top - 2)), qGray(QColor(Qt::gray).rgb())) << "above the box";
  EXPECT_TRUE(IsRed(image.pixel(0, top + 20))) << "the left edge";
  // The columns are spread over 299 steps, not 300, so that the last line still falls on a pixel
  // of the picture. A third of that is 99.67, drawn at 100.
  EXPECT_TRUE(IsRed(image.pixel(100, top + 20))) << "the first column line at 299 / 3";
  EXPECT_TRUE(IsRed(image.pixel(50, top + 141))) << "the row line at 282 / 2";
  // The map covers 2.5 of 3 columns from the left and 1.2 of 2 rows from the top; the last
  // half column is white paper.
  EXPECT_EQ(image.pixel(30, top + 60), QColor(0, 128, 0).rgb());
  // 2.5 of 3 columns take 250 of the 300 pixels, so column 280 shows paper without map.
  EXPECT_EQ(image.pixel(280, top + 60), QColor(Qt::white).rgb());
  // The page numbers, dark red, in the middle of the cells.
  int numberPixels = 0;
  for (int y = top + 50; y < top + 90; ++y) {
    for (int x = 30; x < 70; ++x) numberPixels += IsNumberRed(image.pixel(x, y)) ? 1 : 0;
  }
  EXPECT_GT(numberPixels, 5);

  // More columns than pixels: the whole box is red, no numbers.
  PrintSetting crowded;
  crowded.mode = 1;
  crowded.scale = 1000;
  CPrintEnvDlg many(crowded, printer, ExtentOfPages(2.5, 1.2), MapPicture(), QImage());
  // The constructor replaces a scale that gives too many pages, so the fine one is typed
  // afterwards and taken by Validate(). 1:100 is 250 times finer than 1:25,000, which turns 2.5
  // pages into about 625 columns on 300 pixels.
  many.findChild<QComboBox*>("1231")->setEditText("100");
  ASSERT_TRUE(many.Validate());
  image.fill(Qt::gray);
  {
    QPainter painter(&image);
    many.PaintPagePicture(painter, QRect(0, 0, 300, 300));
  }
  EXPECT_TRUE(IsRed(image.pixel(150, 150)));
  EXPECT_TRUE(IsRed(image.pixel(10, 150)));
}

TEST_F(PrintEnvDialog, TheIndexMapIsWrittenAndItsGenerateFileAskedFor) {
  const RecordingPrinter printer = A4At600();
  PrintSetting setting;
  setting.mode = 1;
  std::string indexPath;
  CPrintEnvDlg dialog(setting, printer, ExtentOfPages(2.5, 1.2), MapPicture(), QImage());
  dialog.setIndexMapPath = [&](const std::string& path) { indexPath = path; };

  // 14400 x 13600 dots of paper: 2368 wide would be 2236 high, over 1696: 1696 high.
  const QImage picture = dialog.IndexPicture();
  // The 32 extra pixels are a border of 16 on each side. The width follows from the height: 1696 x
  // 14400 / 13600 = 1795.8, rounded to 1796, plus 32 makes 1828.
  EXPECT_EQ(picture.height(), 1696 + 32);
  EXPECT_EQ(picture.width(), qRound(1696.0 * 14400 / 13600) + 32);
  EXPECT_EQ(picture.pixel(5, 5), QColor(Qt::white).rgb());
  // Column 16 is the first one after the border, where the left edge of the box is drawn.
  EXPECT_TRUE(IsRed(picture.pixel(16, 800)));

  const testsupport::TempDir dir;
  const std::string png = (dir.path() / "index.png").string();
  const std::string gen = (dir.path() / "index.gen").string();
  // One click asks three things in turn: where to save the picture, whether a generate file is
  // wanted too, and where that one goes. The second save dialog depends on the Yes in between.
  ui.ScriptSaveFile(platform::SaveFileChoice{png, 2});
  ui.Script({platform::Answer::Yes});
  ui.ScriptSaveFile(platform::SaveFileChoice{gen, 0});
  Control<QPushButton>(dialog, CPrintEnvDlg::kIndexMap)->click();
  ASSERT_EQ(ui.saveDialogs().size(), 2u);
  EXPECT_EQ(ui.saveDialogs()[0].defaultExtension, "png");
  EXPECT_EQ(ui.saveDialogs()[1].filter, "Generate形式 (*.gen)|*.gen||");
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{
      "インデックス図のGenファイルも作成しますか？\n\nGenファイルは印刷実行後に作成されます。"});
  // Only the path is handed over at this point, since that file belongs to the print run.
  EXPECT_EQ(indexPath, gen);
  // The file is a PNG of the picture's size, as python's PIL reads it.
  const auto r = testsupport::Run({"/usr/bin/python3", "-c",
                                   "import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                   "print(im.format, im.size[0], im.size[1])",
                                   png});
  // The format and size are compared only when the script has run, which needs PIL; that the
  // picture exists is checked in either case.
  if (r.exitCode == 0) {
    EXPECT_EQ(r.out, "PNG " + std::to_string(picture.width()) + " " +
                         std::to_string(picture.height()) + "\n");
  }
  EXPECT_TRUE(std::filesystem::exists(png));
}

// The save dialogs of the index map and of the image dialogs' "参照" start on the format
// chosen last in the run; a cancelled dialog leaves that choice.
TEST_F(PrintEnvDialog, ImageSaveDialogsStartOnTheLastFormatChosen) {
  const testsupport::TempDir dir;
  const RecordingPrinter printer = A4At600();
  PrintSetting setting;
  setting.mode = 1;
  CPrintEnvDlg env(setting, printer, ExtentOfPages(2.5, 1.2), MapPicture(), QImage());
  const std::string jpg = (dir.path() / "index.jpg").string();
  ui.ScriptSaveFile(platform::SaveFileChoice{jpg, 1});
  ui.Script({platform::Answer::No});
  Control<QPushButton>(env, CPrintEnvDlg::kIndexMap)->click();
  // No value stands for a cancelled dialog. No answer is scripted with it, because the question
  // about the generate file follows only a picture that was given a name.
  ui.ScriptSaveFile(std::nullopt);
  Control<QPushButton>(env, CPrintEnvDlg::kIndexMap)->click();
  ui.ScriptSaveFile(platform::SaveFileChoice{(dir.path() / "index.png").string(), 2});
  ui.Script({platform::Answer::No});
  Control<QPushButton>(env, CPrintEnvDlg::kIndexMap)->click();
  ASSERT_EQ(ui.saveDialogs().size(), 3u);
  // Where the first dialog started is not checked: the choice outlasts a dialog, so an earlier
  // test in the same process may already have set it.
  EXPECT_EQ(ui.saveDialogs()[1].filterIndex, 1) << "JPEG, chosen before";
  EXPECT_EQ(ui.saveDialogs()[1].defaultExtension, "jpg");
  EXPECT_EQ(ui.saveDialogs()[2].filterIndex, 1) << "the cancel changed nothing";

  // Forgets the three dialogs recorded so far, so that the indexes below start from 0 again.
  ui.Clear();
  ImageOutputOptions options;
  CPrintImageDlg2 screen(options);
  ui.ScriptSaveFile(platform::SaveFileChoice{(dir.path() / "a.png").string(), 2});
  Control<QPushButton>(screen, CPrintImageDlg2::kBrowse)->click();
  ui.ScriptSaveFile(std::nullopt);
  Control<QPushButton>(screen, CPrintImageDlg2::kBrowse)->click();
  ASSERT_EQ(ui.saveDialogs().size(), 2u);
  EXPECT_EQ(ui.saveDialogs()[0].filter, kImageOutputFilter);
  EXPECT_EQ(ui.saveDialogs()[1].filterIndex, 2) << "PNG, chosen in the first";
  // The cancelled second dialog leaves the path from the first one in the box.
  EXPECT_EQ(Control<QLineEdit>(screen, CPrintImageDlg2::kFileName)->text().toStdString(),
            (dir.path() / "a.png").string());
}

}  // namespace
