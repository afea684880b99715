/*
 * Takes a paper size and an orientation from the settings file into a QPrinter, changes them,
 * saves them, and loads them into a second printer that stands for the next run.
 */
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include "furniture/ui/AppPrinter.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(AppPrinter, ThePaperIsKeptInTheSettingsBetweenRuns) {
  testsupport::TempDir dir;
  // The settings are shared by the whole process, so the path in use is kept here and put back by
  // the last line; otherwise later tests would read the temporary file.
  const auto previous = platform::Settings::Instance().FilePath();
  platform::Settings::UseFile(dir / "VandrelokDesk.ini");
  platform::Settings& settings = platform::Settings::Instance();
  settings.SetInt("Config", kPaperSizeKey, 8);
  settings.SetInt("Config", kOrientationKey, 2);

  QPrinter printer;
  LoadPaperSettings(printer);
  EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A3);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(GetPaperSettings(printer), (PaperChoice{8, 2}));

  // Zeros and unknown codes leave what the printer has.
  SetPaperSettings(printer, PaperChoice{0, 0});
  SetPaperSettings(printer, PaperChoice{999, 0});
  EXPECT_EQ(GetPaperSettings(printer), (PaperChoice{8, 2}));

  SetPaperSettings(printer, PaperChoice{9, 1});
  SavePaperSettings(printer);
  EXPECT_EQ(settings.GetInt("Config", kPaperSizeKey, 0), 9);
  EXPECT_EQ(settings.GetInt("Config", kOrientationKey, 0), 1);
  QPrinter nextRun;
  // Starting from Letter shows that the A4 below comes from the stored 9 and not from the
  // printer's own default.
  nextRun.setPageSize(QPageSize(QPageSize::Letter));
  LoadPaperSettings(nextRun);
  EXPECT_EQ(nextRun.pageLayout().pageSize().id(), QPageSize::A4);
  platform::Settings::UseFile(previous);
}

}  // namespace
