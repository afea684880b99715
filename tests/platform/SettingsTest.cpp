/*
 * Checks that a settings store keeps typed values across a reopen of its file, and that a
 * recording user interface hands out scripted answers in order. Both are reached through
 * process-wide access points: Settings::UseFile picks the file before Settings::Instance is asked
 * for the store, and platform::Ui() is answered by the recorder declared at the top of the test.
 */
#include <gtest/gtest.h>

#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Answer;
using platform::Settings;

TEST(Settings, ValuesSurviveAReopenOfTheFile) {
  testsupport::TempDir dir;
  const auto file = dir / "profile.ini";
  Settings::UseFile(file);
  Settings& s = Settings::Instance();
  EXPECT_EQ(s.GetInt("Config", "titleFullpath", 1), 1) << "default of a missing key";
  s.SetInt("Config", "titleFullpath", 0);
  s.SetDouble("Config", "scale", 0.125);
  s.SetString("DataDirectory", "Gen", "/home/user/地図");
  ASSERT_TRUE(s.Sync());

  Settings::UseFile(file);  // a fresh store on the same file
  Settings& t = Settings::Instance();
  EXPECT_EQ(t.GetInt("Config", "titleFullpath", 1), 0);
  EXPECT_DOUBLE_EQ(t.GetDouble("Config", "scale", 0), 0.125);
  EXPECT_EQ(t.GetString("DataDirectory", "Gen", ""), "/home/user/地図");
  // Keys come back sorted, not in the order written: titleFullpath was set before scale.
  EXPECT_EQ(t.Keys("Config"), (std::vector<std::string>{"scale", "titleFullpath"}));
  t.RemoveSection("Config");
  EXPECT_FALSE(t.Contains("Config", "scale"));
  EXPECT_EQ(t.GetInt("Config", "bad", 7), 7);
  t.SetString("Config", "bad", "x");
  EXPECT_EQ(t.GetInt("Config", "bad", 7), 7) << "a value that is not a number reads as the default";
  Settings::UseFile(dir / "other.ini");
}

TEST(RecordingUiServices, AnswersFromItsScriptThenSafely) {
  platform::ScopedRecordingUi ui;
  ui.Script({Answer::Yes, Answer::No});
  EXPECT_EQ(platform::Ui().AskYesNoCancel("保存しますか？"), Answer::Yes);
  EXPECT_EQ(platform::Ui().AskYesNo("続けますか？"), Answer::No);
  // The script held two answers, so the fallback replies from here on: No, or Cancel where that is
  // offered.
  EXPECT_EQ(platform::Ui().AskYesNo("もう一度？"), Answer::No);
  EXPECT_EQ(platform::Ui().AskYesNoCancel("最後？"), Answer::Cancel);
  EXPECT_EQ(ui.unscripted(), 2);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"保存しますか？", "続けますか？", "もう一度？", "最後？"}));
}

}  // namespace
